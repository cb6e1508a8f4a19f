// Keeping a typed password out of core dumps.
#pragma once

// From now on the process leaves no core dump and cannot be attached to by
// another process of the same user: while a password prompt or the
// change-password dialog is open, an edit field holds the plain text.
// Says on stderr when the system refuses.
void forbid_core_dumps();
