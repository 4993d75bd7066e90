#include "export/ExportJob.h"

#include "export/CompressorProcess.h"
#include "export/CsvWriter.h"
#include "export/Des.h"
#include "export/ExportRecovery.h"
#include "export/ExportSelectionDialog.h"
#include "export/FileSet.h"
#include "export/PhotoExport.h"
#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "shell/Prompt.h"
#include "shell/WaitCursor.h"
#include "store/FileHelpers.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

#include <algorithm>

namespace {

// At most this many connections or image scalers work on one package at a time.
int workerCount()
{
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

} // namespace

ExportJob::ExportJob(AppContext &ctx, CategoryScopeFn categoryScope, QObject *parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_categoryScope(std::move(categoryScope))
{
    m_timerJiami.setObjectName(QStringLiteral("TimerJiami"));
    m_timerJiami.setInterval(100);
    connect(&m_timerJiami, &QTimer::timeout, this, &ExportJob::TimerJiamiTimer);

    m_compressor.setObjectName(QStringLiteral("Compressor"));
    // Nobody reads the compressor's output: a full pipe would stall it.
    m_compressor.setStandardInputFile(QProcess::nullDevice());
    m_compressor.setStandardOutputFile(QProcess::nullDevice());
    m_compressor.setStandardErrorFile(QProcess::nullDevice());
    confineToThisProgram(m_compressor);
    connect(this, &ExportJob::finished, this, [this] { m_lock.reset(); });

    m_selectionStep = [this](const QString &filter, QString *error) {
        ExportSelectionDialog dialog(m_ctx, m_dialogParent);
        if (!dialog.LoadCandidates(filter, error))
            return false;
        return dialog.exec() == QDialog::Accepted;
    };
}

ExportJob::~ExportJob()
{
    // An archive cut off half-way is of no use to anyone: take it and its folder away.
    if (IsCompressorRunning()) {
        m_compressor.kill();
        m_compressor.waitForFinished(3000);
        QFile::remove(m_ctx.PendingPackage + QStringLiteral(".zip"));
        DeleteFolderTree(m_ctx.PendingPackage);
    }
}

QString ExportJob::pendingChangeMark()
{
    return exportrecovery::pendingChangeMark();
}

bool ExportJob::isBusy() const
{
    return m_writing || m_tag == TimerJiamiState::Encrypting || m_timerJiami.isActive() || IsCompressorRunning();
}

void ExportJob::setSelectionStep(SelectionStep step)
{
    m_selectionStep = std::move(step);
}

void ExportJob::setDialogParent(QWidget *parent)
{
    m_dialogParent = parent;
}

void ExportJob::run(ExportKind kind)
{
    if (isBusy()) {
        LogToPane(m_ctx, QStringLiteral("上一次导出尚未完成，请稍候再试！"));
        return;
    }
    // Held from here until the compressor runs: the writers let events through, and a second
    // job inside this one would share the marks.
    m_writing = true;
    struct WritingFlag {
        bool &flag;
        ~WritingFlag() { flag = false; }
    } writingFlag{m_writing};

    showPane();
    // A second copy of the program on the same database must not share the marks either.
    m_lock = exportrecovery::takeExportLock(*m_ctx.store);
    if (!m_lock) {
        LogToPane(m_ctx, QStringLiteral("另一个程序正在导出，请稍候再试！"));
        emit finished(false);
        return;
    }
    if (!prepareExportDir()) {
        emit finished(false);
        return;
    }
    // What an export cut off earlier left behind is finished or undone, and cleared away.
    exportrecovery::FinishInterruptedExport(m_ctx, true);

    const QString stamp = uniqueStamp();
    const QString filter = candidateFilter(kind);
    if (filter.isEmpty()) {
        emit finished(false);
        return;
    }
    const QString personFilter = confirmSelection(filter);
    if (personFilter.isEmpty()) {
        emit finished(false);
        return;
    }
    const WaitCursor hourglass;
    if (!writeMarkedPackage(personFilter, m_ctx.ExportDir + stamp)) {
        emit finished(false);
        return;
    }
    startCompressor();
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
    return ExportFilter(incremental, scope);
}

QString ExportJob::confirmSelection(const QString &filter)
{
    Store &store = *m_ctx.store;
    store.ExecSql(QStringLiteral("update t_jbqk set ZT=1 ") + filter);

    QString selectionError;
    const bool confirmed = m_selectionStep(filter, &selectionError);
    if (!confirmed || !selectionError.isEmpty()) {
        if (!selectionError.isEmpty())
            m_ctx.prompt->message(selectionError);
        store.ExecSql(QStringLiteral("update t_jbqk set ZT=0 ") + filter);
        return QString();
    }

    const QString personFilter = PersonFilter(filter);
    if (!store.SqlExists(QStringLiteral("select 1 from t_jbqk") + personFilter + QStringLiteral(" limit 1"))) {
        LogToPane(m_ctx, QStringLiteral("没有数据导出!"));
        return QString();
    }
    return personFilter;
}

bool ExportJob::writeMarkedPackage(const QString &personFilter, const QString &folder)
{
    LogToPane(m_ctx, QStringLiteral("开始导出..."));
    // The change records as they stand now go with this package. A save from here on adds a
    // fresh "RYXX" row (MarkChanged looks for that name only), which the package leaves alone.
    m_ctx.store->ExecSql(
        QStringLiteral("update chgrecord set TableName=? where KeyV in (select RYID from t_jbqk") + personFilter +
            QStringLiteral(")"),
        {pendingChangeMark()});

    if (!writePackage(personFilter, folder)) {
        // Nothing of a package that cannot be finished stays on disk.
        DeleteFolderTree(folder);
        LogToPane(m_ctx, QStringLiteral("信息导出失败！"));
        exportrecovery::undoPackage(*m_ctx.store);
        return false;
    }

    m_ctx.PendingPackage = folder;
    if (m_ctx.CompressorProgram.isEmpty())
        m_ctx.CompressorProgram = QStringLiteral("7za");
    return true;
}

void ExportJob::ensureExportDir()
{
    if (!m_ctx.ExportDir.isEmpty() && QFileInfo(m_ctx.ExportDir).isDir())
        return;

    Store &store = *m_ctx.store;
    const QString defaultDir = m_ctx.AppDir + QStringLiteral("/数据导出文件夹/");
    const QString select = QStringLiteral("select ConfigValue from config where ConfigName='导出目录'");
    if (!QFileInfo(defaultDir).isDir()) {
        QDir().mkpath(defaultDir);
        if (!store.SqlExists(QStringLiteral("select 1 from config where ConfigName='导出目录'")))
            store.ExecSql(QStringLiteral("insert into config (ConfigName, ConfigValue) values ('导出目录', ?)"),
                          {defaultDir});
        else
            store.ExecSql(QStringLiteral("update config set ConfigValue=? where ConfigName='导出目录'"), {defaultDir});
    }
    QString dir = store.SqlScalar(select);
    // The stored folder may be gone as well; this run then writes into the default folder.
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = defaultDir;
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

bool ExportJob::writePackage(const QString &personFilter, const QString &folder)
{
    for (const QString &sub : {QString(), QStringLiteral("/DATA"), QStringLiteral("/PIC"), QStringLiteral("/OTHER")}) {
        const QString path = folder + sub;
        if (!QDir().mkpath(path) ||
            !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
            // Without its folders the package would go out without its files.
            m_ctx.prompt->message(QStringLiteral("无法创建文件夹%1").arg(path));
            return false;
        }
    }

    emit stageStarted(Stage::Writing);
    m_contents = PackageManifest();
    const QList<ExportFile> &files = ExportFileSet();
    QList<CsvJob> jobs;
    for (const ExportFile &file : files)
        jobs.append({file.title, file.header, exportStatement(file, personFilter),
                     folder + QStringLiteral("/DATA/") + file.fileName});

    qint64 rows = 0;
    QString failure;
    ExportCsvFiles(
        m_ctx.store->path(), m_ctx.deployment.DatabasePassword, jobs, workerCount(),
        [&](int index, const CsvFileOutcome &outcome) {
            for (const QString &line : outcome.logLines)
                LogToPane(m_ctx, line);
            rows += outcome.result.rows;
            if (outcome.result.rows > 0)
                m_contents.csvRows.insert(files.at(index).fileName, outcome.result.rows);
            emit progress(index + 1, int(jobs.size()), rows);
            // A file that could not be written would leave the package incomplete, so it
            // ends the export like a statement that cannot run.
            if (!outcome.result.ok()) {
                failure = outcome.result.error;
                return false;
            }
            return true;
        },
        [] { QCoreApplication::processEvents(); });
    if (!failure.isEmpty()) {
        m_ctx.prompt->message(failure);
        return false;
    }

    const PhotoExportResult photos = ExportPhotos(
        *m_ctx.store, personFilter, folder, [this](const QString &line) { LogToPane(m_ctx, line); }, workerCount(),
        m_ctx.AppDir);
    if (!photos.ok) {
        m_ctx.prompt->message(photos.error);
        return false;
    }
    m_contents.photos = QDir(folder + QStringLiteral("/PIC")).entryList(QDir::Files | QDir::Hidden);
    return true;
}

void ExportJob::startCompressor()
{
    const QString &package = m_ctx.PendingPackage;
    emit stageStarted(Stage::Compressing);
    // No shell: 7za expands "<folder>/*" itself, so DATA, PIC and OTHER sit at the archive's top.
    m_compressor.start(m_ctx.CompressorProgram, {QStringLiteral("a"), QStringLiteral("-tzip"),
                                                 package + QStringLiteral(".zip"), package + QStringLiteral("/*")});
    if (!m_compressor.waitForStarted()) {
        m_ctx.prompt->hint(QStringLiteral("数据压缩出错！"));
        failCompression(
            QStringLiteral("压缩程序%1无法启动：%2").arg(m_ctx.CompressorProgram, m_compressor.errorString()));
        return;
    }
    m_timerJiami.start();
}

void ExportJob::TimerJiamiTimer()
{
    if (m_ctx.PendingPackage.isEmpty() || m_ctx.CompressorProgram.isEmpty())
        return;
    m_timerJiami.stop();
    if (IsCompressorRunning()) {
        m_timerJiami.start();
        return;
    }

    const QString package = m_ctx.PendingPackage;
    const QString archive = package + QStringLiteral(".zip");
    const QString failure = compressorFailure(archive);
    if (!failure.isEmpty()) {
        failCompression(failure);
        return;
    }

    // On record before encryption: from here on, whatever ends the program, the next start
    // finds the package and finishes it (proven) or removes it (not).
    const QString packagePath = package + QStringLiteral(".he");
    if (!exportrecovery::recordPackage(*m_ctx.store, packagePath, m_contents)) {
        failCompression(QStringLiteral("导出记录无法写入数据库：") + m_ctx.store->lastError());
        return;
    }
    m_tag = TimerJiamiState::Encrypting;
    emit stageStarted(Stage::Encrypting);
    const bool ok = EncryptPackage(*m_ctx.prompt, m_ctx.deployment.PackageKey.toUtf8(), archive, packagePath, package);
    if (!ok) {
        LogToPane(m_ctx, QStringLiteral("导出失败!"));
        m_tag = TimerJiamiState::Encrypted;
        exportrecovery::undoPackage(*m_ctx.store);
        emit finished(false);
        return;
    }
    proveAndClear(packagePath);
}

void ExportJob::proveAndClear(const QString &packagePath)
{
    Store &store = *m_ctx.store;
    emit stageStarted(Stage::Proving);
    PackageProofOptions options;
    options.expected = &m_contents;
    options.threads = QThread::idealThreadCount();
    const PackageReport report = ProvePackage(packagePath, m_ctx.deployment.PackageKey.toUtf8(), options);
    if (!report.ok()) {
        QFile::remove(packagePath);
        m_tag = TimerJiamiState::Encrypted;
        // The operator learns which entry and what was wrong; the persons go with the next export.
        constexpr int shown = 10;
        for (const QString &problem : report.problems.mid(0, shown))
            LogToPane(m_ctx, QStringLiteral("数据包校验未通过：") + problem);
        LogToPane(m_ctx, QStringLiteral("信息导出失败！"));
        exportrecovery::undoPackage(store);
        m_ctx.PendingPackage.clear();
        m_ctx.prompt->message(QStringLiteral("信息导出失败！\n数据包校验未通过：\n") +
                              report.problems.mid(0, shown).join(QLatin1Char('\n')));
        emit finished(false);
        return;
    }
    LogToPane(m_ctx, QStringLiteral("导出完毕!"));
    emit stageStarted(Stage::Clearing);
    // Should this fail, the package stays on record and the next start clears its records.
    if (!exportrecovery::completePackage(store))
        LogToPane(m_ctx, QStringLiteral("更新记录未能清除，将在下次导出前处理：") + store.lastError());
    m_tag = TimerJiamiState::Encrypted;
    LogToPane(m_ctx, QStringLiteral("信息已存为：") + packagePath);
    m_ctx.PendingPackage.clear();
    emit finished(true);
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
    if (m_compressor.exitCode() != 0)
        return QStringLiteral("压缩程序出错退出（退出码 %1）").arg(m_compressor.exitCode());
    if (!QFileInfo(archive).isFile())
        return QStringLiteral("压缩程序已结束，但没有生成压缩文件%1").arg(archive);
    return QString();
}

void ExportJob::failCompression(const QString &reason)
{
    QFile::remove(m_ctx.PendingPackage + QStringLiteral(".zip"));
    DeleteFolderTree(m_ctx.PendingPackage);
    LogToPane(m_ctx, reason);
    LogToPane(m_ctx, QStringLiteral("信息导出失败！"));
    m_ctx.PendingPackage.clear();
    exportrecovery::undoPackage(*m_ctx.store);
    emit finished(false);
}

void ExportJob::showPane()
{
    if (m_ctx.activityLog)
        m_ctx.activityLog->requestPane();
}
