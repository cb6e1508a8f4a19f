/*
 * Declares the program's string table as an array of ModuleString entries.
 */
#pragma once

#include "platform/module.h"

typedef ModuleString StringEntry;

extern const StringEntry molvane_strings[10];
