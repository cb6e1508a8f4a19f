// The program as the platform loads it: name, description, exported entry
// points and resources.
#pragma once

#include "platform/module.h"

extern const ModuleDefinition molvane_module;
