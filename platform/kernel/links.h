// Where a chain of symbolic links ends. A file that the user keeps elsewhere
// and links into place (a dotfile manager does so) is replaced where it
// lives, so the link stays a link.
#pragma once

#include <sys/stat.h>

#include <string>

// Follows path through its symbolic links, at most 40 of them, as the kernel
// does. Returns 0 when *target names something that is not a link; ENOENT
// when nothing is there (*target is path itself, or the missing end of a
// dangling link); ELOOP for a loop or a longer chain; or the errno of the
// lstat or readlink that failed. A relative link is read from its own folder.
int FollowLinks(const std::string& path, std::string* target);

// Whether a file found by FollowLinks (st its stat) may be replaced: one
// without write permission is one its owner keeps as it is, though the
// folder would let a rename replace it. The kernel's answer to root is always
// yes, so for root the mode bits decide: any write bit will do.
bool MayReplace(const std::string& target, const struct stat& st);
