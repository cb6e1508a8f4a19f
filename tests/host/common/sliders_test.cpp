// xscreensaver's settings against what the embedded saver runs with: every
// slider of molvane.xml, at its ends, its default and between, turned into
// the command line xscreensaver builds from it (a slider at its default
// leaves its argument out), must come out as that slider's value.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/options.h"
#include "program/molvane_program.h"
#include "tests/temp_dir.h"

namespace {

std::string attribute(const std::string& element, const std::string& name)
{
    std::smatch m;
    if (std::regex_search(element, m, std::regex("\\s" + name + "=\"([^\"]*)\""))) return m[1];
    return "";
}

struct Slider {
    std::string id, arg;
    int low, high, step, def;
};

struct Description {
    std::vector<std::string> command;  // the words of <command arg=...>
    std::vector<Slider> sliders;
    std::map<std::string, std::string> booleans;  // id -> arg-set
};

std::vector<std::string> words(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

Description read_xml()
{
    const std::string xml = file_text(MOLVANE_XML);
    Description d;
    const std::regex element("<(command|number|boolean)\\b[^>]*>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it) {
        const std::string e = (*it)[0], kind = (*it)[1];
        if (kind == "command") {
            for (const std::string& w : words(attribute(e, "arg"))) d.command.push_back(w);
        } else if (kind == "number") {
            const std::string step = attribute(e, "step");
            d.sliders.push_back({attribute(e, "id"), attribute(e, "arg"), std::stoi(attribute(e, "low")),
                                 std::stoi(attribute(e, "high")), step.empty() ? 1 : std::stoi(step),
                                 std::stoi(attribute(e, "default"))});
        } else {
            d.booleans[attribute(e, "id")] = attribute(e, "arg-set");
        }
    }
    return d;
}

// What the embedded saver runs with for one setting.
int setting(const HostOptions& o, const std::string& id)
{
    if (id == "balls") return o.balls;
    if (id == "speed") return o.speed;
    if (id == "interval") return o.interval;
    ADD_FAILURE() << "molvane.xml has a slider the saver does not know: " << id;
    return -1;
}

// The command line xscreensaver builds for these slider values: a slider at
// its default is left out, any other puts its value for the "%".
HostOptions run_with(const Description& d, const std::map<std::string, int>& values, const std::string& line)
{
    std::vector<std::string> args = {"molvane"};
    args.insert(args.end(), d.command.begin(), d.command.end());
    for (const Slider& s : d.sliders) {
        const int v = values.at(s.id);
        if (v == s.def) continue;
        std::string arg = s.arg;
        arg.replace(arg.find('%'), 1, std::to_string(v));
        for (const std::string& w : words(arg)) args.push_back(w);
    }
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    HostOptions o;
    std::string error;
    EmbedTarget target;
    EXPECT_TRUE(parse_host_options(int(argv.size()), argv.data(), &o, &error)) << line << ": " << error;
    EXPECT_TRUE(resolve_embedding(&o, nullptr, true, &target, &error)) << line << ": " << error;
    EXPECT_NE(target.kind, EmbedTarget::None) << line;
    return o;
}

TEST(Sliders, WhatXscreensaverShowsIsWhatTheSaverRunsWith)
{
    const Description d = read_xml();
    ASSERT_EQ(d.sliders.size(), 3u);
    std::map<std::string, int> defaults;
    for (const Slider& s : d.sliders) defaults[s.id] = s.def;
    // The sliders' defaults are the program's own, so that a slider left
    // where it starts shows what runs.
    EXPECT_EQ(defaults["balls"], kDefaultBalls);
    EXPECT_EQ(defaults["speed"], kDefaultSpeed);
    EXPECT_EQ(defaults["interval"], kDefaultInterval);

    for (const Slider& s : d.sliders) {
        SCOPED_TRACE(s.id);
        EXPECT_LE(s.low, s.def);
        EXPECT_LE(s.def, s.high);
        for (int v : {s.low, s.low + s.step, s.def - s.step, s.def, s.def + s.step, s.high - s.step, s.high}) {
            if (v < s.low || v > s.high) continue;
            std::map<std::string, int> values = defaults;
            values[s.id] = v;
            const std::string line = s.id + " at " + std::to_string(v);
            const HostOptions o = run_with(d, values, line);
            for (const Slider& each : d.sliders) EXPECT_EQ(setting(o, each.id), values[each.id]) << line;
        }
    }
    // All three away from their defaults at once, and all at them.
    std::map<std::string, int> ends;
    for (const Slider& s : d.sliders) ends[s.id] = s.high;
    HostOptions o = run_with(d, ends, "all at their highs");
    for (const Slider& s : d.sliders) EXPECT_EQ(setting(o, s.id), s.high);
    o = run_with(d, defaults, "all at their defaults");
    for (const Slider& s : d.sliders) EXPECT_EQ(setting(o, s.id), s.def);
}

// A daemon without sliders (MATE's) asks for control.ini's settings instead:
// nothing is set over them.
TEST(Sliders, OwnSettingsLeaveControlIniAsTheStandaloneSaverHasIt)
{
    const char* argv[] = {"molvane", "-root", "--own-settings", "--speed", "7"};
    HostOptions o;
    std::string error;
    EmbedTarget target;
    ASSERT_TRUE(parse_host_options(5, argv, &o, &error)) << error;
    ASSERT_TRUE(resolve_embedding(&o, nullptr, true, &target, &error)) << error;
    EXPECT_EQ(target.kind, EmbedTarget::Root);
    EXPECT_EQ(o.balls, -1);
    EXPECT_EQ(o.speed, 7);
    EXPECT_EQ(o.interval, -1);
}

TEST(Sliders, TheFrameRateBoxSetsTheHacksFlag)
{
    const Description d = read_xml();
    ASSERT_EQ(d.booleans.count("showfps"), 1u);
    std::vector<std::string> args = {"molvane"};
    args.insert(args.end(), d.command.begin(), d.command.end());
    args.push_back(d.booleans.at("showfps"));
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    HostOptions o;
    std::string error;
    ASSERT_TRUE(parse_host_options(int(argv.size()), argv.data(), &o, &error)) << error;
    EXPECT_TRUE(o.fps);
}

}  // namespace
