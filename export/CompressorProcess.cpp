#include "export/CompressorProcess.h"

#include <QProcess>

#include <csignal>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

void confineToThisProgram(QProcess &process)
{
    const pid_t parent = ::getpid();
    // Runs between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([parent] {
        ::umask(077);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The program may have ended before the signal was armed.
        if (::getppid() != parent)
            ::_exit(127);
    });
}
