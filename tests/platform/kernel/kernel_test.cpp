// KERNEL: modules and exports, pen services, procedure instances, the clocks
// and the Windows directory.
#include <cstring>
#include <vector>

#include "tests/platform/fixture.h"
#include "platform/module.h"

namespace {

LRESULT CALLBACK SaverProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
BOOL CALLBACK ConfigProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

const ModuleExport kExports[] = {
    {1, "SCREENSAVERPROC", (FARPROC)SaverProc},
    {2, "SCREENSAVERCONFIGUREDIALOG", (FARPROC)ConfigProc},
};

ModuleDefinition molvane() { return {"Molvane", "SCRNSAVE :Molvane", kExports, {}, {}}; }

// A name and a resource number are told apart by the pointer's value, so no
// name may lie where numbers do, in the first 64 KiB: not a text of the
// program's, not one on the stack or the heap. In WebAssembly, whose memory
// starts at 0, the program's texts once lay there, and the saver could not
// even register its window class.
TEST(PlatformKernel, NamesAreNeverTakenForResourceNumbers)
{
    static const char kStatic[] = "WindowsScreenSaverClass";
    char on_stack[16] = "BALLDIB";
    const std::vector<char> on_heap(64, 'x');
    const char* literal = "Molvane";
    EXPECT_FALSE(IS_INTRESOURCE(literal));
    EXPECT_FALSE(IS_INTRESOURCE(kStatic));
    EXPECT_FALSE(IS_INTRESOURCE(on_stack));
    EXPECT_FALSE(IS_INTRESOURCE(on_heap.data()));
    EXPECT_TRUE(IS_INTRESOURCE(MAKEINTRESOURCE(0xFFFF)));

    HeadlessHost host;
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = kStatic;
    EXPECT_NE(RegisterClass(&wc), 0);
}

TEST(PlatformKernel, GetProcAddressFindsExportsByNameAndOrdinal)
{
    HeadlessHost host;
    HINSTANCE inst = platform_load_module(molvane());
    ASSERT_NE(inst, 0);
    EXPECT_EQ(GetModuleHandle("MOLVANE"), inst);
    EXPECT_EQ(GetProcAddress(inst, "SCREENSAVERPROC"), (FARPROC)SaverProc);
    EXPECT_EQ(GetProcAddress(inst, "ScreenSaverConfigureDialog"), (FARPROC)ConfigProc);
    EXPECT_EQ(GetProcAddress(inst, MAKEINTRESOURCE(2)), (FARPROC)ConfigProc);
    EXPECT_EQ(GetProcAddress(inst, MAKEINTRESOURCE(3)), nullptr);
    EXPECT_EQ(GetProcAddress(inst, "RegisterPenApp"), nullptr);
    EXPECT_EQ(GetProcAddress(0, "SCREENSAVERPROC"), nullptr);
}

std::vector<std::pair<WORD, BOOL>> pen_calls;
void CALLBACK FakeRegisterPenApp(WORD flags, BOOL reg) { pen_calls.emplace_back(flags, reg); }

// What the program does around its run: look the pen services up by the
// module handle the metrics give, and tell them when it starts and ends.
void program_pen_bracket()
{
    typedef void(CALLBACK * RegisterPenAppProc)(WORD, BOOL);
    auto reg = (RegisterPenAppProc)GetProcAddress((HINSTANCE)GetSystemMetrics(SM_PENWINDOWS), "RegisterPenApp");
    if (reg) reg(1, TRUE);
    if (reg) reg(1, FALSE);
}

TEST(PlatformKernel, PenServicesAreAbsentUntilInstalled)
{
    HeadlessHost host;
    pen_calls.clear();
    EXPECT_EQ(GetSystemMetrics(SM_PENWINDOWS), 0);
    EXPECT_EQ(GetProcAddress(0, "RegisterPenApp"), nullptr);
    program_pen_bracket();
    EXPECT_TRUE(pen_calls.empty());

    HMODULE pen = platform_install_pen_module(&FakeRegisterPenApp);
    EXPECT_NE(pen, 0);
    EXPECT_EQ(GetSystemMetrics(SM_PENWINDOWS), pen);
    program_pen_bracket();
    EXPECT_EQ(pen_calls, (std::vector<std::pair<WORD, BOOL>>{{1, TRUE}, {1, FALSE}}));

    platform_remove_pen_module();
    EXPECT_EQ(GetSystemMetrics(SM_PENWINDOWS), 0);
}

TEST(PlatformKernel, ProcInstancesAreTheProcedureAndAreCounted)
{
    HeadlessHost host;
    FARPROC a = MakeProcInstance((FARPROC)SaverProc, 0);
    FARPROC b = MakeProcInstance((FARPROC)SaverProc, 0);
    FARPROC c = MakeProcInstance((FARPROC)ConfigProc, 0);
    EXPECT_EQ(a, (FARPROC)SaverProc);
    EXPECT_EQ(b, a);
    EXPECT_EQ(c, (FARPROC)ConfigProc);
    EXPECT_EQ(MakeProcInstance(nullptr, 0), nullptr);
    EXPECT_EQ(platform_live_proc_instances(), 3);
    FreeProcInstance(a);
    FreeProcInstance(c);
    FreeProcInstance(c);  // one too many: no effect on the others
    EXPECT_EQ(platform_live_proc_instances(), 1);
    FreeProcInstance(b);
    EXPECT_EQ(platform_live_proc_instances(), 0);

    platform_fail(PlatformFault::MakeProcInstance, 1);
    EXPECT_EQ(MakeProcInstance((FARPROC)SaverProc, 0), nullptr);
    EXPECT_EQ(platform_live_proc_instances(), 0);
}

TEST(PlatformKernel, PinnedTimeOfDayRunsWithTheVirtualClock)
{
    HeadlessHost::Options o;
    o.time_of_day_sec = 1000;
    o.time_of_day_ms = 250;
    HeadlessHost host(o);
    uint32_t sec = 0;
    uint16_t ms = 0;
    platform_time_of_day(&sec, &ms);
    EXPECT_EQ(sec, 1000u);
    EXPECT_EQ(ms, 250);
    host.advance(1800);
    platform_time_of_day(&sec, &ms);
    EXPECT_EQ(sec, 1002u);
    EXPECT_EQ(ms, 50);
    EXPECT_EQ(GetTickCount(), 1800u);
}

TEST(PlatformKernel, WindowsDirectoryReportsTheSizeItNeeds)
{
    HeadlessHost::Options o;
    o.windows_directory = "/tmp/molvane";
    HeadlessHost host(o);
    char buf[32];
    EXPECT_EQ(GetWindowsDirectory(buf, sizeof buf), 12);
    EXPECT_STREQ(buf, "/tmp/molvane");
    EXPECT_EQ(GetWindowsDirectory(buf, 13), 12);
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(GetWindowsDirectory(buf, 12), 13);  // too small: the size with the NUL
    EXPECT_EQ(buf[0], '#');
}

}  // namespace
