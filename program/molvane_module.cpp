// The module definition: what the desktop lists the saver by, the entry
// points the window system calls back, and the resources.

#include "program/molvane_module.h"

#include "program/bitmaps.h"
#include "program/dialogs.h"
#include "program/resource.h"
#include "program/strings.h"
#include "program/gasgraph.h"
#include "program/gasmain.h"
#include "program/cparrow.h"
#include "program/password.h"
#include "program/skeleton.h"

namespace {

const ModuleExport exports[] = {
    {1, "SCREENSAVERPROC", (FARPROC)ScreenSaverProc},
    {2, "SCREENSAVERCONFIGUREDIALOG", (FARPROC)ScreenSaverConfigureDialog},
    {3, "ARROWCONTROLPROC", (FARPROC)ArrowControlProc},
    {4, "DLGCHANGEPASSWORD", (FARPROC)DlgChangePassword},
    {5, "DLGGETPASSWORD", (FARPROC)DlgGetPassword},
    {6, "DLGINVALIDPASSWORD", (FARPROC)DlgInvalidPassword},
    {7, "HELPMESSAGEFILTERHOOKFUNCTION", (FARPROC)HelpMessageFilterHookFunction},
};

// The icon group: one directory entry naming icon image 1.
constexpr std::array<BYTE, 20> icon_group = {
    0,    0,    1,  0, 1, 0,        // reserved, type icon, one image
    32,   32,   16, 0, 1, 0, 4, 0,  // 32 x 32, 16 colours, 1 plane, 4 bits
    0xE8, 0x02, 0,  0,              // 744 bytes
    1,    0,                        // image number 1
};

const ModuleResource resources[] = {
    {RT_BITMAP, 0, "BALLDIB", balldib},
    {RT_GROUP_ICON, ID_APP, nullptr, icon_group},
    {RT_ICON, 1, nullptr, icon100},
};

}  // namespace

void ResetProgramGlobals()
{
    ResetShellGlobals();
    ResetGasMainGlobals();
    ResetGasGraphGlobals();
    ResetArrowGlobals();
    ResetPasswordGlobals();
}

const ModuleDefinition molvane_module = {
    "Molvane", "SCRNSAVE :Molvane", exports, molvane_strings, resources, molvane_dialogs,
};
