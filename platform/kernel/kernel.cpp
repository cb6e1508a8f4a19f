// KERNEL: modules and their exports, procedure instances, the clocks, the
// Windows directory and the string table.
#include <cstring>
#include <ctime>

#include "platform/kernel/kernel_state.h"

namespace plat {

// A positive count is used up one call at a time: platform_fail(f, 2) makes the next two calls
// true and the third false. A negative count is never decremented, so the failure stays due until
// platform_fail sets another; 0 switches it off.
bool fault(PlatformFault f)
{
    auto it = kernel->faults.find(f);
    if (it == kernel->faults.end() || it->second == 0) return false;
    if (it->second > 0) --it->second;
    return true;
}

uint64_t now_ms() { return g->host.now_ms ? g->host.now_ms(g->host.ctx) : 0; }

// This is the live list itself, so loading a module during a walk over it can invalidate the
// iterators.
const std::vector<HINSTANCE>& loaded_modules() { return kernel->modules; }

HMODULE pen_module() { return kernel->pen_module; }

// The result points into the array that the module's definition supplied, not into a copy. A null
// name finds nothing, so id 0 cannot be asked for as an integer.
const ModuleResource* find_resource(HINSTANCE hinst, WORD type, LPCSTR name)
{
    Module* m = get<Module>(hinst);
    if (!m || !name) return nullptr;
    for (const ModuleResource& r : m->resources) {
        if (r.type != type) continue;
        if (IS_INTRESOURCE(name)) {
            if (!r.name && r.id == (WORD)(uintptr_t)name) return &r;
        } else if (r.name && lstrcmpi(r.name, name) == 0) {
            // A string such as "#12" finds the unnamed resource with id 12, as the integer 12
            // would.
            return &r;
        } else if (!r.name && name[0] == '#' && std::strtoul(name + 1, nullptr, 10) == r.id) {
            return &r;
        }
    }
    return nullptr;
}

}  // namespace plat

using namespace plat;

HINSTANCE platform_load_module(const ModuleDefinition& def)
{
    if (!def.name) return 0;
    HINSTANCE h = 0;
    Module* m = make<Module>(&h);
    if (!m) return 0;
    m->name = def.name;
    m->description = def.description ? def.description : "";
    m->exports.assign(def.exports.begin(), def.exports.end());
    // Unlike the exports, these three are spans: the arrays behind them must outlive the module.
    m->strings = def.strings;
    m->resources = def.resources;
    m->dialogs = def.dialogs;
    kernel->modules.push_back(h);
    return h;
}

HINSTANCE platform_other_instance()
{
    // Made once, on first use. It is not added to modules and its name stays empty, so lookups by
    // name never return it.
    if (!kernel->other_instance) make<Module>(&kernel->other_instance);
    return kernel->other_instance;
}

HMODULE platform_install_pen_module(PlatformRegisterPenApp register_pen_app)
{
    // At most one pen module exists; the old one's handle is freed before its number is
    // overwritten.
    platform_remove_pen_module();
    Module* m = make<Module>(&kernel->pen_module);
    if (!m) return 0;
    m->name = "PENWIN";
    m->description = "Pen services";
    m->exports.push_back({1, "RegisterPenApp", reinterpret_cast<FARPROC>(register_pen_app)});
    return kernel->pen_module;
}

void platform_remove_pen_module()
{
    if (kernel->pen_module) free_handle(kernel->pen_module);
    // Cleared because the freed number may later name another object.
    kernel->pen_module = 0;
}

void platform_fail(PlatformFault f, int count) { kernel->faults[f] = count; }

int platform_live_proc_instances() { return kernel->live_proc_instances; }

void platform_set_windows_directory(const char* path) { kernel->windows_directory = path ? path : ""; }

void platform_pin_time_of_day(uint32_t sec, uint16_t ms)
{
    kernel->time_pinned = true;
    kernel->pin_sec = sec;
    kernel->pin_ms = ms;
    kernel->pin_at_ms = now_ms();
}

