// Keeping the keyboard and the pointer for one window, so that a password-
// protected saver is not dismissed by input that other programs take away.
//
// Holding means more than grabbing once: SDL lets both grabs go whenever its
// window loses the focus (another program maps a window, `xdotool
// windowfocus`), and another client may unmap the window or map one over it.
// On X11 the holder watches for that on a connection of its own (the root
// window's children being mapped or restacked, the window's own unmapping
// and focus loss) and answers at once: the window (and the other monitors'
// black windows) is mapped again, raised above whatever covers it, given the
// focus back, and both grabs are taken again. Besides, the grabs are confirmed a few times a second. What cannot
// be taken back is said on stderr, once for each loss.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Window;

class InputGrab {
public:
    InputGrab();
    ~InputGrab();
    InputGrab(const InputGrab&) = delete;
    InputGrab& operator=(const InputGrab&) = delete;

    // Asks for both grabs and starts holding them; the window need not be on
    // the screen yet.
    void request(SDL_Window* window);
    // Another window of ours (another monitor's black window), kept mapped
    // and on top as well while holding; named before request().
    void keep_above(SDL_Window* window) { others_.push_back(window); }
    // Called every time the host looks at its queue: cheap unless something
    // happened. Does nothing without a request.
    void hold();
    // SDL reported that the window lost the focus, or was hidden or
    // minimised: the next hold() takes everything back.
    void check_now() { check_now_ = true; }
    // Holding is in progress: the host should look again within a tick.
    bool holding() const { return state_ == Holding; }

private:
    struct X11;
    void take_back(uint64_t now);
    void report_loss(bool keyboard, bool pointer, bool unknown);

    enum State { Idle, Holding, Unverifiable } state_ = Idle;
    SDL_Window* window_ = nullptr;
    std::vector<SDL_Window*> others_;
    std::unique_ptr<X11> x11_;
    uint64_t asked_at_ = 0;
    uint64_t checked_at_ = 0;
    uint64_t lost_at_ = 0;
    bool check_now_ = false;
    bool ever_held_ = false;
    bool held_ = false;
    bool reported_ = false;
};
