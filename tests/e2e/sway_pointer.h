// The tests' virtual pointer on sway (virtual_pointer.cpp, over the layout of
// both outputs): a fixture that moves it, and presses and lets go of its
// left button, a line at a time.
#pragma once

#include <poll.h>

#include "sway.h"

namespace e2e {

class PointerOnSway : public SaverOnSway {
protected:
    void TearDown() override
    {
        if (to >= 0) close(to);
        if (from >= 0) close(from);
        stop(pointer, SIGTERM);
        SaverOnSway::TearDown();
    }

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

    // The pointer to x, y, and the left button pressed ("press") or let go
    // ("release") there.
    void pointer_to(int x, int y, const char* button = "")
    {
        std::string line = std::to_string(x);
        line.append(" ").append(std::to_string(y));
        if (*button) line.append(" ").append(button);
        line.append("\n");
        ASSERT_EQ(write(to, line.data(), line.size()), ssize_t(line.size()));
        ASSERT_EQ(answer(), "ok") << "the virtual pointer did not take " << line;
    }

    pid_t pointer = -1;
    int to = -1, from = -1;
};

}  // namespace e2e
