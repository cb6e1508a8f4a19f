// USER: the topic a help file's text holds, plain logic the help engine
// (help.cpp) reads its files with.
#pragma once

#include <string>

#include "platform/win16.h"

namespace plat {

struct HelpTopic {
    bool found = false;
    std::string title;
    std::string body;  // paragraphs separated by a blank line
};
// The topic of a help file's text: the one numbered so, or else the first.
HelpTopic find_help_topic(const std::string& text, bool by_number, DWORD number);

}  // namespace plat
