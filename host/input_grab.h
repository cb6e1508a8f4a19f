// Keeping the keyboard and the pointer for one window, so that a password-
// protected saver is not dismissed by input that other programs take away.
#pragma once

#include <cstdint>

struct SDL_Window;

class InputGrab {
public:
    // Asks for both grabs at once; the window need not be on the screen yet.
    void request(SDL_Window* window);
    // Confirms the grabs once the window can hold them, retrying for about a
    // second after the request; then says on stderr what did not take. Cheap
    // to call on every wait; does nothing without a request.
    void confirm();
    bool done() const { return state_ != Pending; }

private:
    enum State { Idle, Pending, Confirmed, Reported } state_ = Idle;
    SDL_Window* window_ = nullptr;
    uint64_t asked_at_ = 0;
};
