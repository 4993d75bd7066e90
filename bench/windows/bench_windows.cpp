// Drives the program's own windows offscreen over a generated installation and times what an
// operator waits for: the person search, a save, the export selection dialog, the export from
// 确认 to "信息已存为：" (beside the compressor's own time in the same run) and the longest
// stall of the event loop meanwhile, with the resident memory of the session.
//
//   xxcj_bench_windows <installation folder> [runs] [--no-export] [--no-shell]
//
// The folder comes from xxcj_bench_export_gen --app. The export runs change the store (marks,
// change records) as a real export does; each "first export" run unmarks every person first.

#include "bench/export/BenchData.h"
#include "entry/CategoryCatalogue.h"
#include "entry/CategoryForm.h"
#include "entry/PersonSearchDialog.h"
#include "entry/SubRecordModel.h"
#include "export/ExportJob.h"
#include "app/MainWindow.h"
#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "shell/Prompt.h"
#include "store/Store.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Answers the program's questions without an operator, so no message box can block a run. The
// latest text is kept because main() judges a save by what the program said about it.
class ConsolePrompt final : public Prompt {
public:
    void message(const QString &text) override { last = text; }
    bool hint(const QString &text, bool) override
    {
        last = text;
        return true;
    }
    bool choose(const PromptChoice &choice) override
    {
        last = choice.text;
        return false;
    }
    // An empty path is the answer of all three pickers, as if nothing had been chosen.
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    QString last;
};

double ms(const QElapsedTimer &timer)
{
    // Taken from nanoseconds because elapsed() gives whole milliseconds, too coarse for short
    // saves and searches.
    return double(timer.nsecsElapsed()) / 1e6;
}

// Takes its own copy, so sorting leaves the caller's list in run order. With an even count the
// upper of the two middle values is returned: 1, 2, 3, 4 gives 3. An empty list gives -1.
double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Shows the median first and then each value in run order: 120, 100, 110 with "ms" gives "median
// 110.0 ms (120.0, 100.0, 110.0)". A scale other than 1 divides the values and switches to two
// decimals.
QString figures(const QList<double> &values, const char *unit, double scale = 1)
{
    QStringList parts;
    for (double v : values)
        parts << QString::number(v / scale, 'f', scale == 1 ? 1 : 2);
    return QStringLiteral("median %1 %2 (%3)")
        .arg(median(values) / scale, 0, 'f', scale == 1 ? 1 : 2)
        .arg(QLatin1String(unit), parts.join(QStringLiteral(", ")));
}

// Resident and peak resident memory in MB, from /proc.
std::pair<double, double> memory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    double rss = 0;
    double hwm = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            // simplified() turns the tabs and padding into single spaces, so the number is the
            // second part. The kernel gives kB: 204800 becomes 200 MB. Both figures stay 0 if the
            // file cannot be opened.
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts.at(0) == "VmRSS:")
                rss = parts.at(1).toDouble() / 1024;
            if (parts.size() >= 2 && parts.at(0) == "VmHWM:")
                hwm = parts.at(1).toDouble() / 1024;
        }
    }
    return {rss, hwm};
}

// A valid 18-digit identity number that no generated person has.
QString identityNumber(int serial)
{
    // Fourteen fixed digits and a three-digit serial make the 17 that the check character is
    // computed from. Serials repeat after 1000, so 1 and 1001 give the same number.
    const QString body = QStringLiteral("11010119991231%1").arg(serial % 1000, 3, 10, QLatin1Char('0'));
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += body.at(i).digitValue() * weights[i];
    // The weighted sum modulo 11 picks the check character. For serial 1 the sum is 179, 179 % 11
    // is 3, and position 3 of the table is 9; a remainder of 2 gives X.
    return body + QLatin1Char("10X98765432"[sum % 11]);
}

// Runs until done() or the timeout; the event loop keeps turning meanwhile.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // turning the loop. A handler that runs long can carry the wait past the timeout, since the
    // time is looked at only between turns.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The longest gap between two ticks of a 5 ms timer while armed: how long the window could
