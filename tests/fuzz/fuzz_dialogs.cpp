// Keys, characters and clicks into the settings dialog and the
// change-password dialog, as "molvane /c" runs them on the headless
// platform. Whatever the user does, nothing crashes, no field holds more than
// it may (20 characters for a password, what fits for a number) or anything
// but printable Windows-1252 characters, Esc ends every dialog, and once the
// program has returned it holds no window, context, object or instance.
//
// Input: a flag byte (file contents, whether to open the change-password
// dialog first), then operations, one byte each and perhaps their data.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/host.h"
#include "program/resource.h"
#include "program/skeleton.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const WORD kKeys[] = {VK_TAB, VK_RETURN, VK_ESCAPE, VK_SPACE, VK_BACK, VK_DELETE, VK_LEFT,      VK_RIGHT,
                      VK_UP,  VK_DOWN,   VK_HOME,   VK_END,   VK_F1,   VK_F4,     VK_INSERT,    VK_PRIOR,
                      'A',    'B',       'C',       'N',      'O',     'P',       'R',          'S',
                      'X',    'V',       '0',       '1',      '5',     '9',       VK_OEM_MINUS, VK_OEM_4};
const WORD kModifiers[] = {VK_SHIFT, VK_CONTROL, VK_MENU};

bool printable_1252(unsigned char c)
{
    if (c < 0x20 || c == 0x7F) return false;
    return c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D;
}

std::string class_of(HWND h)
{
    char name[32] = "";
    GetClassName(h, name, sizeof name);
    return name;
}

// The width the field gives its text, as its own font draws it.
int text_width(HWND field, const std::string& text)
{
    HDC dc = GetDC(field);
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessage(field, WM_GETFONT, 0, 0));
    const int w = LOWORD(GetTextExtent(dc, text.c_str(), (int)text.size()));
    SelectObject(dc, old);
    ReleaseDC(field, dc);
    return w;
}

void check_fields(HWND dlg)
{
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (lstrcmpi(class_of(c).c_str(), "Edit") != 0) continue;
        char buf[512];
        const int n = GetWindowText(c, buf, sizeof buf);
        FUZZ_CHECK(n == GetWindowTextLength(c));
        const std::string text(buf, (size_t)n);
        for (unsigned char ch : text) FUZZ_CHECK(printable_1252(ch));
        if (GetWindowLong(c, GWL_STYLE) & ES_PASSWORD) {
            FUZZ_CHECK(n <= 20);
        } else {
            RECT rc;
            GetClientRect(c, &rc);
            FUZZ_CHECK(text_width(c, text) <= rc.right);
        }
    }
}

// Every dialog the program has open: the active one and the ones it owns.
void check_open_dialogs()
{
    for (HWND w = GetActiveWindow(); w; w = GetWindow(w, GW_OWNER)) check_fields(w);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    FuzzProgram& p = FuzzProgram::get("dialogs");
    HeadlessHost& host = *p.host;

    const uint8_t flags = in.ConsumeIntegral<uint8_t>();
    std::string ini = "[ScreenSaver.Molvane]\nNumberOfBalls=" + std::to_string(flags & 0x7F) +
                      "\nPWProtected=" + std::to_string((flags >> 2) & 3) + "\n";
    // A stored password puts the change-password dialog in change mode.
    if (flags & 0x10) ini += "[ScreenSaver]\nPassword=A@M\"B\n";
    p.put_ini(ini);

    uint64_t t = host.now() + 10;
    if (flags & 0x20) {
        // Straight to the change-password dialog, as a click on its button.
        host.at(t, [] {
            HWND dlg = GetActiveWindow();
            if (dlg && GetDlgItem(dlg, ID_SETPASSWORD)) PostMessage(dlg, WM_COMMAND, ID_SETPASSWORD, 0);
        });
        t += 10;
    }

    int ops = 0;
    while (in.remaining_bytes() && ops++ < 256) {
        const uint8_t op = in.ConsumeIntegral<uint8_t>();
        switch (op >> 6) {
        case 0: host.key_at(t, kKeys[op & 31]); break;
        case 1: {
            const WORD vk = kModifiers[(op & 3) % 3];
            if (op & 4)
                host.key_down_at(t, vk);
            else
                host.key_up_at(t, vk);
            break;
        }
        case 2: {
            // Text as a keyboard layout or an input method hands it to the host.
            host.at(t, [text = in.ConsumeBytesAsString((op & 15) + 1)] { platform_unicode_text(text.c_str()); });
            break;
        }
        default: {
            const int x = in.ConsumeIntegral<uint8_t>() * 640 / 256, y = in.ConsumeIntegral<uint8_t>() * 480 / 256;
            host.move_at(t, x, y);
            host.click_at(t, (op & 1) ? PLATFORM_BUTTON_RIGHT : PLATFORM_BUTTON_LEFT);
            break;
        }
        }
        host.at(t + 5, check_open_dialogs);
        t += 10;
    }

    // Let go of every key, then Esc (Alt+F4 for help) until the program returns.
    for (WORD vk : kModifiers) host.key_up_at(t, vk);
    bool returned = false;
    for (int i = 1; i <= 16; ++i)
        host.at(t + 10 * i, [&returned, &host, i] {
            if (returned) return;
            if (i == 16) {
                char title[64] = "";
                GetWindowText(GetActiveWindow(), title, sizeof title);
                std::fprintf(stderr, "still open after Esc: \"%s\" (%s), focus %d, capture %d\n", title,
                             class_of(GetActiveWindow()).c_str(), GetDlgCtrlID(GetFocus()), (int)GetCapture());
            }
            FUZZ_CHECK(i < 16);  // Esc did not close what was open
            const uint64_t now = host.now();
            if (class_of(GetActiveWindow()) == "HelpViewer") {
                // Help is a window of its own; it closes as windows do.
                host.key_down_at(now, VK_MENU);
                host.key_at(now, VK_F4);
                host.key_up_at(now, VK_MENU);
            } else {
                host.key_at(now, VK_ESCAPE);
            }
        });
    const int code = host.run_winmain(WinMain, p.instance, "/c");
    returned = true;
    FUZZ_CHECK(code == 1);
    host.run_until(std::max(host.now(), t + 200));  // the rest of the script finds nothing open
    FUZZ_CHECK(platform_live_windows() == 0);
    FUZZ_CHECK(platform_live_dcs() == 0);
    FUZZ_CHECK(platform_live_proc_instances() == 0);
    FUZZ_CHECK(platform_live_timers() == 0);
    FUZZ_CHECK(platform_live_hooks() == 0);
    return 0;
}
