// How a host drives the platform: what it sets up, the three things the
// platform asks of it, the input it feeds in and the picture it takes out.
//
// A host is whatever shows the screen: an X11 or a Wayland window, or the
// headless host of the tests with its virtual clock. Everything runs on one
// thread. The program runs inside WinMain, which the host calls after
// platform_start and platform_load_module; the host gets control back
// through its callbacks whenever the program looks at its message queue.
//
//   platform_start(config, callbacks);           // screen, Windows directory
//   platform_pin_time_of_day(sec, ms);           // optional: reproducible runs
//   HINSTANCE h = platform_load_module(module);
//   int code = WinMain(h, 0, cmdline, SW_SHOWNORMAL);
//   platform_stop();
//
// Inside the callbacks the host may call any of the input functions below and
// read the output; it must not call the window-system API itself (except
// PostMessage and PostQuitMessage). Without a wait callback, a GetMessage
// that finds nothing returns FALSE, as for WM_QUIT.
//
// Besides input, the platform makes a WM_MOUSEMOVE of its own when the window
// under a resting pointer changes (a window appears, goes or moves there, or
// the host places the pointer over another), and when the program moves the
// pointer with SetCursorPos; none while the pointer is lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/module.h"
#include "platform/win16.h"

// ---- What the platform asks of the host -------------------------------------------
struct PlatformHostCallbacks {
    void* ctx = nullptr;
    // A monotonic clock in milliseconds; it may start anywhere. Timers, message
    // times and GetTickCount (which counts from platform_start) run on it.
    uint64_t (*now_ms)(void* ctx) = nullptr;
    // Nothing is ready in the queue: block until now_ms reaches deadline_ms
    // (the next timer; ignored when forever is true) or until input has been
    // fed in, whichever comes first. Returning early is always allowed.
    void (*wait)(void* ctx, uint64_t deadline_ms, bool forever) = nullptr;
    // Called, without blocking, every time the program looks at its queue:
    // the place to feed in pending input and to present a frame when one is
    // due. May be null.
    void (*pump)(void* ctx) = nullptr;
};

// The shortest interval a timer runs at: SetTimer takes a shorter one,
// 0 among them, for this. The command line's least interval is this too.
constexpr unsigned kMinTimerInterval = 10;

struct PlatformConfig {
    int screen_width = 640;
    int screen_height = 480;
    const char* windows_directory = ".";  // where control.ini lives
};

// Starts from nothing: no windows, no modules, an empty queue, the screen
// filled with the desktop colour.
void platform_start(const PlatformConfig& config, const PlatformHostCallbacks& callbacks);
// Frees whatever the program left behind, without sending it messages.
void platform_stop();
bool platform_running();

// Registers a program module; its instance handle, or 0 for a bad definition.
HINSTANCE platform_load_module(const ModuleDefinition& module);
// A non-zero instance handle that stands for another running instance of the
// program, to pass as WinMain's hPrevInstance.
HINSTANCE platform_other_instance();

void platform_set_windows_directory(const char* path);
// The time of day from now on starts at sec.ms (seconds since 1970, UTC) and
// runs on with the host's clock. Unpinned, it is the system's clock.
void platform_pin_time_of_day(uint32_t sec, uint16_t ms);
void platform_time_of_day(uint32_t* sec, uint16_t* ms);