// not repaint or take input.
class StallProbe : public QObject {
public:
    StallProbe()
    {
        // The default coarse timer may shift its ticks, which would blur the gaps being measured.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // The gap includes the timer's own interval, so an idle loop reads about 5 ms rather
            // than 0.
            const double gap = ms(m_since);
            if (gap > m_longest) {
                m_longest = gap;
                m_endedAt = ms(m_armed);
            }
            // Restarted after the comparison so that the next gap is counted from this tick.
            m_since.start();
        });
    }
    void arm()
    {
        // Clears the previous maximum and starts both clocks before the timer, so the wait for the
        // first tick counts as a gap too.
        m_longest = 0;
        m_armed.start();
        m_since.start();
        m_timer.start();
    }
    double disarm()
    {
        m_timer.stop();
        // The time since the last tick is a gap that no tick has closed yet. Without it, a stall
        // lasting right up to this call would go unreported.
        return std::max(m_longest, ms(m_since));
    }

    // When the longest gap ended, in seconds after arm().
    double endedAt() const { return m_endedAt / 1000; }

private:
    QTimer m_timer;
    QElapsedTimer m_armed;
    QElapsedTimer m_since;
    double m_longest = 0;
    double m_endedAt = 0;
};

// The -1 defaults mark a stage that was never reached, so it shows up in the printed figures
// instead of passing for a very fast run.
struct ExportRun {
    QStringList timeline; // seconds after 确认 at which the stages showed in the pane
    double dialogMs = -1;
    double confirmToSavedS = -1; // until the line "信息已存为：" (the work folder may still be going)
    // Comes from the two times the wrapper script writes, not from the program's own clock.
    double compressorS = -1;
    double stallMs = -1;
    bool ok = false;
};

// One full export through the main window's action, confirmed as soon as the dialog shows.
ExportRun exportOnce(MainWindow &window, AppContext &ctx, const QString &timingFile)
{
    ExportRun run;
    // A file left by the run before would otherwise supply its times when the compressor never
    // starts in this one.
    QFile::remove(timingFile);
    StallProbe probe;
    QElapsedTimer clock;
    bool finished = false;
    // Both connections are kept so they can be cut before returning: their lambdas refer to locals
    // of this call, while the job and the log outlive it.
    const auto connection =
        QObject::connect(window.exportJob(), &ExportJob::finished, [&](bool ok) {
            run.ok = ok;
            finished = true;
        });
    qint64 confirmedAt = 0;
    const auto lines = QObject::connect(ctx.activityLog, &ActivityLog::lineLogged, [&](const QString &line) {
        // The first 20 characters of a logged line are skipped, and the comparisons below need the
        // message to begin right after them. A change to the length of that prefix would stop
        // every stage from matching.
        const QString text = line.mid(20);
        if (text.startsWith(QStringLiteral("信息已存为")))
            run.confirmToSavedS = ms(clock) / 1000;
        // Only the start, the record counts, the end and the saved line enter the timeline, each
        // cut to 16 characters.
        if (text == QStringLiteral("开始导出...") || text.endsWith(QStringLiteral("条记录!")) ||
            text == QStringLiteral("导出完毕!") || text.startsWith(QStringLiteral("信息已存为")))
            run.timeline << QStringLiteral("%1 s %2").arg(ms(clock) / 1000, 0, 'f', 2).arg(text.left(16));
    });
    // Polls for the dialog once a millisecond. A timer is needed because trigger() may not return
    // while a modal dialog is open, and ticks still arrive in a nested event loop.
    QTimer dialogWatch;
    dialogWatch.setInterval(1);
    QObject::connect(&dialogWatch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // Waits for the window to be exposed, not just created, so the figure covers the time
        // until the operator could see the dialog.
        if (!modal || modal->objectName() != QLatin1String("FormOutputSel") || !modal->windowHandle() ||
            !modal->windowHandle()->isExposed())
            return;
        // Stopped before confirming, otherwise further ticks would schedule more clicks on the
        // same dialog.
        dialogWatch.stop();
        run.dialogMs = ms(clock);
        // Confirmed at once: nothing of the export waits behind the operator.
        QTimer::singleShot(0, modal, [&, modal] {
            // From here the clock counts from the confirmation, which is what the timeline and
            // confirmToSavedS are measured against; until now it measured the opening of the
            // dialog.
            clock.start();
            // The wrapper writes wall-clock times, so its start and end can be set against the
            // confirmation only with a wall-clock time of our own.
            confirmedAt = QDateTime::currentMSecsSinceEpoch();
            // Armed before the click so that work done inside the click handler counts as a stall.
            probe.arm();
            modal->findChild<QPushButton *>(QStringLiteral("RzBitBtn_OK"))->click();
        });
    });
    dialogWatch.start();
    // Started before the action is triggered, so dialogMs includes building and filling the
    // dialog.
    clock.start();
    window.action(QStringLiteral("ExportInfo_QL"))->trigger();
    // Gives an export up to an hour. If the job already finished while trigger() was running, this
    // returns at once.
    waitFor([&] { return finished; }, 3600 * 1000);
    run.stallMs = probe.disarm();
    run.timeline << QStringLiteral("longest stall %1 ms, ending at %2 s").arg(run.stallMs, 0, 'f', 0).arg(probe.endedAt(), 0, 'f', 2);
    QObject::disconnect(connection);
    QObject::disconnect(lines);
    // Success needs both the job's own result and the saved line in the message pane.
    run.ok = run.ok && window.memoTishi()->toPlainText().contains(QStringLiteral("信息已存为："));
    QFile timing(timingFile);
    if (timing.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> times = timing.readAll().trimmed().split(' ');
        // The wrapper writes "start end" in milliseconds; 1000 and 13500 would give 12.5 s.
        // Anything but two parts leaves compressorS at -1.
        if (times.size() == 2) {
            run.compressorS = (times.at(1).toDouble() - times.at(0).toDouble()) / 1000;
            run.timeline << QStringLiteral("%1 s compressor starts, %2 s it ends")
                                .arg((times.at(0).toDouble() - confirmedAt) / 1000, 0, 'f', 2)
                                .arg((times.at(1).toDouble() - confirmedAt) / 1000, 0, 'f', 2);
        }
    }
    // The packages are large; only the figures are kept.
    const QDir out(ctx.ExportDir);
    // Removes every .he file in the export folder, including packages that were there before this
    // run.
    for (const QString &name : out.entryList({QStringLiteral("*.he")}, QDir::Files))
        QFile::remove(out.filePath(name));
    return run;
}

