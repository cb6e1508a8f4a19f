// What a program module is made of: its names, its exported procedures and
// its resources. The program describes itself with one ModuleDefinition; the
// start-up code hands it to platform_load_module (platform/host.h) and passes
// the instance handle it gets back to WinMain.
//
// Every table is referenced, not copied: it must outlive the module, so
// static tables are what fits.
#pragma once

#include <cstddef>
#include <span>

#include "platform/win16.h"

// An exported entry point. GetProcAddress finds it by its (upper-case) name or
// by MAKEINTRESOURCE(ordinal).
struct ModuleExport {
    WORD ordinal;
    LPCSTR name;
    FARPROC proc;
};

// One string of the string table (LoadString).
struct ModuleString {
    UINT id;
    LPCSTR text;
};

// A resource in its binary form: a bitmap (RT_BITMAP) is a device-independent
// bitmap without its file header; an icon group (RT_GROUP_ICON) is the
// directory that names its images, each of which is an RT_ICON resource by
// number. A resource is named by text (name) or, when name is nullptr, by the
// number id.
struct ModuleResource {
    WORD type;
    WORD id;
    LPCSTR name;
    std::span<const BYTE> bytes;
};

struct ModuleDefinition {
    LPCSTR name;         // module name, as GetModuleHandle knows it
    LPCSTR description;  // module description
    std::span<const ModuleExport> exports;
    std::span<const ModuleString> strings;
    std::span<const ModuleResource> resources;
    // Dialog templates come with the dialog manager.
};
