// KERNEL: the kernel's own state. Only the kernel's files and the platform,
// which composes the parts, include it; the other parts ask through
// kernel/kernel.h.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"

namespace plat {

struct KernelState {
    std::string windows_directory = ".";
    bool time_pinned = false;
    uint64_t pin_at_ms = 0;
    uint32_t pin_sec = 0;
    uint16_t pin_ms = 0;
    std::map<FARPROC, int> proc_instances;
    int live_proc_instances = 0;
    std::vector<HINSTANCE> modules;
    HMODULE pen_module = 0;
    HINSTANCE other_instance = 0;
    std::map<PlatformFault, int> faults;
};

extern KernelState* kernel;

}  // namespace plat
