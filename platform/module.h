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

// A dialog template (DialogBox). Positions and sizes are in dialog units:
// a quarter of the dialog font's average character width across, an eighth
// of its height down. The position is that of the client area, from the
// owner's client area (from the screen for a dialog without an owner); the
// size is that of the client area.
struct ModuleDialogItem {
    LPCSTR class_name;  // "BUTTON", "EDIT", "STATIC" or a registered class
    LPCSTR text;        // nullptr for none
    int16_t id;         // -1 for controls nobody asks for
    DWORD style;        // WS_CHILD is implied
    int16_t x, y, cx, cy;
};

struct ModuleDialog {
    WORD id;      // named by number, or
    LPCSTR name;  // by text when not nullptr
    DWORD style;  // WS_POPUP | WS_CAPTION | DS_MODALFRAME ...; DS_SETFONT: the font below counts
    int16_t x, y, cx, cy;
    LPCSTR caption;
    WORD points;  // the font: size and face ("Helv", "MS Sans Serif": the platform's sans-serif)
    LPCSTR face;
    std::span<const ModuleDialogItem> items;  // in tab order
};

struct ModuleDefinition {
    LPCSTR name;         // module name, as GetModuleHandle knows it
    LPCSTR description;  // module description
    std::span<const ModuleExport> exports;
    std::span<const ModuleString> strings;
    std::span<const ModuleResource> resources;
    std::span<const ModuleDialog> dialogs = {};
};
