#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>

#include <sys/resource.h>

// What every benchmark driver times and runs alike.
namespace bench {

inline double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

inline double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Shells that report a failed statement on standard error and still exit with 0.
enum class ErrorOutput { Ignored, MeansFailure };

// Runs a tool to its end with input on its standard input; its time in seconds, or -1 when it
// could not start or did not exit with 0 (or wrote errors, when they mean failure).
inline double runTool(const QString &program, const QStringList &arguments, const QString &workingDir = {},
                      const QByteArray &input = {}, ErrorOutput errors = ErrorOutput::Ignored)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start();
    if (!process.waitForStarted())
        return -1;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const double elapsed = seconds(timer);
    const QByteArray written = process.readAllStandardError();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        (errors == ErrorOutput::MeansFailure && !written.trimmed().isEmpty())) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), written.left(2000).constData());
        return -1;
    }
    return elapsed;
}

} // namespace bench