void platform_time_of_day(uint32_t* sec, uint16_t* ms)
{
    uint64_t total;
    if (kernel->time_pinned) {
        // Widened before multiplying, as 32 bits would overflow. Pinned at 100 s and 900 ms, 250
        // ms later the total is 101150, giving 101 s and 150 ms.
        total = (uint64_t)kernel->pin_sec * 1000 + kernel->pin_ms + (now_ms() - kernel->pin_at_ms);
    } else {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        total = (uint64_t)ts.tv_sec * 1000 + (uint64_t)(ts.tv_nsec / 1000000);
    }
    if (sec) *sec = (uint32_t)(total / 1000);
    if (ms) *ms = (uint16_t)(total % 1000);
}

HMODULE GetModuleHandle(LPCSTR name)
{
    if (!name) return 0;
    for (HINSTANCE h : kernel->modules) {
        Module* m = get<Module>(h);
        if (m && lstrcmpi(m->name.c_str(), name) == 0) return h;
    }
    Module* pen = get<Module>(kernel->pen_module);
    if (pen && lstrcmpi(pen->name.c_str(), name) == 0) return kernel->pen_module;
    return 0;
}

int GetModuleFileName(HINSTANCE hinst, LPSTR buf, int size)
{
    Module* m = get<Module>(hinst);
    if (!m || !buf || size <= 0) return 0;
    std::string path = kernel->windows_directory + "/" + m->name + ".EXE";
    // One byte is kept for the terminator: "./FOO.EXE" in a buffer of 8 becomes "./FOO.E" and
    // returns 7.
    int n = std::min<int>((int)path.size(), size - 1);
    std::memcpy(buf, path.data(), n);
    buf[n] = 0;
    return n;
}

FARPROC GetProcAddress(HINSTANCE hinst, LPCSTR name)
{
    Module* m = get<Module>(hinst);
    if (!m || !name) return nullptr;
    for (const ModuleExport& e : m->exports) {
        if (IS_INTRESOURCE(name) ? e.ordinal == (WORD)(uintptr_t)name : (e.name && lstrcmpi(e.name, name) == 0))
            return e.proc;
    }
    return nullptr;
}

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE)
{
    // The null test comes first, so a null procedure uses up no injected failure.
    if (!proc || fault(PlatformFault::MakeProcInstance)) return nullptr;
    // No thunk is made: the caller gets its own pointer back, and only the counts record that it
    // is outstanding.
    ++kernel->proc_instances[proc];
    ++kernel->live_proc_instances;
    return proc;
}

void FreeProcInstance(FARPROC proc)
{
    auto it = kernel->proc_instances.find(proc);
    // A procedure with no outstanding instance is ignored, so an extra free cannot push the live
    // count below zero.
    if (it == kernel->proc_instances.end()) return;
    --kernel->live_proc_instances;
    if (--it->second == 0) kernel->proc_instances.erase(it);
}

DWORD GetTickCount(void) { return (DWORD)(now_ms() - g->start_ms); }
DWORD GetCurrentTime(void) { return GetTickCount(); }

UINT GetWindowsDirectory(LPSTR buf, UINT size)
{
    const std::string& dir = kernel->windows_directory;
    // Too small a buffer is left untouched and the size needed, terminator included, is returned.
    // A result not below size therefore means failure, which the profile code uses to retry with a
    // larger buffer.
    if (!buf || dir.size() + 1 > size) return (UINT)(dir.size() + 1);
    std::memcpy(buf, dir.c_str(), dir.size() + 1);
    return (UINT)dir.size();
}

int LoadString(HINSTANCE hinst, UINT id, LPSTR buf, int size)
{
    if (!buf || size <= 0) return 0;
    buf[0] = 0;  // a missing string reads as empty
    Module* m = get<Module>(hinst);
    if (!m) return 0;
    for (const ModuleString& s : m->strings) {
        // An entry without text is passed over, so a later one with the same id can still match.
        if (s.id != id || !s.text) continue;
        int n = std::min<int>((int)std::strlen(s.text), size - 1);
        std::memcpy(buf, s.text, n);
        buf[n] = 0;
        return n;
    }
    return 0;
}
