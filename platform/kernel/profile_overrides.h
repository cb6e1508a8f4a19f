// KERNEL: this run's settings over the profile file: values the profile calls hand
// out in place of what the file holds, for this process only. Nothing of
// them is ever written; a write still goes to the file.
#pragma once

#include <string>
#include <vector>

struct ProfileOverride {
    std::string file;  // as the program names it ("control.ini")
    std::string section;
    std::string key;
    std::string value;
};

// Adds one, or replaces the value of one with the same names. Names match as
// the profile matches them: without regard to letter case.
void profile_override(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& value);
void profile_overrides_clear();
const std::vector<ProfileOverride>& profile_overrides();
