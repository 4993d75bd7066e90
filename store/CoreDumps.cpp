#include "store/CoreDumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

bool keepSecretsOutOfCoreDumps()
{
    // The limit stops the kernel's own core writer; the flag also stops a core pipe handler
    // and ptrace attaches by other processes of the same user.
    const rlimit none{0, 0};
    const bool limited = setrlimit(RLIMIT_CORE, &none) == 0;
    const bool undumpable = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return limited && undumpable;
}