// ---- Input ---------------------------------------------------------------------------
// Keys by virtual-key code (VK_*, 'A'..'Z', '0'..'9'). A key down goes to the
// focus window (WM_KEYDOWN, or WM_SYSKEYDOWN with Alt held and for F10);
// TranslateMessage makes its character from a US layout. A repeated down
// without an up is an auto-repeat.
void platform_key_down(WORD vk);
void platform_key_up(WORD vk);
// A character (Windows-1252) that no key of the layout makes: a WM_CHAR for
// the focus window, without key messages.
void platform_char(BYTE ch);
// A character the host's keyboard typed, in Unicode (the text of a key that
// is not a letter or digit of the US layout, or of an input method): the
// platform takes it as platform_char takes its code-page character. One
// that Windows-1252 cannot hold is refused: MessageBeep (see
// platform_take_beeps) and nothing reaches the program, so a password field
// never takes the rest of a password without it. Control characters
// (U+0000 to U+001F, U+007F to U+009F) are left out: keys make those.
void platform_unicode_char(char32_t ch);
// Each character of UTF-8 text as platform_unicode_char; bytes that do not
// form a character are skipped.
void platform_unicode_text(const char* utf8);
// The pointer, in screen pixels (clipped to the screen). Movements that the
// program has not taken from its queue yet merge into one, so a host that
// wants the program to see each step feeds them in at different times.
void platform_mouse_move(int x, int y);
// The pointer is at (x, y) without having moved there: where the host first
// learns the real pointer is (before the program's windows show, or as the
// pointer enters the host's window). It is no movement, and queues none; as
// for a resting pointer, only a window that is now under it gets the
// platform's own WM_MOUSEMOVE. Until a host places it, the pointer starts at
// the screen's centre.
void platform_place_pointer(int x, int y);
// The pointer is not over the screen, or its place is not known yet (it is on
// another X screen, or has entered no output): no window is under it, so the
// platform makes no WM_MOUSEMOVE of its own, and the host's next
// platform_mouse_move places it (as platform_place_pointer) rather than
// moving it.
void platform_lose_pointer();
enum PlatformButton { PLATFORM_BUTTON_LEFT = 0, PLATFORM_BUTTON_RIGHT = 1, PLATFORM_BUTTON_MIDDLE = 2 };
void platform_mouse_button(PlatformButton button, bool down);
// The host's window gained or lost the input focus: the program's windows
// are activated or deactivated as a whole (WM_ACTIVATEAPP).
void platform_app_activate(bool active);
// The user asked to close the program (a window manager's close button or
// Alt+F4, the session's quit): WM_CLOSE to every top-level window without an
// owner, or WM_QUIT when there is none. The program may refuse it.
void platform_request_close();
// The process is to end (a signal, the end of a timed run): at the program's next look at its queue
// every modal loop ends (dialogs, message boxes, the password prompt, nested
// ones alike, without their procedures being asked) and every top-level
// window is destroyed, each through its own WM_DESTROY, then WM_QUIT with 0
// is posted, so WinMain returns. No dialog opens after that. May be called
// at any time, from the callbacks too.
void platform_end_program();

// ---- Output --------------------------------------------------------------------------
// The screen: one byte a pixel, row after row (pitch in pixels), each an
// index into the palette, whose entries are 0x00RRGGBB. What the program
// draws has few colours (the sixteen of the old displays, and those of its
// bitmaps and icons), so the screen holds no more than it needs: a colour
// gains an entry the first time it is drawn, and an entry, once made, never
// changes until the platform starts afresh. Past 256 colours a new one is
// drawn as the nearest the palette holds. palette_serial changes whenever an
// entry is added and at every start (never back to a value it had), so a
// host that converts to its display's format remakes its table then.
struct PlatformScreen {
    const uint8_t* pixels;
    int width;
    int height;
    int pitch;
    const uint32_t* palette;  // 256 entries; those past colours are 0
    int colours;              // entries in use
    uint64_t palette_serial;
    // The colour at (x, y), 0x00RRGGBB.
    uint32_t rgb_at(int x, int y) const { return palette[pixels[(size_t)y * pitch + x]]; }
};
PlatformScreen platform_screen();

// The parts of the screen changed since the last call, at most max of them
// (the rest stays for the next call); returns how many were written. The
// list is kept short: rectangles that overlap are merged, and beyond a few
// dozen the closest ones are.
size_t platform_take_dirty(RECT* out, size_t max);
bool platform_has_dirty();

