/*
 * Clears the process's dumpable flag through prctl; a refusal is only reported, and the program
 * carries on.
 */
#include "host/common/core_dumps.h"

#include <sys/prctl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

void forbid_core_dumps()
{
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
        std::fprintf(stderr, "molvane: cannot keep the process out of core dumps: %s\n", std::strerror(errno));
        std::fflush(stderr);
    }
}
