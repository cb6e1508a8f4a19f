// The program as the platform loads it: name, description, exported entry
// points and resources.
#pragma once

#include "platform/module.h"

extern const ModuleDefinition molvane_module;

// Every global of the program as a fresh load of the module has it, for a
// process that runs the program more than once (the tests do). A file that
// adds a global resets it in its own Reset...Globals beside it.
void ResetProgramGlobals();
