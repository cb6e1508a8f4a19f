// KERNEL: what the other parts ask of the kernel: modules and their
// resources, the clock, injected failures and the character set.
#pragma once

#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/internal.h"

namespace plat {

struct Module : Object {
    static constexpr Kind kKind = Kind::Module;
    std::string name;
    std::string description;
    std::vector<ModuleExport> exports;  // copied, so a pen module can live here too
    std::span<const ModuleString> strings;
    std::span<const ModuleResource> resources;
    std::span<const ModuleDialog> dialogs;
    std::map<std::string, HICON> icons;  // loaded icons, by resource name
};

const ModuleResource* find_resource(HINSTANCE hinst, WORD type, LPCSTR name);
// The program's modules, in the order they were loaded.
const std::vector<HINSTANCE>& loaded_modules();
// The pen services' module while one is installed, else 0.
HMODULE pen_module();

// Whether a failure asked for with platform_fail is due now.
bool fault(PlatformFault f);
// The host's clock.
uint64_t now_ms();

// The ANSI character set (Windows-1252) and Unicode, both ways (kernel/text.cpp):
// 0 for a byte that holds no character; false for a character it lacks.
unsigned unicode_of(BYTE c);
bool ansi_of(char32_t u, BYTE* out);

}  // namespace plat
