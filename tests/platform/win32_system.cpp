/*
 * Sleeps, and adds up the committed memory by walking the address space region by region until
 * VirtualQuery has no further region to describe.
 */
#include "tests/platform/win32_system.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

void sleep_ms(unsigned ms) { Sleep(ms); }

size_t committed_bytes()
{
    size_t total = 0;
    MEMORY_BASIC_INFORMATION info;
    for (const char* at = nullptr; VirtualQuery(at, &info, sizeof info) == sizeof info;
         at = static_cast<const char*>(info.BaseAddress) + info.RegionSize)
        if (info.State == MEM_COMMIT) total += info.RegionSize;
    return total;
}
