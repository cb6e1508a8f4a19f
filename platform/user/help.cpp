// USER: the help engine. Help files are plain text of numbered topics (see
// dist/control.hlp), kept in the platform's help folder; WinHelp shows one
// topic in a small window beside the program and HELP_QUIT closes it.
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/user/help_folder.h"
#include "platform/user/ui.h"

namespace plat {

namespace {

constexpr char kHelpClass[] = "HelpViewer";
constexpr int kTitleId = 1, kBodyId = 2;
constexpr int kColumns = 64;                   // width of the window in average characters
constexpr std::streamsize kMaxFile = 1 << 20;  // a help file is a few pages

HWND help_window = 0;

LRESULT CALLBACK help_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(h, msg, wp, lp); }

bool is_ours()
{
    char name[16];
    return IsWindow(help_window) && GetClassName(help_window, name, sizeof name) && !lstrcmpi(name, kHelpClass);
}

// The folders searched for help files: where they are installed beside the
// program, the prefix it was built for, and the source tree, so that a
// program run from its build folder finds them too.
std::vector<std::string> help_folders()
{
    std::vector<std::string> out;
    std::string beside = help_folder_beside_program();
    if (!beside.empty()) out.push_back(beside);
#ifdef MOLVANE_HELP_INSTALLED
    out.emplace_back(MOLVANE_HELP_INSTALLED);
#endif
#ifdef MOLVANE_HELP_SOURCE
    out.emplace_back(MOLVANE_HELP_SOURCE);
#endif
    return out;
}

// The desktop's file names knew no letter case; the installed ones are in
// lower case.
bool read_help_file(const std::string& name, std::string& text)
{
    std::string lower = name;
    for (char& c : lower) c = (char)std::tolower((unsigned char)c);
    for (const std::string& folder : help_folders()) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        if (!in) in.open(folder + "/" + lower, std::ios::binary);
        if (!in) continue;
        std::string data(kMaxFile + 1, '\0');
        in.read(data.data(), kMaxFile + 1);
        if (in.gcount() > kMaxFile) continue;
        data.resize((size_t)in.gcount());
        text = std::move(data);
        return true;
    }
    return false;
}

}  // namespace

HelpTopic find_help_topic(const std::string& text, bool by_number, DWORD number)
{
    HelpTopic topic;
    std::istringstream in(text);
    std::string line, paragraph;
    bool inside = false;
    auto end_paragraph = [&] {
        if (paragraph.empty()) return;
        if (!topic.body.empty()) topic.body += "\n\n";
        topic.body += paragraph;
        paragraph.clear();
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '#') continue;
        if (line.size() > 1 && line[0] == '@' && std::isdigit((unsigned char)line[1])) {
            if (inside) break;
            char* end = nullptr;
            unsigned long id = std::strtoul(line.c_str() + 1, &end, 10);
            if (by_number && id != number) continue;
            inside = topic.found = true;
            size_t first = line.find_first_not_of(" \t", (size_t)(end - line.c_str()));
            if (first != std::string::npos) topic.title = line.substr(first, line.find_last_not_of(" \t") - first + 1);
            continue;
        }
        if (!inside) continue;
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) {
            end_paragraph();
            continue;
        }
        if (!paragraph.empty()) paragraph += ' ';
        paragraph += line.substr(first, line.find_last_not_of(" \t") - first + 1);
    }
    end_paragraph();
    return topic;
}

void help_start()
{
    help_window = 0;
    register_system_class(kHelpClass, help_proc, (HBRUSH)(COLOR_BTNFACE + 1), 0);  // as its text paints
}

}  // namespace plat

using namespace plat;

BOOL WinHelp(HWND, LPCSTR file, UINT cmd, DWORD data)
{
    if (cmd == HELP_QUIT) {
        if (is_ours()) DestroyWindow(help_window);
        help_window = 0;
        return TRUE;
    }
    if (fault(PlatformFault::WinHelp)) return FALSE;

    // Only the file's own name counts: help files live in the help folder.
    std::string name = file ? file : "";
    if (size_t slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
    std::string text;
    HelpTopic topic;
    if (name.empty() || !read_help_file(name, text)) {
        topic.title = "Help";
        topic.body = "The help file " + name + " is not installed.";
    } else {
        topic = find_help_topic(text, cmd == HELP_CONTEXT, data);
        if (!topic.found) {
            topic.title = "Help";
            topic.body = name + " has no topic " + std::to_string(data) + ".";
        }
    }

    // The window is kColumns wide, or wider where the screen is too low for
    // the topic at that width: it opens tall enough to show its last line.
    FontMetrics m = font_metrics(kStandardPixels);
    HFONT title_font = font_for_points(10);
    FontMetrics tm = font_metrics(font_pixels(title_font));
    Frame f = frame_of(WS_CAPTION | WS_SYSMENU, 0);
    const int margin = m.ave_width * 2, title_h = tm.height + m.height / 2;
    const int max_h = screen_height() - 16, max_cw = std::max(1, screen_width() - 16 - f.left - f.right);
    int cw = 0, ch = 0;
    RECT body{};
    for (int columns = kColumns;; columns += 4) {
        cw = std::min(columns * m.ave_width, max_cw);
        body = RECT{0, 0, (int16_t)(cw - 2 * margin), 0};
        if (HDC dc = GetDC(0)) {
            HGDIOBJ old = SelectObject(dc, font_for_points(8));
            DrawText(dc, topic.body.c_str(), -1, &body, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            SelectObject(dc, old);
            ReleaseDC(0, dc);
        }
        ch = m.height / 2 + title_h + body.bottom + m.height;
        if (ch + f.top + f.bottom <= max_h || cw >= max_cw) break;
    }
    int w = cw + f.left + f.right, h = std::min(ch + f.top + f.bottom, max_h);
    if (is_ours()) DestroyWindow(help_window);
    help_window = CreateWindowEx(0, kHelpClass, "Help", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                                 std::max(0, screen_width() - w - 8), 8, w, h, 0, 0, 0, nullptr);
    if (!help_window) return FALSE;
    HWND title =
        CreateWindowEx(0, "STATIC", topic.title.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                       margin, m.height / 2, cw - 2 * margin, tm.height, help_window, (HMENU)kTitleId, 0, nullptr);
    SendMessage(title, WM_SETFONT, (WPARAM)title_font, 0);
    CreateWindowEx(0, "STATIC", topic.body.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, margin,
                   m.height / 2 + title_h, cw - 2 * margin, body.bottom, help_window, (HMENU)kBodyId, 0, nullptr);
    // Shown beside the program, which keeps the keyboard.
    ShowWindow(help_window, SW_SHOWNA);
    return TRUE;
}
