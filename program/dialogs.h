// The dialog templates: the configure dialog, the password prompt, the
// invalid-password box and the change-password dialog.
#pragma once

#include "platform/module.h"

extern const ModuleDialog molvane_dialogs[4];
