#include "export/ExportJob.h"

#include "export/CompressorProcess.h"
#include "export/ExportRecovery.h"
#include "export/ExportSelectionDialog.h"
#include "export/SelectedPersons.h"
#include "export/package/FileSet.h"
#include "export/package/PackageProof.h"
#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "shell/DataSize.h"
#include "shell/Prompt.h"
#include "shell/WaitCursor.h"
#include "store/ExportSettings.h"
#include "store/FileHelpers.h"
#include "store/Store.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// The compressor's own last word on what went wrong: the last line it wrote to standard error.
QString lastErrorLine(const QByteArray &errors)
{
    const QStringList lines = QString::fromLocal8Bit(errors).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (const QString line = lines.at(i).trimmed(); !line.isEmpty())
            return line;
    return {};
}

// Connections that write the thirty files side by side (基本情况 in as many parts): a core in
// three, as the files of an office with a photo for one person in ten take about a third of the
// work of files and photos together; eight at most, each holds its own list of the persons.
int csvConnections()
{
    return std::clamp((QThread::idealThreadCount() + 1) / 3, 1, 8);
}

// Photos are independent of one another: a scaler on every core the files leave free.
int photoThreads()
{
    return std::max(1, QThread::idealThreadCount() - csvConnections());
}

} // namespace

// What one run holds from run() until it settles.
struct ExportJob::Run {
    std::optional<bool> outcome; // set when the run has ended and waits for marks and worker
    bool sealed = false;         // the package is complete; its messages wait for the marks
    QString categoryScope;
    std::optional<QList<qint64>> listedCandidates; // what the selection dialog listed
    QString filter;
    QList<qint64> persons; // confirmed, ascending
    QList<qint64> unticked;
    QString folder;
    QString pendingPackage;          // folder, from its archive's start until the package is settled
    PackageManifest contents;        // what the work folder holds, for the proof
    qint64 filesBytes = 0;           // the work folder's size, against which the archive grows
    std::unique_ptr<QLockFile> lock; // keeps a second program from exporting meanwhile
    std::unique_ptr<WaitCursor> hourglass;
    QString checkLine; // what the package check found, for the pane after the last line
};

