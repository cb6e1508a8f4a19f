// The README's recipes for idle daemons, typed as a new user would type them
// with their minutes made seconds: each runs the saver, and the lock comes
// while the saver still runs.
#include <dirent.h>
#include <fcntl.h>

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

// `molvane` on env's PATH is this build's (linked from dir/bin) and reads
// its settings from windir; the recipe's processes are known by *marker, a
// word added to their environment.
void recipe_environment(const std::string& dir, const std::string& windir, std::vector<std::string>* env,
                        std::string* marker)
{
    const std::string bin = dir + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    ASSERT_EQ(symlink(MOLVANE_EXE, (bin + "/molvane").c_str()), 0);
    *marker = "MOLVANE_RECIPE=" + dir;
    for (std::string& e : *env)
        if (e.rfind("PATH=", 0) == 0) e = "PATH=" + bin + ":/usr/bin:/bin";
    env->push_back("MOLVANE_WINDIR=" + windir);
    env->push_back(*marker);
}

class RecipeOnSway : public SaverOnSway {
protected:
    void SetUp() override
    {
        SaverOnSway::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(recipe_environment(dir, home + "/win", &env, &marker));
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

// xss-lock asks systemd's login manager for its session: a stand-in for it
// (fake_logind.py) on a bus of the test's own.
class RecipeOnX : public SaverOnX {
protected:
    void SetUp() override
    {
        SaverOnX::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(recipe_environment(dir, dir + "/win", &env, &marker));
        const std::string address = "unix:path=" + dir + "/bus";
        bus = spawn({DBUS_DAEMON_EXE, "--session", "--nofork", "--address=" + address}, env, -1, dir + "/bus.log");
        env.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + address);
        auto until = Clock::now() + 15s;
        while (access((dir + "/bus").c_str(), F_OK) != 0) {
            ASSERT_LT(Clock::now(), until) << "no bus; see " << dir << "/bus.log";
            std::this_thread::sleep_for(50ms);
        }
        const int out = open((dir + "/logind.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(out, 0);
        logind = spawn({DEBIAN_PYTHON3_EXE, FAKE_LOGIND}, env, out, dir + "/logind.log");
        close(out);
        while (file_text(dir + "/logind.out").find("ready") == std::string::npos) {
            ASSERT_EQ(wait_for(logind, 0ms), -1)
                << "the login manager's stand-in ended: " << file_text(dir + "/logind.log");
            ASSERT_LT(Clock::now(), until) << "the login manager's stand-in did not start";
            std::this_thread::sleep_for(50ms);
        }
    }

    void TearDown() override
    {
        for (const auto& [pid, name] : processes_with(marker))
            if (pid != bus && pid != logind) kill(pid, SIGKILL);
        stop(logind, SIGTERM);
        stop(bus, SIGTERM);
        SaverOnX::TearDown();
    }

    std::set<std::string> running() const
    {
        std::set<std::string> names;
        for (const auto& [pid, name] : processes_with(marker))
            if (pid != bus && pid != logind) names.insert(name);
        return names;
    }

    std::string marker;
    pid_t bus = -1, logind = -1;
};

TEST_F(RecipeOnX, XssLockRunsTheSaverThenALockerInItsPlace)
{
    std::string line = readme_code("xset s 600 300");
    ASSERT_FALSE(line.empty()) << "the README has no xss-lock line";
    ASSERT_TRUE(replace(&line, "xset s 600 300", "xset s 1 3")) << line;
    const pid_t shell = spawn({"/bin/sh", "-c", line}, env, -1, dir + "/recipe.log");

    // The saver on the screen first.
    Picture pic;
    auto until = Clock::now() + 20s;
    while (!(screenshot(&pic) && std::count(pic.rgb.begin(), pic.rgb.end(), 0x00FFFFu) > 100 &&
             running().count("molvane"))) {
        ASSERT_LT(Clock::now(), until) << "no saver from: " << line << "\n" << file_text(dir + "/recipe.log");
        std::this_thread::sleep_for(100ms);
    }
    // Then the locker, which comes while the saver still runs (xss-lock ends
    // the saver as it starts the locker).
    auto saver_seen = Clock::now();
    for (std::set<std::string> now = running(); !now.count("i3lock"); now = running()) {
        if (now.count("molvane")) saver_seen = Clock::now();
        ASSERT_LT(Clock::now() - saver_seen, 1s) << "the saver ended, and no lock came";
        ASSERT_LT(Clock::now(), until + 20s) << "no lock from: " << line;
        std::this_thread::sleep_for(50ms);
    }
    // i3lock's one colour over the whole screen, the saver gone from it.
    until = Clock::now() + 10s;
    auto covered = [](const Picture& p) {
        return !p.rgb.empty() && std::all_of(p.rgb.begin(), p.rgb.end(), [&](uint32_t c) { return c == p.rgb[0]; }) &&
               p.rgb[0] != 0 && p.rgb[0] != 0x00FFFF;
    };
    while (!(screenshot(&pic) && covered(pic))) {
        ASSERT_TRUE(running().count("i3lock")) << "i3lock ended: it could not lock the screen";
        ASSERT_LT(Clock::now(), until) << "i3lock does not cover the screen";
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_FALSE(running().count("molvane")) << "the saver still runs under the lock";
    stop(shell, SIGKILL);
}

}  // namespace