// The sqlcipher shell running statements on the same file: "Run Time: real" of each, in ms.
QList<double> shellTimes(const QString &dbPath, const QString &key, const QStringList &statements)
{
    // The key must come first. The count over sqlite_master then makes the shell open and decrypt
    // the file while the timer is still off, so deriving the key is not charged to the first
    // statement.
    QByteArray script = "PRAGMA key='" + key.toUtf8() + "';\nselect count(*) from sqlite_master;\n.timer on\n";
    // Wrapping each statement in a count keeps the shell from printing its rows, which would add
    // output time to the reading.
    for (const QString &sql : statements)
        script += "select count(*) from (" + sql.toUtf8() + ");\n";
    QProcess shell;
    shell.start(QStringLiteral("sqlcipher"), {dbPath});
    // If sqlcipher cannot be started the list is empty, and the callers then print 0.0.
    if (!shell.waitForStarted())
        return {};
    shell.write(script);
    // End of input is what makes the shell quit; the unlimited wait below would not end without
    // it.
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    QList<double> times;
    const QRegularExpression real(QStringLiteral("Run Time: real ([0-9.]+)"));
    auto it = real.globalMatch(QString::fromUtf8(shell.readAllStandardOutput()));
    // The times come back in the order of the statements, which the callers rely on. The shell
    // reports seconds: 0.012 becomes 12 ms.
    while (it.hasNext())
        times << it.next().captured(1).toDouble() * 1000;
    return times;
}

