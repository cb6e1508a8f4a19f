// What the two floors share: a window over the whole screen, unmanaged and
// black, and an image of its size in memory shared with the server.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <poll.h>
#include <signal.h>
#include <sys/shm.h>

#include <cstddef>

struct ShmWindow {
    Window win;
    GC gc;
    XShmSegmentInfo shm;
    XImage* img;  // its data the shared memory, w by h of screen s
};

// The window mapped above all others on screen s (w by h), and the image
// attached; its memory goes when the last of the server and this process
// lets it go.
inline ShmWindow open_shm_window(Display* d, int s, int w, int h)
{
    ShmWindow sw{};
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = BlackPixel(d, s);
    sw.win = XCreateWindow(d, RootWindow(d, s), 0, 0, unsigned(w), unsigned(h), 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(d, sw.win);
    sw.gc = XCreateGC(d, sw.win, 0, nullptr);
    sw.img = XShmCreateImage(d, DefaultVisual(d, s), unsigned(DefaultDepth(d, s)), ZPixmap, nullptr, &sw.shm,
                             unsigned(w), unsigned(h));
    sw.shm.shmid = shmget(IPC_PRIVATE, size_t(sw.img->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
    sw.shm.shmaddr = sw.img->data = static_cast<char*>(shmat(sw.shm.shmid, nullptr, 0));
    sw.shm.readOnly = True;
    XShmAttach(d, &sw.shm);
    XSync(d, False);
    shmctl(sw.shm.shmid, IPC_RMID, nullptr);
    return sw;
}

// Waits until the server has read the last frame (its completion event has
// come), so that the shared image may change; gives up when stop is set.
inline void wait_for_completion(Display* d, int completion, bool* pending, const volatile sig_atomic_t& stop)
{
    while (*pending && !stop) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == completion) *pending = false;
        }
        if (*pending) {
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 1000);
        }
    }
}