ExportJob::ExportJob(AppContext &ctx, CategoryScopeFn categoryScope, QObject *parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_categoryScope(std::move(categoryScope))
{
    m_timerJiami.setObjectName(QStringLiteral("TimerJiami"));
    m_timerJiami.setInterval(100);
    connect(&m_timerJiami, &QTimer::timeout, this, &ExportJob::TimerJiamiTimer);

    m_compressor.setObjectName(QStringLiteral("Compressor"));
    // Its progress output goes nowhere (a full pipe would stall it); the end of its error output
    // is kept, for it alone says why a write failed.
    m_compressor.setStandardInputFile(QProcess::nullDevice());
    m_compressor.setStandardOutputFile(QProcess::nullDevice());
    connect(&m_compressor, &QProcess::readyReadStandardError, this, [this] {
        constexpr qsizetype kept = 4096;
        m_compressorErrors += m_compressor.readAllStandardError();
        if (m_compressorErrors.size() > kept)
            m_compressorErrors = m_compressorErrors.right(kept);
    });
    confineToThisProgram(m_compressor);

    m_nextSteps.setSingleShot(true);
    m_nextSteps.setInterval(0);
    connect(&m_nextSteps, &QTimer::timeout, this, &ExportJob::runSteps);
    connect(&m_worker, &ExportWorker::logLine, this,
            [this](const QString &line) { enqueue([this, line] { LogToPane(m_ctx, line); }); });
    connect(&m_worker, &ExportWorker::progress, this, [this](int done, int total, qint64 rows) {
        enqueue([this, done, total, rows] { emit progress(done, total, rows); });
    });
    connect(&m_worker, &ExportWorker::packageWritten, this, [this](bool ok, const QString &error) {
        enqueue([this, ok, error] { packageWritten(ok, error); });
    });
    connect(&m_worker, &ExportWorker::packageChecked, this, [this](const QString &line) {
        enqueue([this, line] {
            m_run->checkLine = line;
            finishWhenSettled();
        });
    });
    connect(&m_worker, &ExportWorker::proving, this,
            [this] { enqueue([this] { emit stageStarted(Stage::Proving); }); });
    connect(&m_worker, &ExportWorker::sealed, this, [this](bool ok) { enqueue([this, ok] { packageSealed(ok); }); });
    connect(&m_worker, &ExportWorker::cleanedUp, this, [this] { enqueue([this] { finishWhenSettled(); }); });
    connect(&m_marks, &ExportMarks::finished, this, &ExportJob::finishWhenSettled);
    connect(this, &ExportJob::stageStarted, this, &ExportJob::announceStage);
    connect(&m_clearing, &BackgroundWrite::done, this, &ExportJob::packageCleared);

    m_selectionStep = [this](const QString &filter, QList<qint64> *unticked, QString *error) {
        ExportSelectionDialog dialog(m_ctx, m_dialogParent);
        if (!dialog.LoadCandidates(filter, error))
            return false;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *unticked = dialog.untickedPersons();
        // The dialog has listed every candidate already; the job need not read them again.
        m_run->listedCandidates = dialog.listedPersons();
        return true;
    };
}

ExportJob::~ExportJob()
{
    // An archive cut off half-way is of no use to anyone: take it and its folder away.
    if (IsCompressorRunning()) {
        m_compressor.kill();
        m_compressor.waitForFinished(3000);
        const QString package = pendingPackage();
        QFile::remove(package + QStringLiteral(".zip"));
        DeleteFolderTree(package);
    }
}

QString ExportJob::pendingChangeMark()
{
    return exportrecovery::pendingChangeMark();
}

QString ExportJob::pendingPackage() const
{
    return m_run ? m_run->pendingPackage : QString();
}

bool ExportJob::isBusy() const
{
    return m_run || IsCompressorRunning();
}

bool ExportJob::isWorking() const
{
    return m_worker.isRunning() || m_marks.isRunning() || m_clearing.isRunning() ||
           m_tag == TimerJiamiState::Encrypting;
}

void ExportJob::setSelectionStep(SelectionStep step)
{
    m_selectionStep = std::move(step);
}

void ExportJob::setDialogParent(QWidget *parent)
{
    m_dialogParent = parent;
}

void ExportJob::setPackageCheck(PackageCheck check)
{
    m_packageCheck = std::move(check);
}

void ExportJob::run(ExportKind kind)
{
    if (isBusy()) {
        LogToPane(m_ctx, QStringLiteral("上一次导出尚未完成，请稍候再试！"));
        return;
    }
    // Held until finished(): the stages run while the window takes other work, and a second
    // job beside this one would share the change records and the marks.
    m_run = std::make_unique<Run>();

    showPane();
    // A second copy of the program on the same database must not share the marks either.
    m_run->lock = exportrecovery::takeExportLock(*m_ctx.store);
    if (!m_run->lock) {
        LogToPane(m_ctx, QStringLiteral("另一个程序正在导出，请稍候再试！"));
        return finish(false);
    }
    if (!prepareExportDir())
        return finish(false);
    // What an export cut off earlier left behind is finished or undone, and cleared away.
    exportrecovery::finishInterruptedExport(m_ctx, true);

    const QString stamp = uniqueStamp();
    const QString filter = candidateFilter(kind);
    if (filter.isEmpty())
        return finish(false);
    if (!confirmSelection(filter, m_run->categoryScope))
        return;
    m_run->hourglass = std::make_unique<WaitCursor>();
    LogToPane(m_ctx, QStringLiteral("开始导出..."));
    writePackage(m_ctx.ExportDir + stamp);
}

bool ExportJob::prepareExportDir()
{
    ensureExportDir();
    if (m_ctx.ExportDir.contains(QLatin1Char(' '))) {
        m_ctx.prompt->hint(
            QStringLiteral("您所指定的导出目录可能会使程序不能正确运行，请在参数设置中重新指定导出目录！"));
        return false;
    }
    return true;
}

QString ExportJob::candidateFilter(ExportKind kind)
{
    Store &store = *m_ctx.store;
    const bool incremental = kind == ExportKind::Changed;
    QString scope = m_categoryScope ? m_categoryScope() : QString();
    // The scope becomes statement text: anything but a list of numbers selects nobody.
    if (!isCategoryScope(scope))
        scope = QStringLiteral("(9999)");
    m_run->categoryScope = scope;

    if (incremental) {
        if (!store.SqlExists(
                QStringLiteral("select 1 from chgrecord where KeyV in (select RYID from t_jbqk where rclx in ") +
                scope + QStringLiteral(") limit 1"))) {
            LogToPane(m_ctx, QStringLiteral("没有更新数据导出!"));
            return QString();
        }
    } else if (!store.SqlExists(QStringLiteral("select 1 from t_jbqk where rclx in ") + scope +
                                QStringLiteral(" limit 1"))) {
        LogToPane(m_ctx, QStringLiteral("没有数据导出!"));
        return QString();
    }
    return exportFilter(incremental, scope);
}

bool ExportJob::confirmSelection(const QString &filter, const QString &scope)
{
    // Every candidate counts as marked while the dialog is open; the marks are stored once
    // the operator has decided, so the dialog opens at once whatever the number of persons.
    QList<qint64> unticked;
    QString error;
    Run &run = *m_run;
    run.listedCandidates.reset();
    const bool confirmed = m_selectionStep(filter, &unticked, &error);
    std::optional<QList<qint64>> candidates = std::move(run.listedCandidates);
    run.listedCandidates.reset();
    if (!candidates)
        candidates = candidatePersons(*m_ctx.store, filter, scope);
    if (!candidates && error.isEmpty())
        error = m_ctx.store->lastError();
    if (!confirmed || !error.isEmpty()) {
        if (!error.isEmpty())
            m_ctx.prompt->message(error);
        // Every candidate is unmarked again, including the ones the operator had changed.
        startMarks({}, candidates.value_or(QList<qint64>()), false);
        finish(false);
        return false;
    }

    const QSet<qint64> untickedSet(unticked.cbegin(), unticked.cend());
    run.persons.clear();
    run.unticked.clear();
    for (qint64 ryid : *candidates)
        (untickedSet.contains(ryid) ? run.unticked : run.persons).append(ryid);
    run.filter = filter;
    if (run.persons.isEmpty()) {
        LogToPane(m_ctx, QStringLiteral("没有数据导出!"));
        // The marks stay as the operator left them.
        startMarks({}, run.unticked, false);
        finish(false);
        return false;
    }
    return true;
}

void ExportJob::startMarks(QList<qint64> ticked, QList<qint64> unticked, bool skipChangedSince)
{
    m_marks.start(m_ctx.store->path(), m_ctx.deployment.DatabasePassword, std::move(ticked), std::move(unticked),
                  skipChangedSince);
}

void ExportJob::writePackage(const QString &folder)
{
    Run &run = *m_run;
    if (!makeFolders(folder)) {
        run.hourglass.reset();
        exportrecovery::undoPackage(*m_ctx.store);
        startMarks(run.persons, run.unticked, false);
        return finish(false);
    }
    run.folder = folder;
    PackageRequest request;
    request.dbPath = m_ctx.store->path();
    request.databasePassword = m_ctx.deployment.DatabasePassword;
    request.candidateFilter = run.filter;
    request.persons = run.persons;
    request.folder = folder;
    request.appDir = m_ctx.AppDir;
    request.csvConnections = csvConnections();
    request.photoThreads = photoThreads();
    emit stageStarted(Stage::Writing);
    m_worker.writePackage(request);
}

void ExportJob::packageWritten(bool ok, const QString &error)
{
    Run &run = *m_run;
    run.hourglass.reset();
    if (!ok) {
        // Nothing of a package that cannot be finished stays on disk; the marks are stored as
        // chosen and the change records stay.
        const QString told = withDiskFull(error);
        m_ctx.prompt->message(told);
        DeleteFolderTree(run.folder);
        LogToPane(m_ctx, told);
        LogToPane(m_ctx, QStringLiteral("信息导出失败！"));
        exportrecovery::undoPackage(*m_ctx.store);
        startMarks(run.persons, run.unticked, false);
        return finish(false);
    }
    run.contents = m_worker.writtenContents();
    run.pendingPackage = run.folder;
    if (m_ctx.CompressorProgram.isEmpty())
        m_ctx.CompressorProgram = ExportSettings::defaultCompressor();
    // The check reads on its own connection beside the compressor; the marks are written
    // meanwhile, as nothing else reads the store for this package any more.
    if (m_packageCheck) {
        PackageRequest request;
        request.dbPath = m_ctx.store->path();
        request.databasePassword = m_ctx.deployment.DatabasePassword;
        request.categoryScope = run.categoryScope;
        request.persons = run.persons;
        m_worker.checkPackage(request, m_packageCheck);
    }
    startMarks(run.persons, run.unticked, true);
    startCompressor();
}

bool ExportJob::makeFolders(const QString &folder)
{
    for (const QString &sub : {QString(), QStringLiteral("/DATA"), QStringLiteral("/PIC"), QStringLiteral("/OTHER")}) {
        const QString path = folder + sub;
        if (!QDir().mkpath(path) ||
            !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
            // Without its folders the package would go out without its files.
            m_ctx.prompt->message(QStringLiteral("无法创建文件夹%1").arg(path));
            DeleteFolderTree(folder);
            LogToPane(m_ctx, QStringLiteral("信息导出失败！"));
            return false;
        }
    }
    return true;
}

void ExportJob::ensureExportDir()
{
    if (!m_ctx.ExportDir.isEmpty() && QFileInfo(m_ctx.ExportDir).isDir())
        return;

    ExportSettings settings(*m_ctx.store);
    settings.ensureDefaultFolder(m_ctx.AppDir);
    QString dir = settings.storedFolder();
    // The stored folder may be gone as well; this run then writes into the default folder.
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = ExportSettings::defaultFolder(m_ctx.AppDir);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    m_ctx.ExportDir = dir;
}

QString ExportJob::uniqueStamp() const
{
    // Two packages within one second would share a name; the later one moves on a second.
    QDateTime at = QDateTime::currentDateTime();
    for (;;) {
        const QString stamp = at.toString(QStringLiteral("yyyyMMddHHmmss"));
        const QString base = m_ctx.ExportDir + stamp;
        if (!QFileInfo::exists(base) && !QFileInfo::exists(base + QStringLiteral(".zip")) &&
            !QFileInfo::exists(base + QStringLiteral(".he")))
            return stamp;
        at = at.addSecs(1);
    }
}

void ExportJob::startCompressor()
{
    const QString package = m_run->pendingPackage;
    emit stageStarted(Stage::Compressing);
    m_compressorErrors.clear();
    // No shell: 7za expands "<folder>/*" itself, so DATA, PIC and OTHER sit at the archive's top.
    m_compressor.start(m_ctx.CompressorProgram, {QStringLiteral("a"), QStringLiteral("-tzip"),
                                                 package + QStringLiteral(".zip"), package + QStringLiteral("/*")});
    if (!m_compressor.waitForStarted()) {
        m_ctx.prompt->hint(QStringLiteral("数据压缩出错！"));
        failCompression(
            QStringLiteral("压缩程序%1无法启动：%2").arg(m_ctx.CompressorProgram, m_compressor.errorString()), true);
        return;
    }
    m_worker.startSealing(m_ctx.deployment.PackageKey.toUtf8(), package + QStringLiteral(".zip"),
                          package + QStringLiteral(".he"));
    m_timerJiami.start();
}

void ExportJob::TimerJiamiTimer()
{
    if (pendingPackage().isEmpty() || m_ctx.CompressorProgram.isEmpty())
        return;
    m_timerJiami.stop();
    if (IsCompressorRunning()) {
        emit compressing(QFileInfo(m_run->pendingPackage + QStringLiteral(".zip")).size(), m_run->filesBytes);
        m_timerJiami.start();
        return;
    }

    const QString package = m_run->pendingPackage;
    const QString archive = package + QStringLiteral(".zip");
    m_compressorErrors += m_compressor.readAllStandardError();
    const QString failure = compressorFailure(archive);
    if (!failure.isEmpty()) {
        failCompression(failure);
        return;
    }

    // On record before encryption: from here on, whatever ends the program, the next start
    // finds the package and finishes it (proven) or removes it (not).
    const QString packagePath = package + QStringLiteral(".he");
    if (!exportrecovery::recordPackage(*m_ctx.store, packagePath, m_run->contents)) {
        failCompression(QStringLiteral("导出记录无法写入数据库：") + m_ctx.store->lastError());
        return;
    }
    m_tag = TimerJiamiState::Encrypting;
    emit stageStarted(Stage::Encrypting);
    m_worker.seal(package, m_run->contents);
}

void ExportJob::announceStage(Stage stage)
{
    switch (stage) {
    case Stage::Compressing: {
        qint64 total = 0;
        QDirIterator files(m_run->pendingPackage, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            files.next();
            total += files.fileInfo().size();
        }
        m_run->filesBytes = total;
        LogToPane(m_ctx, QStringLiteral("正在压缩…（文件共 %1）").arg(dataSizeText(total)));
        emit compressing(0, total);
        break;
    }
    case Stage::Encrypting:
        LogToPane(m_ctx, QStringLiteral("压缩完毕，正在加密数据包…"));
        break;
    case Stage::Proving:
        LogToPane(m_ctx, QStringLiteral("正在校验数据包…"));
        break;
    case Stage::Writing:
    case Stage::Clearing:
        break;
    }
}

void ExportJob::packageSealed(bool ok)
{
    const QStringList &problems = m_worker.proofProblems();
    if (!ok && problems.isEmpty()) {
        const QString reason = withDiskFull(m_worker.sealFailure());
        m_ctx.prompt->hint(QStringLiteral("数据加密过程出现错误，请重新操作！") +
                           (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason));
        if (!reason.isEmpty())
            LogToPane(m_ctx, reason);
        LogToPane(m_ctx, QStringLiteral("导出失败!"));
        m_tag = TimerJiamiState::Encrypted;
        m_marks.stopSkippingChanged();
        exportrecovery::undoPackage(*m_ctx.store);
        return finish(false);
    }
    if (!ok) {
        m_tag = TimerJiamiState::Encrypted;
        // The operator learns which entry and what was wrong; the persons go with the next export.
        constexpr int shown = 10;
        for (const QString &problem : problems.mid(0, shown))
            LogToPane(m_ctx, QStringLiteral("数据包校验未通过：") + problem);
        LogToPane(m_ctx, QStringLiteral("信息导出失败！"));
        m_marks.stopSkippingChanged();
        exportrecovery::undoPackage(*m_ctx.store);
        m_run->pendingPackage.clear();
        m_ctx.prompt->message(QStringLiteral("信息导出失败！\n数据包校验未通过：\n") +
                              problems.mid(0, shown).join(QLatin1Char('\n')));
        return finish(false);
    }
    m_run->sealed = true;
    reportSealed();
}

void ExportJob::reportSealed()
{
    // The messages wait for the marks, so the next export finds them stored.
    if (!m_run || !m_run->sealed || m_marks.isRunning())
        return;
    m_run->sealed = false;
    LogToPane(m_ctx, QStringLiteral("导出完毕!"));
    emit stageStarted(Stage::Clearing);
    // A row for every exported person goes: on a connection of its own, the window goes on.
    m_clearing.start(m_ctx.store->path(), m_ctx.deployment.DatabasePassword,
                     [](Store &store) { return exportrecovery::completePackage(store); });
}

void ExportJob::packageCleared(bool ok, const QString &error)
{
    // Should this fail, the package stays on record and the next start clears its records.
    if (!ok)
        LogToPane(m_ctx, QStringLiteral("更新记录未能清除，将在下次导出前处理：") + error);
    m_tag = TimerJiamiState::Encrypted;
    LogToPane(m_ctx, QStringLiteral("信息已存为：") + m_run->pendingPackage + QStringLiteral(".he"));
    m_run->pendingPackage.clear();
    finish(true);
}

void ExportJob::enqueue(std::function<void()> step)
{
    m_steps.push_back(std::move(step));
    if (!m_nextSteps.isActive())
        m_nextSteps.start();
}

void ExportJob::runSteps()
{
    // A file of many rows reports a burst of lines at once: a few milliseconds of them per
    // turn, in their order, and the window repaints in between.
    QElapsedTimer elapsed;
    elapsed.start();
    while (!m_steps.empty() && elapsed.elapsed() < 15) {
        const std::function<void()> step = std::move(m_steps.front());
        m_steps.pop_front();
        step();
    }
    if (!m_steps.empty())
        m_nextSteps.start();
}

void ExportJob::finish(bool ok)
{
    m_run->outcome = ok;
    finishWhenSettled();
}

void ExportJob::finishWhenSettled()
{
    reportSealed();
    if (!m_run || !m_run->outcome || m_marks.isRunning() || m_worker.isRunning())
        return;
    const bool ok = *m_run->outcome;
    const QString checkLine = m_run->checkLine;
    const QList<qint64> checked = m_run->persons;
    // The hourglass and the export lock go with the run.
    m_run.reset();
    if (!checkLine.isEmpty()) {
        LogToPane(m_ctx, checkLine);
        emit packageCheckFound(checked);
    }
    emit finished(ok);
}

bool ExportJob::IsCompressorRunning() const
{
    return m_compressor.state() != QProcess::NotRunning;
}

// Why the ended compressor gave no package; empty when it did. 7za reports a missing input
// with status 1 and still writes an archive: only a clean end with the archive in place counts.
QString ExportJob::compressorFailure(const QString &archive) const
{
    if (m_compressor.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("压缩程序异常终止（信号 %1）").arg(m_compressor.exitCode());
    if (m_compressor.exitCode() != 0) {
        const QString said = lastErrorLine(m_compressorErrors);
        return QStringLiteral("压缩程序出错退出（退出码 %1）").arg(m_compressor.exitCode()) +
               (said.isEmpty() ? QString() : QStringLiteral("：") + said);
    }
    if (!QFileInfo(archive).isFile())
        return QStringLiteral("压缩程序已结束，但没有生成压缩文件%1").arg(archive);
    return QString();
}

void ExportJob::failCompression(const QString &reason, bool boxShown)
{
    m_worker.abandonSealing();
    const QString package = m_run->pendingPackage;
    QFile::remove(package + QStringLiteral(".zip"));
    DeleteFolderTree(package);
    const QString told = withDiskFull(reason);
    LogToPane(m_ctx, told);
    LogToPane(m_ctx, QStringLiteral("信息导出失败！"));
    // A clerk who looked away finds the outcome waiting in a box, in the pane's words.
    if (!boxShown)
        m_ctx.prompt->message(QStringLiteral("信息导出失败！\n") + told);
    m_run->pendingPackage.clear();
    m_marks.stopSkippingChanged();
    exportrecovery::undoPackage(*m_ctx.store);
    finish(false);
}

QString ExportJob::withDiskFull(const QString &reason) const
{
    const QString full = QString::fromLocal8Bit(strerror(ENOSPC));
    // The compressor says it in English whatever the locale, with the number beside it.
    if (!reason.contains(full) && !reason.contains(QLatin1String("No space left on device")) &&
        !reason.contains(QLatin1String("errno=28")))
        return reason;
    QString folder = m_ctx.ExportDir;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return QStringLiteral("%1：磁盘空间不足（%2）\n").arg(folder, full) + reason;
}

void ExportJob::showPane()
{
    if (m_ctx.activityLog)
        m_ctx.activityLog->requestPane();
}
