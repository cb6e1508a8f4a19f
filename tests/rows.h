// A table of cases as one test each. A row is a struct with a `name` that
// says the case in words; every row runs in a fixture of its own, set up and
// torn down once, and is named by its words run together:
//
//   struct Interval { const char* name; int ms, ticks; };
//   const Interval kIntervals[] = {{"every 10 ms", 10, 100}, ...};
//   using Animation = Rows<SaverTest, Interval>;
//   TEST_P(Animation, RunsAtTheInterval) { const Interval& c = GetParam(); ... }
//   INSTANTIATE_TEST_SUITE_P(, Animation, testing::ValuesIn(kIntervals), row_name);
//
// runs Animation.RunsAtTheInterval/Every10Ms.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

template <class Fixture, class Row> class Rows : public Fixture, public testing::WithParamInterface<Row> {
};

// Words as a test name: letters, digits and underscores kept, each word
// begun in capitals, the rest left out ("Alt+F4, then Esc" is AltF4ThenEsc).
inline std::string test_name_of(std::string_view words)
{
    std::string name;
    bool word_start = true;
    for (char ch : words) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '_') {
            name += word_start ? static_cast<char>(std::toupper(c)) : ch;
            word_start = false;
        } else {
            word_start = true;
        }
    }
    return name;
}

inline constexpr auto row_name = [](const auto& info) { return test_name_of(info.param.name); };