double sum(const QList<double> &values)
{
    double total = 0;
    for (double v : values)
        total += v;
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which picks the platform then. A value given
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    // removeAll() returns how many it took out, so the switches may stand anywhere and the folder
    // and run count keep their positions.
    const bool withExport = !args.removeAll(QStringLiteral("--no-export"));
    const bool withShell = !args.removeAll(QStringLiteral("--no-shell"));
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <installation folder> [runs] [--no-export] [--no-shell]\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(args.at(1)).absolutePath();
    const int runs = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 3;
    // Search dialogs open and close during the run; none of them may ask the application to quit.
    QApplication::setQuitOnLastWindowClosed(false);

    // Declared before the context and the window so that it is destroyed after them; the context
    // holds a plain pointer to it.
    ConsolePrompt prompt;
    AppContext ctx;
    ctx.AppDir = folder;
    ctx.prompt = &prompt;
    MainWindow window(ctx);
    // Signs in a fixed clerk in place of the login step. It has to be set before FormCreate(),
    // whose measured time includes the login.
    window.setLoginStep([](AppContext &c) {
        c.Session = {bench::clerkLogin(), QStringLiteral("录入员"), QStringLiteral("录入员")};
        return true;
    });
    QElapsedTimer clock;
    clock.start();
    if (window.FormCreate() != MainWindow::StartResult::Ready) {
        std::fprintf(stderr, "the program cannot open %s: %s\n", qPrintable(folder), qPrintable(prompt.last));
        return 1;
    }
    const double startMs = ms(clock);
    window.resize(1280, 900);
    window.show();
    // The result is ignored: if the window is not exposed within ten seconds the run goes on.
    waitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10000);
    Store &store = *ctx.store;
    const QString persons = store.SqlScalar(QStringLiteral("select count(*) from t_jbqk"));
    std::printf("installation %s: %s persons\n", qPrintable(folder), qPrintable(persons));
    std::printf("start-up (store, indexes, login) %.0f ms\n", startMs);

    // Person search in category 3: 全部记录, a name, the last digits of a number.
    constexpr int kCategory = 3;
    // Needs at least 501 persons in category 3 to find a name, and the number below needs 701.
    // Taking them from deep in the table avoids searching for the very first rows.
    const QString name = store.SqlScalar(QStringLiteral("select XM from t_jbqk where RCLX=? limit 1 offset 500"),
                                         {kCategory});
    const QString digits =
        store.SqlScalar(QStringLiteral("select IDCARD from t_jbqk where RCLX=? limit 1 offset 700"), {kCategory})
            .right(6);
    QList<double> all, byName, byNumber;
    int listed = 0;
    double listedRss = 0;
    // A new dialog for each run, so no listing from the run before is still held when the next is
    // timed.
    for (int r = 0; r < runs; ++r) {
        PersonSearchDialog search(ctx, kCategory, &window);
        search.show();
        waitFor([&] { return search.windowHandle() && search.windowHandle()->isExposed(); }, 10000);
        // Turning the event loop once after the action adds repaints and other queued work to the
        // figure, as the operator would wait for them too.
        auto timeOf = [&](const std::function<void()> &action) {
            QElapsedTimer t;
            t.start();
            action();
            QCoreApplication::processEvents();
            return ms(t);
        };
        all << timeOf([&] { search.btnAllClick(); });
        listed = search.rowCount();
        // Read while the full listing is still in the dialog, before the two narrower queries
        // replace it.
        listedRss = memory().first;
        auto *box = search.findChild<QLineEdit *>(QStringLiteral("Edit_IDCARD"));
        // The same box takes a name or part of a number. It is filled outside the timed call, so
        // only the query is measured.
        box->setText(name);
        byName << timeOf([&] { search.btnQueryClick(); });
        box->setText(digits);
        byNumber << timeOf([&] { search.btnQueryClick(); });
    }
    std::printf("search 全部记录 (%d rows): %s\n", listed, qPrintable(figures(all, "ms")));
    std::printf("search name %s: %s\n", qPrintable(name), qPrintable(figures(byName, "ms")));
    std::printf("search number ...%s: %s\n", qPrintable(digits), qPrintable(figures(byNumber, "ms")));
    std::printf("resident memory after the listing %.0f MB (peak so far %.0f MB)\n", listedRss, memory().second);

    // Saves in the category form: a new person, then the same person with a new sub-record row.
    const CategoryDef *def = nullptr;
    // The category must be in the catalogue, since def is dereferenced right after the loop.
    for (const CategoryDef &d : categoryCatalogue())
        def = d.code == kCategory ? &d : def;
    window.action(def->menuAction)->trigger();
    QCoreApplication::processEvents();
    auto *form = window.findChild<CategoryForm *>();
    QList<double> newSaves, subSaves;
    // Without a form the loop does not run, and the empty lists print a median of -1.0.
    for (int r = 0; form && r < runs; ++r) {
        form->BtnNewClick();
        form->findChild<QLineEdit *>(QStringLiteral("Edit_IDCARD"))->setText(identityNumber(r + 1));
        form->findChild<QLineEdit *>(QStringLiteral("Edit_XM"))->setText(QStringLiteral("测试%1").arg(r));
        QElapsedTimer t;
        t.start();
        form->BtnSaveClick();
        newSaves << ms(t);
        // A refused save keeps its time in the figures but is reported on stderr, so odd numbers
        // can be explained.
        if (prompt.last != QStringLiteral("信息保存成功！"))
            std::fprintf(stderr, "save said: %s\n", qPrintable(prompt.last));
        auto *model = form->findChild<QTableView *>(QStringLiteral("DBGridEhB"))->model();
        auto *rows = qobject_cast<SubRecordModel *>(model);
        // A grid with another kind of model gives -1, and the save below then runs without a new
        // row.
        const int row = rows ? rows->startNewRow() : -1;
        if (row >= 0) {
            // Starts past the key columns and looks for the first free-text column, where plain
            // text can be entered.
            int column = SubRecordModel::KeyColumnCount;
            while (column < rows->columnCount() && rows->columns().value(column).kind != ColumnKind::Text)
                ++column;
            rows->enterText(row, column, QStringLiteral("测试"));
        }
        // Cleared so that the second save cannot pass on the message left by the first.
        prompt.last.clear();
        t.start();
        form->BtnSaveClick();
        subSaves << ms(t);
        if (prompt.last != QStringLiteral("信息保存成功！"))
            std::fprintf(stderr, "save said: %s\n", qPrintable(prompt.last));
        // Outside the timing. It removes the test person so that the same number is free the next
        // time the program is run on this folder.
        form->DeletePerson(identityNumber(r + 1));
    }
    std::printf("save a new person: %s\n", qPrintable(figures(newSaves, "ms")));
    std::printf("save with a new sub-record row: %s\n", qPrintable(figures(subSaves, "ms")));

    if (withShell) {
        const QString key = ctx.deployment.DatabasePassword;
        const QString scope = QStringLiteral("(1,2,3,4,5,6,7,8,9,10,11)");
        QStringList oldGrids, newGrids;
        for (int n = 1; n <= bench::kCategories; ++n) {
            oldGrids << QStringLiteral("select ZT,IDCARD,XM,XB,JG,RYID from t_jbqk Where 1=1 and rclx in %1 and RCLX=%2")
                            .arg(scope)
                            .arg(n);
            // SQLite uses an index for a comparison only when the collations agree, so COLLATE
            // NOCASE decides which index can serve this query. It also leaves out ZT.
            newGrids << QStringLiteral("select IDCARD,XM,XB,JG,RYID from t_jbqk Where 1=1 and rclx in %1 and RCLX = %2 "
                                       "COLLATE NOCASE")
                            .arg(scope)
                            .arg(n);
        }
        // arg() fills every %1 at once and leaves the outer percent signs: for 123456 each pattern
        // becomes '%123456%', a match anywhere in the column.
        const QString like = QStringLiteral("(IDCARD LIKE '%%1%' ESCAPE '\\' OR XM LIKE '%%1%' ESCAPE '\\' OR ZYM LIKE "
                                            "'%%1%' ESCAPE '\\')");
        const QStringList oldSearch{QStringLiteral("SELECT * FROM t_jbqk WHERE RCLX = 3 AND 1 = 1"),
                                    QStringLiteral("SELECT * FROM t_jbqk WHERE RCLX = 3 AND ") + like.arg(name),
                                    QStringLiteral("SELECT * FROM t_jbqk WHERE RCLX = 3 AND ") + like.arg(digits)};
        QStringList newSearch;
        // Derived from the old statements by swapping the beginning, so both sets keep the same
        // conditions and differ only in columns and collation. The copy is needed because
        // replace() changes the string in place.
        for (const QString &sql : oldSearch)
            newSearch << QString(sql).replace(QStringLiteral("SELECT * FROM t_jbqk WHERE RCLX = 3"),
                                              QStringLiteral("SELECT IDCARD, XM, ZYM, XB, CSRQ, JG, CSD, RYID FROM t_jbqk "
                                                             "WHERE RCLX = 3 COLLATE NOCASE"));
        const QString db = bench::databasePath(folder);
        std::printf("sqlcipher shell, eleven grids as they were: %.1f ms; as the dialog reads them now: %.1f ms\n",
                    sum(shellTimes(db, key, oldGrids)), sum(shellTimes(db, key, newGrids)));
        // value() gives 0 for a missing time, so a shell that did not start prints zeros instead
        // of reading past the end.
        auto three = [](const QList<double> &t) {
            return QStringLiteral("%1 / %2 / %3")
                .arg(t.value(0), 0, 'f', 1)
                .arg(t.value(1), 0, 'f', 1)
                .arg(t.value(2), 0, 'f', 1);
        };
        std::printf("sqlcipher shell, search (all, name, number) as it was: %s ms; now: %s ms\n",
                    qPrintable(three(shellTimes(db, key, oldSearch))), qPrintable(three(shellTimes(db, key, newSearch))));
    }

    if (withExport) {
        // The compressor as configured, timed by a wrapper in the same run on the same folder.
        const QString timingFile = folder + QStringLiteral("/bench-7za-seconds");
        const QString wrapper = folder + QStringLiteral("/bench-7za.sh");
        QFile script(wrapper);
        if (!script.open(QIODevice::WriteOnly))
            return 1;
        // Hands all arguments on unchanged and exits with the compressor's own code, so a failed
        // compression still looks failed to the export. The date format gives milliseconds since
        // the epoch, as confirmedAt does.
        script.write("#!/bin/sh\nstart=$(date +%s%3N)\n7za \"$@\" >/dev/null\nrc=$?\nend=$(date +%s%3N)\n"
                     "echo \"$start $end\" > '" +
                     timingFile.toUtf8() + "'\nexit $rc\n");
        // Closed before any export so that the text is written out and the file is not open for
        // writing when it is started.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ctx.CompressorProgram = wrapper;

        // The order matters: the second pass relies on the marks that the last run of the first
        // pass has set.
        for (const bool firstExport : {true, false}) {
            QList<double> dialog, saved, compressor, over, stall;
            bool allOk = true;
            for (int r = 0; r < runs; ++r) {
                // "is not 0" also matches null, which "<> 0" would skip.
                if (firstExport)
                    store.ExecSql(QStringLiteral("update t_jbqk set ZT=0 where ZT is not 0"));
                const ExportRun run = exportOnce(window, ctx, timingFile);
                allOk = allOk && run.ok;
                dialog << run.dialogMs;
                saved << run.confirmToSavedS;
                compressor << run.compressorS;
                // Seconds over the target: with a compressor time of 20 s the allowance is 25 s,
                // so a save after 24 s gives -1.0. Negative means within it.
                over << run.confirmToSavedS - (1.15 * run.compressorS + 2);
                stall << run.stallMs;
                std::printf("  run %d: %s\n", r + 1, qPrintable(run.timeline.join(QStringLiteral("; "))));
            }
            const char *what = firstExport ? "first export (no marks)" : "marks already set";
            std::printf("%s: selection dialog shows %s\n", what, qPrintable(figures(dialog, "ms")));
            std::printf("%s: 确认 -> 信息已存为 %s\n", what, qPrintable(figures(saved, "s")));
            std::printf("%s: the compressor itself %s; over 1.15 x compressor + 2 s: %s\n", what,
                        qPrintable(figures(compressor, "s")), qPrintable(figures(over, "s")));
            // One failed run in the pass is enough to flag the line, since its times are in the
            // median too.
            std::printf("%s: longest event-loop stall %s%s\n", what, qPrintable(figures(stall, "ms")),
                        allOk ? "" : "  (AN EXPORT FAILED)");
        }
        QFile::remove(wrapper);
        QFile::remove(timingFile);
    }
    const auto [rss, hwm] = memory();
    std::printf("resident memory at the end %.0f MB, peak %.0f MB\n", rss, hwm);
    return 0;
}
