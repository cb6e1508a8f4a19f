// KERNEL: what the profile calls tell beyond the platform's contract.
#pragma once

// Why the last WritePrivateProfileString failed, as "FILE: reason" (the line
// it printed on standard error names the same), or "" after a success.
const char* ProfileWriteFailure(void);
