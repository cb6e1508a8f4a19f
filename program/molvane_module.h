// The program as the platform loads it: name, description, exported entry
// points and resources.
#pragma once

#include "platform/module.h"

extern const ModuleDefinition molvane_module;

// Every global of the program as a fresh load of the module has it, for a
// process that runs the program more than once (the tests do). A file that
// adds a global resets it in its own Reset...Globals beside it.
void ResetProgramGlobals();

// The change-password dialog alone, unowned, for a desktop that keeps the
// saver's password apart from its settings (Windows' "/a"): the globals set
// as WinMain sets them first, then the dialog run to its end. TRUE when it
// stored a password.
BOOL ChangePasswordAlone(HINSTANCE hInstance);
