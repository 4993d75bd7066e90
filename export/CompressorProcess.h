#pragma once

class QProcess;

// Sets process up so that what it starts cannot outlive this program and writes only files
// its owner alone may read: in the child, before the program runs, the file creation mask
// becomes 077 and the death of this program (an end of any kind, a crash or a kill included)
// sends it SIGKILL. The death signal follows the thread that starts the process, so start it
// from a thread that lives as long as the process may run (QProcess needs that anyway).
void confineToThisProgram(QProcess &process);
