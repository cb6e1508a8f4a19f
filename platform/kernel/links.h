// Where a chain of symbolic links ends. A file that the user keeps elsewhere
// and links into place (a dotfile manager does so) is replaced where it
// lives, so the link stays a link.
#pragma once

#include <string>

// Follows path through its symbolic links, at most 40 of them, as the kernel
// does. Returns 0 when *target names something that is not a link; ENOENT
// when nothing is there (*target is path itself, or the missing end of a
// dangling link); ELOOP for a loop or a longer chain; or the errno of the
// lstat or readlink that failed. A relative link is read from its own folder.
int FollowLinks(const std::string& path, std::string* target);
