// The README's recipes for idle daemons, typed as a new user would type them
// with their minutes made seconds: each runs the saver, and the lock comes
// while the saver still runs.
#include <dirent.h>

#include <set>

#include "sway.h"

namespace {

using namespace e2e;

// The README's code that begins with `start`, its lines joined by one space.
std::string readme_code(const std::string& start)
{
    const std::string text = file_text(MOLVANE_README);
    const size_t at = text.find("`" + start);
    if (at == std::string::npos) return {};
    const size_t end = text.find('`', at + 1);
    if (end == std::string::npos) return {};
    std::string code;
    for (char c : text.substr(at + 1, end - at - 1)) {
        if (c == '\n' || c == ' ') {
            if (!code.empty() && code.back() != ' ') code += ' ';
        } else {
            code += c;
        }
    }
    return code;
}

// Replaces `from` in s by `to`; false when s has no `from`.
bool replace(std::string* s, const std::string& from, const std::string& to)
{
    const size_t at = s->find(from);
    if (at == std::string::npos) return false;
    s->replace(at, from.size(), to);
    return true;
}

// The processes whose environment holds `entry` (exactly), and what they run.
std::vector<std::pair<pid_t, std::string>> processes_with(const std::string& entry)
{
    std::vector<std::pair<pid_t, std::string>> found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    while (dirent* d = readdir(proc)) {
        const pid_t pid = pid_t(std::atoi(d->d_name));
        if (pid <= 0) continue;
        const std::string base = std::string("/proc/") + d->d_name;
        const std::string environ_text = file_text(base + "/environ");
        std::istringstream entries(environ_text);
        bool has = false;
        for (std::string e; std::getline(entries, e, '\0');) has = has || e == entry;
        if (!has) continue;
        std::string name = file_text(base + "/comm");
        if (!name.empty() && name.back() == '\n') name.pop_back();
        found.push_back({pid, name});
    }
    closedir(proc);
    return found;
}

class RecipeOnSway : public SaverOnSway {
protected:
    void SetUp() override
    {
        SaverOnSway::SetUp();
        if (HasFatalFailure()) return;
        // `molvane` on the PATH is this build's; the recipe's processes are
        // known by a word in their environment.
        const std::string bin = dir + "/bin";
        ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
        ASSERT_EQ(symlink(MOLVANE_EXE, (bin + "/molvane").c_str()), 0);
        marker = "MOLVANE_RECIPE=" + dir;
        for (std::string& e : env)
            if (e.rfind("PATH=", 0) == 0) e = "PATH=" + bin + ":/usr/bin:/bin";
        env.push_back("MOLVANE_WINDIR=" + home + "/win");
        env.push_back(marker);
    }

    void TearDown() override
    {
        stop(daemon, SIGTERM);
        for (const auto& [pid, name] : processes_with(marker)) kill(pid, SIGKILL);
        SaverOnSway::TearDown();
    }

    std::set<std::string> running() const
    {
        std::set<std::string> names;
        for (const auto& [pid, name] : processes_with(marker)) names.insert(name);
        return names;
    }

    std::string marker;
    pid_t daemon = -1;
};

TEST_F(RecipeOnSway, SwayidleRunsTheSaverThenSwaylockWhileTheSaverRuns)
{
    std::string line = readme_code("swayidle ");
    ASSERT_FALSE(line.empty()) << "the README has no swayidle line";
    ASSERT_TRUE(replace(&line, "timeout 600 ", "timeout 1 ")) << line;
    ASSERT_TRUE(replace(&line, "timeout 900 ", "timeout 4 ")) << line;
    daemon = spawn(as_user({"/bin/sh", "-c", "exec " + line}), env, -1, dir + "/swayidle.log");

    Ppm pic;
    auto until = Clock::now() + 20s;
    while (!(screenshot(&pic) && count(pic, 0, kOutputWidth, ball_colour) > 500)) {
        ASSERT_EQ(wait_for(daemon, 0ms), -1) << "swayidle ended: " << file_text(dir + "/swayidle.log");
        ASSERT_LT(Clock::now(), until) << "no saver from: " << line;
        std::this_thread::sleep_for(100ms);
    }
    // swaylock's white over both outputs, with the saver still under it.
    auto white = [](uint32_t p) { return p == 0xFFFFFF; };
    until = Clock::now() + 20s;
    while (!(screenshot(&pic) && count(pic, 0, pic.width, white) == size_t(pic.width) * pic.height)) {
        ASSERT_EQ(running().count("molvane"), 1u) << "the saver ended before the lock came";
        ASSERT_LT(Clock::now(), until) << "no lock while the saver runs, from: " << line;
        std::this_thread::sleep_for(200ms);
    }
    const std::set<std::string> now = running();
    EXPECT_EQ(now.count("molvane"), 1u) << "the saver ended as the lock came";
    EXPECT_EQ(now.count("swaylock"), 1u);
}

}  // namespace
