// The saver on sway ends on a real movement of the mouse, never on a jitter
// of a pixel or two, wherever the pointer rested when it started (the
// compositor says where only as the pointer enters the saver's window), with
// protection on too (then a real movement opens the prompt). The pointer is
// a virtual one of the tests' own, placed before the saver starts.
#include <fcntl.h>

#include <fstream>

#include "sway.h"
#include "tests/rows.h"

namespace {

using namespace e2e;

struct JitterRow {
    std::string name;
    int x, y, dx, dy;  // where the pointer rests before the start; the movement after it
    bool ends;
    bool protect = false;
};

// The gas's output is the first, 800 by 600; the second stands beside it.
std::vector<JitterRow> jitter_rows()
{
    const JitterRow base[] = {
        {"at 100,100, 1 right", 100, 100, 1, 0, false},
        {"at 100,100, 1 down", 100, 100, 0, 1, false},
        {"at 700,500, 1 right 1 down", 700, 500, 1, 1, false},
        {"at the centre, 1 right", 400, 300, 1, 0, false},
        {"at 100,100, 4 right", 100, 100, 4, 0, true},
        {"at 700,500, 2 right 2 down", 700, 500, 2, 2, true},
        {"on the other output, 1 right", 1000, 100, 1, 0, false},
        {"on the other output, 4 right", 1000, 100, 4, 0, true},
    };
    std::vector<JitterRow> rows;
    for (bool protect : {false, true})
        for (JitterRow r : base) {
            if (protect) r.name += ", protected";
            r.protect = protect;
            rows.push_back(r);
        }
    return rows;
}

class PointerOnSway : public SaverOnSway {
protected:
    void TearDown() override
    {
        if (to >= 0) close(to);
        if (from >= 0) close(from);
        stop(pointer, SIGTERM);
        SaverOnSway::TearDown();
    }

    // The tests' virtual pointer, over the layout of both outputs.
    void start_pointer()
    {
        int in[2], out[2];
        ASSERT_EQ(pipe(in), 0);
        ASSERT_EQ(pipe(out), 0);
        std::vector<std::string> argv =
            as_user({VIRTUAL_POINTER_EXE, std::to_string(2 * kOutputWidth), std::to_string(kOutputHeight)});
        std::vector<char*> args, envp;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pointer = fork();
        if (pointer == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            for (int fd = 3; fd < 256; fd++) close(fd);
            execve(args[0], args.data(), envp.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to = in[1];
        from = out[0];
        ASSERT_EQ(answer(), "ready") << "the virtual pointer did not start";
    }

    // One line of the pointer's, within a generous time.
    std::string answer()
    {
        std::string line;
        char c;
        pollfd p{from, POLLIN, 0};
        while (poll(&p, 1, 10000) > 0 && read(from, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    void move(int x, int y)
    {
        const std::string line = std::to_string(x) + " " + std::to_string(y) + "\n";
        ASSERT_EQ(write(to, line.data(), line.size()), ssize_t(line.size()));
        ASSERT_EQ(answer(), "ok") << "the virtual pointer did not move to " << x << "," << y;
    }

    // The prompt's grey on the gas's output.
    bool prompt_shows()
    {
        Ppm pic;
        return screenshot(&pic) && pic.width >= kOutputWidth &&
               count(pic, 0, kOutputWidth, [](uint32_t p) { return p == 0xC0C0C0; }) > 5000;
    }

    // Whether the movement ended the saver (or, protected, opened the
    // prompt): soon for a real one, not for a while for a jitter.
    bool ended_by_movement(bool protect, bool expected)
    {
        const auto until = Clock::now() + (expected ? 20s : 1500ms);
        for (;;) {
            if (protect) {
                if (prompt_shows()) return true;
            } else {
                const int status = wait_for(molvane, 0ms);
                if (status != -1) {
                    molvane = -1;
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errors();
                    return true;
                }
            }
            if (Clock::now() >= until) break;
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_EQ(wait_for(molvane, 0ms), -1) << "molvane ended by itself:\n" << errors();
        return false;
    }

    pid_t pointer = -1;
    int to = -1, from = -1;
};

using SwayJitter = Rows<PointerOnSway, JitterRow>;

TEST_P(SwayJitter, EndsTheSaverOnlyWhenReal)
{
    const JitterRow& r = GetParam();
    ASSERT_NO_FATAL_FAILURE(start_pointer());
    ASSERT_NO_FATAL_FAILURE(move(r.x, r.y));
    std::ofstream(home + "/win/control.ini") << "[ScreenSaver.Molvane]\nNumberOfBalls=10\n"
                                             << (r.protect ? "PWProtected=1\n" : "");
    molvane = start({"/s"});
    Ppm pic;
    wait_until([&](const Ppm& p) { return count(p, 0, kOutputWidth, ball_colour) > 50; }, &pic, "the gas");
    // The saver at rest a while, as the user leaves the desk.
    std::this_thread::sleep_for(1000ms);
    ASSERT_NO_FATAL_FAILURE(move(r.x + r.dx, r.y + r.dy));
    EXPECT_EQ(ended_by_movement(r.protect, r.ends), r.ends) << errors();
}
INSTANTIATE_TEST_SUITE_P(, SwayJitter, testing::ValuesIn(jitter_rows()), row_name);

}  // namespace
