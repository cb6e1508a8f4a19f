// What the tests of a resting pointer share on X and on sway: whether a
// movement of the pointer ended the saver, or, protected, opened its prompt.
#pragma once

#include "xserver.h"

namespace e2e {

// Saver is the fixture of the display (SaverOnX, SaverOnSway); the test's
// own fixture says how the prompt shows on it.
template <class Saver> class EndsOnMovement : public Saver {
protected:
    // The password prompt's grey shows on the saver's screen.
    virtual bool prompt_shows() = 0;

    // Whether the movement ended the saver (or, protected, opened the
    // prompt): soon for a real one, not for a while for a jitter.
    bool ended_by_movement(bool protect, bool expected)
    {
        const auto until = Clock::now() + (expected ? 20s : 1500ms);
        for (;;) {
            if (protect) {
                if (prompt_shows()) return true;
            } else {
                const int status = wait_for(this->molvane, 0ms);
                if (status != -1) {
                    this->molvane = -1;
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << this->errors();
                    return true;
                }
            }
            if (Clock::now() >= until) break;
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_EQ(wait_for(this->molvane, 0ms), -1) << "molvane ended by itself:\n" << this->errors();
        return false;
    }
};

}  // namespace e2e
