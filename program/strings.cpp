// The string table.

#include "program/strings.h"

#include "program/resource.h"

// The bound 10 is repeated in the extern declaration, so a new row changes both. The idsAppName
// text is loaded into szAppName, 40 bytes with its terminator, and names the profile section, so
// renaming it hides saved settings.
const StringEntry molvane_strings[10] = {
    {idsIsPassword, "PWProtected"},
    {idsIniFile, "control.ini"},
    {idsScreenSaver, "ScreenSaver"},
    {idsPassword, "Password"},
    {idsDifferentPW, "The values for New Password and Retype New Password do not match.\n\nTry again."},
    {idsChangePW, "Change Password"},
    {idsBadOldPW,
     "The value for Old Password is not correct.\n\nCheck your screen-saver password, and then try again."},
    {idsAppName, "ScreenSaver.Molvane"},
    {idsNoHelpMemory, "Not enough memory to start Help.\n\nQuit one or more applications to increase available memory, "
                      "and then try again."},
    {idsHelpFile, "control.hlp"},
};
