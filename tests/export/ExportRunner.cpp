// A child process for the fault tests: runs one full export over the database in an
// installation folder, as the program would, and prints what it does. It can kill itself a
// given time after a stage has begun, to stand for a crash or a power cut at that moment.
//
//   export_runner <AppDir> <ExportDir> <stage to die in or "none"> <microseconds after its start>
//                 [compressor]

#include "export/ExportJob.h"
#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "shell/Prompt.h"
#include "store/Store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMetaEnum>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace {

class PrintingPrompt final : public Prompt {
public:
    void message(const QString &text) override { std::printf("message %s\n", qPrintable(text)); }
    bool hint(const QString &text, bool) override
    {
        std::printf("hint %s\n", qPrintable(text));
        return true;
    }
    bool choose(const PromptChoice &choice) override
    {
        std::printf("choose %s\n", qPrintable(choice.text));
        return false;
    }
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5 && args.size() != 6)
        return 2;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    AppContext ctx;
    ctx.AppDir = args.at(1);
    ctx.ExportDir = args.at(2);
    ctx.CompressorProgram = args.size() == 6 ? args.at(5) : QStringLiteral("7za");
    ctx.Session = {QStringLiteral("admin"), QStringLiteral("管理员"), QStringLiteral("管理员")};
    ctx.deployment.DatabasePassword = QStringLiteral("Test_Key_1234");
    ctx.deployment.PackageKey = QStringLiteral("pk_0123456789abcdef.xy");
    std::unique_ptr<Store> store =
        Store::open(ctx.AppDir + QStringLiteral("/LocalRes.dll"), ctx.deployment.DatabasePassword);
    if (!store)
        return 2;
    ctx.store = store.get();
    PrintingPrompt prompt;
    ctx.prompt = &prompt;
    ActivityLog log(ctx.AppDir);
    QObject::connect(&log, &ActivityLog::lineLogged,
                     [](const QString &line) { std::printf("pane %s\n", qPrintable(line)); });
    ctx.activityLog = &log;

    const QByteArray dieIn = args.at(3).toLatin1();
    const int delay = args.at(4).toInt();
    QElapsedTimer clock;
    clock.start();
    ExportJob job(ctx, [] { return QStringLiteral("(1,2,3,4,5,6,7,8,9,10,11)"); });
    job.setSelectionStep([](const QString &, QList<qint64> *, QString *) { return true; });
    // Direct: the stage may block the event loop (encryption, proof) while the clock runs.
    QObject::connect(&job, &ExportJob::stageStarted, [&](ExportJob::Stage stage) {
        const char *name = QMetaEnum::fromType<ExportJob::Stage>().valueToKey(int(stage));
        std::printf("stage %s at %lld ms\n", name, clock.elapsed());
        if (dieIn == name) {
            std::thread([delay] {
                ::usleep(useconds_t(delay));
                std::raise(SIGKILL);
            }).detach();
        }
    });
    QObject::connect(&job, &ExportJob::finished, &app, [&](bool ok) {
        std::printf("finished at %lld ms\n", clock.elapsed());
        app.exit(ok ? 0 : 1);
    });
    QTimer::singleShot(0, &job, [&] { job.run(ExportKind::All); });
    return app.exec();
}
