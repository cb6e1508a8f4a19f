// What the profile calls tell beyond the platform's contract.
#pragma once

// Why the last WritePrivateProfileString failed, as "FILE: reason" (the line
// it printed on standard error names the same), or "" after a success.
const char* ProfileWriteFailure(void);

// Whether a write may make its copy an unnamed file (the default), named
// only once it is whole; off, every copy is named from the start, as on a
// file system without unnamed files. For the tests of both.
void ProfileUnnamedCopies(bool on);