// From now on the screen's pixels live in the host's buffer (an 8-bit
// surface of the system's that shows them through the palette, say; pitch
// in pixels, at least the screen's width), so that nothing has to be copied
// to show them; nullptr moves them back into the platform's own buffer.
// With keep, the picture is copied over from where it
// was, which must still be there; without, it is painted again from scratch
// (the old buffer is gone). The host's buffer must stay valid until it is
// replaced, and platform_screen() then points into it.
void platform_set_screen_pixels(uint8_t* pixels, int pitch, bool keep);

// The mouse pointer as the program left it. shape is the IDC_ number of the
// cursor (32512 for the arrow...), 0 for a cursor of the program's own.
struct PlatformCursor {
    bool visible;  // a cursor is set and ShowCursor's count is not negative
    int shape;
    HCURSOR cursor;
    int x;
    int y;
};
PlatformCursor platform_cursor();
// TRUE once after the program moved the pointer with SetCursorPos; the host
// moves the real pointer there.
bool platform_take_pointer_warp(int* x, int* y);

// TRUE once after the left button went down on the caption of one of the
// program's top-level windows. The platform moves no window for it (nor did
// the old system's dialogs here); a host whose window is the dialogs' frame
// (the settings on a desktop) hands the drag to its window manager, which
// moves that window, and then feeds the button's release itself.
bool platform_take_caption_drag();

// How often the program called MessageBeep (a field refusing a character,
// say) since the last call; a host rings the display's bell for it.
int platform_take_beeps();

// From now on (or no longer) the screen's bottom-left corner shows the frame
// rate and the share of one processor used, each over the last second, as
// xscreensaver's hacks show theirs: a black box above every window, which no
// window draws over and which input passes through. A frame is a batch of
// changes the host took out with platform_take_dirty, until none were left.
void platform_show_frame_rate(bool on);

// The program's icon (the first of its module's), for a host that gives it
// to its window: width by height pixels 0xAARRGGBB, alpha 0 or 0xFF, into
// argb when there is room for them. False when there is none.
bool platform_program_icon(uint32_t* argb, int max_pixels, int* width, int* height);

// Where the program's windows show on the screen: the union of the visible
// top-level windows' rectangles (the desktop aside), within the screen;
// false while none shows. A host that shows the program's windows alone (a
// dialog of the desktop rather than the whole screen) shows this part.
bool platform_windows_bounds(RECT* out);
// The visible top-level windows' rectangles themselves, within the screen,
// at most max of them; how many.
size_t platform_windows_rects(RECT* out, size_t max);

// ---- Files -----------------------------------------------------------------------------
// Where a chain of symbolic links ends. A file that the user keeps elsewhere
// and links into place (a dotfile manager does so) is replaced where it
// lives, so the link stays a link: the profile calls do so, and so does a
// host that writes a file of its own (the recorder).
//
// Follows path through its symbolic links, at most 40 of them, as the kernel
// does: those of the folders on the way too, each under the rule below
// (*target is path itself unless its last part is a link, and then the
// path with its links resolved). Returns 0 when *target names something
// that is not a link; ENOENT
// when nothing is there (*target is path itself, or the missing end of a
// dangling link); ELOOP for a loop or a longer chain; or the errno of the
// lstat or readlink that failed. A relative link is read from its own folder.
// EACCES for a link that anyone could have planted, as the kernel refuses
// them (in a sticky folder that everyone may write to, only the caller's
// links and the folder owner's are followed); for root, for any link but its
// own, and for a chain that ends in another user's file.
struct stat;
int platform_follow_links(const std::string& path, std::string* target);
// Whether a file found by platform_follow_links (st its stat) may be
// replaced: one without write permission is one its owner keeps as it is,
// though the folder would let a rename replace it. The kernel's answer to
// root is always yes, so for root the mode bits decide: any write bit will do.
bool platform_may_replace(const std::string& target, const struct stat& st);

// The time the next timer is due, for a host that wants to look ahead; false
// when no timer runs.
bool platform_next_timer_due(uint64_t* due_ms);
