/*
 * Runs an ExportJob against a temporary store and checks what it leaves behind: the encrypted
 * package, the change records, the ZT marks, the lines in the pane and the prompts. init() gives a
 * test its own job, context and four persons, and cleanup() takes them down again. Most tests
 * replace the selection dialog by a callback, start the job through runAndWait() and open the
 * result with unpackPackage(), which undoes the encryption with OpenSSL and the packing with 7za,
 * independently of the job. Failures come from a broken store or from a shell script put in the
 * compressor's place, so the tests need a Unix shell, 7za and OpenSSL's legacy provider.
 */
#include "export/ExportJob.h"

#include "export/ExportRecovery.h"
#include "export/ExportSelectionDialog.h"
#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "store/Store.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/StoreFixture.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <functional>
#include <memory>

namespace {

// unpackPackage() takes the first eight bytes of this text as the DES key; the characters after
// them play no part in the decryption.
const QString PackageKey = QStringLiteral("pk_0123456789abcdef.xy");
// Id3 is a letter and eight digits where the others have eighteen digits, so the tests cover
// identity numbers that are not plain numbers.
const QString Id1 = QStringLiteral("110101198001010011");
const QString Id2 = QStringLiteral("110101198002020022");
const QString Id3 = QStringLiteral("G12345678");
const QString Id4 = QStringLiteral("110101198004040044");

// The expected header of XX8.csv, compared byte for byte. basicLine() also takes its column order
// from here, so a column added or moved changes the expected data lines along with the header.
const QByteArray Header8 =
    "idcard,xm,zym,xb,zp,csrq,jg,csd,mz,hyzk,jkzk,zzmm,cjdprq,zzmmzs,cjgzrq,zwyz,xl,xw,qyxz,qyszzq,qyssbm,qylb,"
    "hjszd,gatqqksm,qyqc,xrxzzw,xrdnzw,xrshzw,zyjszw,zyzg,zcjyyah,jtzz,jtyzbm,dwzz,dwyzbm,bgdh,zzdh,sjhm,E_mail,"
    "qdyjjlqrq,gj,zgzt,whcd,zgxw,gzdwqc,dwxz,dwssbm,dwlsgx,dwsshy,dwszzq,cszygz,jndj,qdzgjndjsj,jnzw,pysj,jnzc,"
    "rxyjrq,rxyjygzdw,rclx,dqlx,jjqylx,rcpyqd,nmjszc,zw,jtcys,zyly,cszy,dxrq1,szxbjdrzw1,dxrq2,szxbjdrzw2,"
    "hwlxggnf,cszylb,szqymc,dqyqsf,betosys,zwjb,dwdjlx,dwlb,gkhy,zhbyxx,zy,jszc,cbsj,ywhwxxhgzjl,znggjxx,"
    "sfcdkjxm,cdgjxkjxm,bz,zyzgzc,xxjn,zcly,lszgzh,qdzgfs,qdzgsj,lszyzh,zyzlb,hwlxggryszgj,zgwhgatqdzyxld,"
    "jyzgwlsshzhdbczyjld,qdgwlszgd";

// One line of XX8: the given fields by header name, every other column null (empty).
QByteArray basicLine(const QMap<QByteArray, QByteArray> &fields)
{
    QByteArrayList out;
    // A name missing from the map gives an empty array, which leaves nothing between the commas,
    // as for a null. A column that holds an empty text must be passed as two quote marks instead.
    // A key that is not in Header8 drops out without notice.
    for (const QByteArray &name : Header8.split(','))
        out << fields.value(name);
    return out.join(',');
}

// Quote marks inside the text are not doubled, so this fits values that contain none.
QByteArray quoted(const QString &text)
{
    return '"' + text.toUtf8() + '"';
}

// Returns an empty array when a step fails. The key must hold at least eight bytes, because
// OpenSSL reads that many through the pointer without knowing the array's length.
QByteArray desEcbDecrypt(const QByteArray &key, const QByteArray &data)
{
    // A library context of its own keeps the providers loaded here out of the process's default
    // context.
    OSSL_LIB_CTX *lib = OSSL_LIB_CTX_new();
    // OpenSSL 3 keeps single DES in the legacy provider. Loading one by hand switches off the
    // automatic loading of the default provider in this context, so that one is loaded by hand as
    // well.
    OSSL_PROVIDER *legacy = OSSL_PROVIDER_load(lib, "legacy");
    OSSL_PROVIDER *deflt = OSSL_PROVIDER_load(lib, "default");
    EVP_CIPHER *cipher = EVP_CIPHER_fetch(lib, "DES-ECB", nullptr);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    // One block more than the input, the room OpenSSL asks for in general when it decrypts.
    QByteArray out(data.size() + 8, '\0');
    int len = 0;
    int tail = 0;
    // The chain stops at the first step that fails. With padding off the output is as long as the
    // input, so 24 bytes in give len 24 and tail 0, and the final step fails if the data is no
    // whole number of blocks. The filling zeros stay in the result for withoutPadding() to cut.
    const bool ok =
        cipher && ctx &&
        EVP_DecryptInit_ex(ctx, cipher, nullptr, reinterpret_cast<const unsigned char *>(key.constData()), nullptr) &&
        EVP_CIPHER_CTX_set_padding(ctx, 0) &&
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &len,
                          reinterpret_cast<const unsigned char *>(data.constData()), int(data.size())) &&
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + len, &tail);
    // The cipher and its context go before the providers they came from, and the library context
    // goes last.
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    OSSL_PROVIDER_unload(legacy);
    OSSL_PROVIDER_unload(deflt);
    OSSL_LIB_CTX_free(lib);
    return ok ? out.left(len + tail) : QByteArray();
}

// The archive without the zero bytes that pad it to the cipher's block size.
QByteArray withoutPadding(const QByteArray &zip)
{
    // Looks for the ZIP end record from the back, since the same four bytes could turn up in
    // packed data further forward. The record has 22 fixed bytes: found at offset 100 and without
    // a comment, it ends the archive at 122, and the six zeros that fill it up to 128 are dropped.
    const qsizetype end = zip.lastIndexOf("PK\x05\x06");
    // No end record, or one that is cut short, means the decrypted bytes are no complete archive;
    // the caller gets an empty array.
    if (end < 0 || end + 22 > zip.size())
        return {};
    // The comment's length is stored low byte first. The casts to uchar keep a byte of 0x80 or
    // more from turning negative before the two are joined.
    const int commentLength = uchar(zip.at(end + 20)) | (uchar(zip.at(end + 21)) << 8);
    return zip.left(end + 22 + commentLength);
}

// Sorted by name so that lists can be compared directly. Hidden entries count too, so a stray dot
// file fails the checks for an empty folder. A folder that does not exist gives an empty list.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Stands in for the operator: unticks the given persons in the real dialog, then presses a button.
void driveSelectionDialog(const QStringList &untick, const QString &button)
{
    // Must be called before the export starts: the modal dialog holds the caller in its own event
    // loop, and from then on only the timer can act on it. The timer has no parent and deletes
    // itself after it has found the dialog.
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, untick, button] {
        auto *dlg = qobject_cast<ExportSelectionDialog *>(QApplication::activeModalWidget());
        // The dialog may not be up yet, or another modal window may be in front; the next tick
        // looks again after 20 ms.
        if (!dlg || !dlg->isVisible())
            return;
        // Stopped before the keys are sent. A further tick while the dialog handles them would
        // press space again and put the ticks back.
        poll->stop();
        poll->deleteLater();
        for (QTableView *grid : dlg->findChildren<QTableView *>()) {
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                // Column 1 shows the identity number, so persons are picked by that and not by
                // row, whichever grid they are in.
                if (!untick.contains(grid->model()->index(row, 1).data().toString()))
                    continue;
                // Space flips the tick in column 0 of the current row. This unticks a person
                // because the dialog offers its candidates ticked.
                grid->setFocus();
                grid->setCurrentIndex(grid->model()->index(row, 0));
                QTest::keyClick(grid, Qt::Key_Space);
            }
        }
        dlg->findChild<QPushButton *>(button)->click();
    });
    poll->start();
}

// Passes every prompt on and notes the job's state at each "提示" box.
class StateProbePrompt final : public Prompt {
public:
    // Keeps a reference to the inner prompt, which must outlive this object. The tag function is
    // stored and called later, so the job it asks need not exist yet.
    StateProbePrompt(Prompt &inner, std::function<ExportJob::TimerJiamiState()> tag)
        : m_inner(inner)
        , m_tag(std::move(tag))
    {
    }
    // One entry for each hint, in the order shown. Message boxes are passed on without leaving a
    // state here.
    QList<ExportJob::TimerJiamiState> tagsAtHint;

    void message(const QString &text) override { m_inner.message(text); }
    bool hint(const QString &text, bool withCancel = false) override
    {
        // Read before the box is passed on, so it is the state the job was in when it asked, not
        // the one it reaches afterwards.
        tagsAtHint << m_tag();
        return m_inner.hint(text, withCancel);
    }
    bool choose(const PromptChoice &choice) override { return m_inner.choose(choice); }
    QString openFile(const QString &c, const QString &f, const QString &d = {}) override
    {
        return m_inner.openFile(c, f, d);
    }
    QString saveFile(const QString &c, const QString &f, const QString &p = {}) override
    {
        return m_inner.saveFile(c, f, p);
    }
    QString chooseFolder(const QString &c, const QString &d = {}) override { return m_inner.chooseFolder(c, d); }

private:
    Prompt &m_inner;
    // Built in init() around m_job, so it may be called only while the job exists.
    std::function<ExportJob::TimerJiamiState()> m_tag;
};

} // namespace

// QtTest runs init() before and cleanup() after each data row, not just once for a test function,
// so rows cannot influence one another through the store or the export folder. A slot ending in
// _data supplies the rows for the test of the same name.
class TestExportJob : public QObject, public StoreFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fullExportThroughTheDialog_data();
    void fullExportThroughTheDialog();
    void incrementalExport();
    void endsBeforeWriting_data();
    void endsBeforeWriting();
    void writingFailures_data();
    void writingFailures();
    void compressorFailures_data();
    void compressorFailures();
    void exportFolderFallback_data();
    void exportFolderFallback();
    void unsafePhotoNameStaysInside();
    void movedInstallationExportsItsPhotos();
    void secondExportIsRefused();
    void saveDuringTheWaitKeepsItsChangeRecord();
    void saveRacingTheExportIsNeverLost_data();
    void saveRacingTheExportIsNeverLost();
    void recordsThatCannotBeClearedWaitForTheNextStart();
    void exportsWithinOneSecondKeepEachPackage();
    void compressorWritesOwnerOnly();
    void leftoversGoBeforeTheExport();

private:
    void addFixture();
    QString script(const QString &name, const QByteArray &body);
    bool runAndWait(ExportKind kind);
    QStringList paneLines() const;
    QMap<QString, QByteArray> unpackPackage(const QString &hePath, QStringList *top = nullptr,
                                            QStringList *pics = nullptr);
    // The default name lists the changes still waiting for an export. With
    // ExportJob::pendingChangeMark() it lists those a package has taken but not yet cleared.
    QList<qint64> changeKeys(const QString &tableName = QStringLiteral("RYXX"));
    int zt(qint64 ryid);

    std::unique_ptr<QPlainTextEdit> m_pane;
    std::unique_ptr<ActivityLog> m_log;
    std::unique_ptr<ExportJob> m_job;
    std::unique_ptr<StateProbePrompt> m_probe;
    // The job reads this through a callback and not as a copy, so a test can still change the
    // scope after init().
    QString m_scope;
    // The path stored as person 1's ZPWJ. It is kept as text, so it goes on naming the old place
    // after the installation has been moved.
    QString m_photo;
};

// Fills m_ctx first and makes the job from it last. Tests may still change m_ctx before run():
// several put in another compressor or export folder that way.
void TestExportJob::init()
{
    // If this fails, init() returns early and QtTest skips the test function for that row.
    QVERIFY(openFixture(StoreKind::Fresh, Folder::Installation));
    m_pane = std::make_unique<QPlainTextEdit>();

    m_ctx.CompressorProgram = QStringLiteral("7za");
    m_ctx.Session = {QStringLiteral("admin"), QStringLiteral("管理员"), QStringLiteral("管理员")};
    m_ctx.deployment.DatabasePassword = QStringLiteral("Test_Key_1234");
    m_ctx.deployment.PackageKey = PackageKey;
    // m_job is looked up when a hint appears, not here; it is created a few lines further down.
    m_probe = std::make_unique<StateProbePrompt>(m_prompt, [this] { return m_job->timerJiamiTag(); });
    m_ctx.prompt = m_probe.get();
    m_log = std::make_unique<ActivityLog>(m_ctx.AppDir);
    // Copies the logged lines into a text widget, where paneLines() reads them back. With the pane
    // as context object the connection ends when the pane is destroyed.
    connect(m_log.get(), &ActivityLog::lineLogged, m_pane.get(),
            [this](const QString &line) { appendToPane(m_pane.get(), line); });
    m_ctx.activityLog = m_log.get();

    // Categories 3 and 7, compared with a person's RCLX: this takes in persons 1 to 3 and leaves
    // out person 4, who has category 5.
    m_scope = QStringLiteral("(3,7)");
    m_job = std::make_unique<ExportJob>(m_ctx, [this] { return m_scope; });
    addFixture();
}

void TestExportJob::cleanup()
{
    // The job goes first, because it reaches the prompt and the log through m_ctx. The store and
    // the temporary folder go last, in closeFixture().
    m_job.reset();
    m_probe.reset();
    m_log.reset();
    m_pane.reset();
    closeFixture();
}

// Three persons in the scope (two in category 3, one in 7) and one outside it; persons 1, 3
// and 4 have change records. Person 1 has a photo, a study row and a log row.
void TestExportJob::addFixture()
{
    QVERIFY(QDir().mkpath(m_ctx.AppDir + QStringLiteral("/Photo")));
    m_photo = m_ctx.AppDir + QStringLiteral("/Photo/") + Id1 + QStringLiteral("_张三_3.jpg");
    // Larger than the 240 by 300 that the package must hold and of the same shape, so a photo
    // copied without scaling would be noticed.
    QImage photo(320, 400, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    QVERIFY(photo.save(m_photo, "JPEG", 90));

    const QString person = QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, ZYM, XB, ZPWJ, CSRQ, JG, RCLX, ZT) "
                                          "values (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
    // QVariant() stores a null and QString() an empty text, and the package tells them apart:
    // person 3's null ZPWJ leaves the column bare, while person 2's empty one comes out as two
    // quote marks.
    QVERIFY(m_store->ExecSql(person, {1, Id1, QStringLiteral("张三"), QVariant(), QStringLiteral("男"), m_photo,
                                      QStringLiteral("1980-01-01"), QStringLiteral("北京 东城"), 3}));
    QVERIFY(m_store->ExecSql(person, {2, Id2, QStringLiteral("李四"), QStringLiteral("  ab\r\ncd  "),
                                      QStringLiteral("女"), QString(), QStringLiteral("1980-02-02"), QVariant(), 3}));
    QVERIFY(m_store->ExecSql(person, {3, Id3, QStringLiteral("王五"), QVariant(), QStringLiteral("男"), QVariant(),
                                      QVariant(), QStringLiteral("上海 浦东"), 7}));
    QVERIFY(m_store->ExecSql(person, {4, Id4, QStringLiteral("赵六"), QVariant(), QStringLiteral("男"), QVariant(),
                                      QVariant(), QVariant(), 5}));

    // Goes to XX16.csv when person 1 is exported.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_xxjl (RYID, IDCARD, RCLX, QSRQ, ZZRQ, YX, XL) "
                                            "values (1, ?, 3, '1998-09-01', '2002-07-01', ?, ?)"),
                             {Id1, QStringLiteral("北京大学"), QStringLiteral("本科")}));
    // The work row decides whether XX6.csv exists: with person 3 unticked the file is missing from
    // the package, and in the incremental export it is there.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_gzjl (RYID, IDCARD, RCLX, QSRQ, SZDWBM, ZW) "
                                            "values (3, ?, 7, '2010-01-01', ?, ?)"),
                             {Id3, QStringLiteral("某公司"), QStringLiteral("经理")}));
    // A work row for the person outside the scope. The incremental test compares the whole of
    // XX6.csv, so this row would show if the scope were applied to persons but not to their work
    // rows.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_gzjl (RYID, IDCARD, RCLX, QSRQ, ZW) "
                                            "values (4, ?, 5, '2011-01-01', ?)"),
                             {Id4, QStringLiteral("厂长")}));
    QVERIFY(
        m_store->ExecSql(QStringLiteral("insert into t_logs (RYID, IDCARD, RCLX, LOGINNAME, UserName, PART, DO, TIME) "
                                        "values (1, ?, 3, 'admin', ?, ?, ?, '2026-03-05 14:30:07')"),
                         {Id1, QStringLiteral("管理员"), QStringLiteral("管理员"), QStringLiteral("录入")}));
    // Person 2 gets no change record and so is a candidate of the full export but not of the
    // incremental one.
    for (qint64 key : {1, 3, 4})
        m_store->MarkChanged(QStringLiteral("RYXX"), key);
}

// Puts an executable shell script into the temporary folder, to stand in for the compressor. The
// job's arguments reach it as "$@", and "$3" is the archive's path. An empty result means that the
// file could not be created.
QString TestExportJob::script(const QString &name, const QByteArray &body)
{
    const QString path = m_dir->path() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n" + body + '\n');
    // Closed before it is run: the text has to be on disk, and Linux refuses to execute a file
    // that is still open for writing.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Returns the success flag of the finished signal. False stands for a failed export, for one that
// had nothing to do, and for no signal within 60 seconds, so tests that expect false also check
// the pane, the prompts or the folder.
bool TestExportJob::runAndWait(ExportKind kind)
{
    // Set up before run(), because the job may end inside that call. wait() looks for a new
    // signal, so it is skipped when one has been recorded already.
    QSignalSpy finished(m_job.get(), &ExportJob::finished);
    m_job->run(kind);
    if (finished.isEmpty() && !finished.wait(60000))
        return false;
    // A job that reported its end twice counts as failed.
    return finished.size() == 1 && finished.at(0).at(0).toBool();
}

QStringList TestExportJob::paneLines() const
{
    QStringList lines;
    // Dropping empty parts makes an empty pane give an empty list instead of a list with one empty
    // string, which the tests for silent endings compare against.
    for (const QString &line : m_pane->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << line.mid(20); // after "YYYY-MM-DD HH:MM:SS "
    return lines;
}

// Decrypts the package, unpacks it with 7za and gives every CSV of DATA by name.
QMap<QString, QByteArray> TestExportJob::unpackPackage(const QString &hePath, QStringList *top, QStringList *pics)
{
    // Gives an empty map if a step fails, so the comparison in the test fails rather than a check
    // in here. top and pics are optional and are filled only once the archive has been unpacked.
    QFile he(hePath);
    if (!he.open(QIODevice::ReadOnly))
        return {};
    const QByteArray cipher = he.readAll();
    // ECB output is a whole number of 8-byte blocks, so another length means a package that was
    // cut short or never encrypted.
    if (cipher.isEmpty() || cipher.size() % 8 != 0)
        return {};
    const QByteArray zip = withoutPadding(desEcbDecrypt(PackageKey.toUtf8().left(8), cipher));
    const QString work = m_dir->path() + QStringLiteral("/unpacked");
    // The folder of an earlier call is emptied first, so files from another package cannot pass
    // for this one's. It is left in place afterwards, and a test can look at the unpacked photo.
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    // Placed beside the folder and not in it, otherwise it would show up in the list of top
    // entries.
    QFile zipFile(work + QStringLiteral(".zip"));
    if (!zipFile.open(QIODevice::WriteOnly))
        return {};
    zipFile.write(zip);
    // Closing writes out what is still buffered before 7za opens the file by its name.
    zipFile.close();
    QProcess unzip;
    // "-y" answers the questions 7za might ask, since nobody is there to do it. The folder has to
    // follow "-o" without a space.
    unzip.start(QStringLiteral("7za"),
                {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-o") + work, zipFile.fileName()});
    // A crash is checked separately from the exit code, which means nothing when the process did
    // not end normally.
    if (!unzip.waitForFinished(60000) || unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0)
        return {};
    QFile::remove(zipFile.fileName());
    if (top)
        *top = entries(work);
    if (pics)
        *pics = entries(work + QStringLiteral("/PIC"));
    QMap<QString, QByteArray> csv;
    for (const QString &name : entries(work + QStringLiteral("/DATA"))) {
        QFile f(work + QStringLiteral("/DATA/") + name);
        if (f.open(QIODevice::ReadOnly))
            csv.insert(name, f.readAll());
    }
    return csv;
}

QList<qint64> TestExportJob::changeKeys(const QString &tableName)
{
    QList<qint64> keys;
    // Ordered by key, so the result can be compared with a fixed list whatever order the records
    // were written in.
    const auto rows =
        m_store->query(QStringLiteral("select KeyV from chgrecord where TableName=? order by KeyV"), {tableName});
    if (rows)
        for (const QVariantList &row : rows->rows)
            keys << row.value(0).toLongLong();
    return keys;
}

// After a selection, 1 marks a person taken into the export and 0 one who was unticked or whose
// selection was cancelled. A failed export leaves the 1 in place.
int TestExportJob::zt(qint64 ryid)
{
    return m_store->SqlScalar(QStringLiteral("select ZT from t_jbqk where RYID=?"), {ryid}).toInt();
}

void TestExportJob::fullExportThroughTheDialog_data()
{
    QTest::addColumn<bool>("withCheck");
    QTest::newRow("plain") << false;
    QTest::newRow("with the package check") << true;
}

// The whole road: candidates, the real dialog (person 3 unticked), thirty files, the photo,
// the real 7za, DES, and only the exported person's change record cleared. A package check
// that finds something adds its line after the last one and changes no byte of the package.
void TestExportJob::fullExportThroughTheDialog()
{
    QFETCH(bool, withCheck);
    const QString checkLine = QStringLiteral("有 1 人的数据有待核对（错误 1，提醒 0）");
    QList<qint64> checkedPersons;
    bool checkedOffTheWindowThread = false;
    if (withCheck) {
        // Runs on the job's worker, as checkedOffTheWindowThread proves. It captures local
        // variables by reference, which holds because runAndWait() returns only after the job has
        // ended.
        m_job->setPackageCheck([&](const QString &dbPath, const QString &key, const QString &scope,
                                   const QList<qint64> &persons) {
            checkedOffTheWindowThread = QThread::currentThread() != qApp->thread();
            // Opens its own read-only store from the path and key it is handed, instead of using
            // m_store, which belongs to the window's thread.
            std::unique_ptr<Store> store = Store::open(dbPath, key, Store::Mode::ReadOnly);
            checkedPersons = persons;
            // The line is returned only if the store opened and the scope is the one set in
            // init(), so finding it in the pane proves both.
            return store && scope == m_scope ? checkLine : QString();
        });
    }
    QSignalSpy found(m_job.get(), &ExportJob::packageCheckFound);
    // Armed before the run, since the dialog is up by the time runAndWait() could return.
    driveSelectionDialog({Id3}, QStringLiteral("RzBitBtn_OK"));
    QSignalSpy compressing(m_job.get(), &ExportJob::compressing);
    QVERIFY(runAndWait(ExportKind::All));
    QCOMPARE(m_job->timerJiamiTag(), ExportJob::TimerJiamiState::Encrypted);
    QVERIFY(!m_job->isBusy());
    QVERIFY(m_job->pendingPackage().isEmpty());

    const QStringList out = entries(m_ctx.ExportDir);
    QCOMPARE(out.size(), 1);
    QVERIFY(out.first().endsWith(QStringLiteral(".he")));
    // Fourteen digits for date and time plus the three characters of ".he".
    QCOMPARE(out.first().size(), 17);
    const QString hePath = m_ctx.ExportDir + out.first();

    QStringList lines = paneLines();
    QVERIFY(lines.contains(QStringLiteral("开始导出...")));
    if (withCheck) {
        // takeLast() removes the check's line, so the comparison of the last two lines below holds
        // for both data rows.
        QCOMPARE(lines.takeLast(), checkLine);
        QVERIFY(checkedOffTheWindowThread);
        // Person 3 was unticked, so the check is given the exported persons and not all
        // candidates.
        QCOMPARE(checkedPersons, QList<qint64>({1, 2}));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).at(0).value<QList<qint64>>(), QList<qint64>({1, 2}));
    } else {
        QCOMPARE(found.size(), 0);
    }
    QCOMPARE(lines.mid(lines.size() - 2),
             QStringList({QStringLiteral("导出完毕!"), QStringLiteral("信息已存为：") + hePath}));
    // After the files, the compressor, the encryption and the proof each say that they begin.
    qsizetype at = lines.indexOf(QStringLiteral("开始导出..."));
    for (const QString &step : {QStringLiteral("正在压缩…（文件共 "), QStringLiteral("压缩完毕，正在加密数据包…"),
                                QStringLiteral("正在校验数据包…"), QStringLiteral("导出完毕!")}) {
        // Each search begins after the line found before it, so the steps must appear in this
        // order. Other lines may stand between them.
        const auto next = std::find_if(lines.cbegin() + at + 1, lines.cend(),
                                       [&step](const QString &line) { return line.startsWith(step); });
        QVERIFY2(next != lines.cend(), qPrintable(step));
        at = next - lines.cbegin();
    }
    // The archive's growth is measured against the files it packs.
    QVERIFY(!compressing.isEmpty());
    // A report carries the archive's size so far and the total size of the files. The total must
    // be the same in each report, or the displayed share would jump.
    const qint64 filesBytes = compressing.first().at(1).toLongLong();
    QVERIFY(filesBytes > 0);
    QCOMPARE(compressing.first().at(0).toLongLong(), 0);
    for (const QList<QVariant> &report : std::as_const(compressing))
        QCOMPARE(report.at(1).toLongLong(), filesBytes);

    QStringList top;
    QStringList pics;
    const QMap<QString, QByteArray> csv = unpackPackage(hePath, &top, &pics);
    QCOMPARE(top, QStringList({QStringLiteral("DATA"), QStringLiteral("OTHER"), QStringLiteral("PIC")}));
    // In the package a photo is named by category and identity number; the name of the stored file
    // is not carried over.
    QCOMPARE(pics, QStringList({QStringLiteral("3_") + Id1 + QStringLiteral(".jpg")}));
    QCOMPARE(QImage(m_dir->path() + QStringLiteral("/unpacked/PIC/") + pics.first()).size(), QSize(240, 300));
    // A table without rows for the exported persons has no file here. XX6 is missing because the
    // one work row in the scope belongs to person 3.
    QCOMPARE(csv.keys(),
             QStringList({QStringLiteral("XX16.csv"), QStringLiteral("XX24.csv"), QStringLiteral("XX8.csv")}));

    // zp carries the stored path unchanged although the photo itself lies in PIC under another
    // name. betosys is the category, written as a number without quotes.
    const QByteArray line1 = basicLine({{"idcard", quoted(Id1)},
                                        {"xm", quoted(QStringLiteral("张三"))},
                                        {"xb", quoted(QStringLiteral("男"))},
                                        {"zp", quoted(m_photo)},
                                        {"csrq", "\"1980-01-01\""},
                                        {"jg", quoted(QStringLiteral("北京 东城"))},
                                        {"betosys", "3"}});
    // The stored zym has two blanks at both ends and a line break inside. The blanks are trimmed
    // and the line feed is dropped, while the carriage return stays.
    const QByteArray line2 = basicLine({{"idcard", quoted(Id2)},
                                        {"xm", quoted(QStringLiteral("李四"))},
                                        {"zym", "\"ab\rcd\""},
                                        {"xb", quoted(QStringLiteral("女"))},
                                        {"zp", "\"\""},
                                        {"csrq", "\"1980-02-02\""},
                                        {"betosys", "3"}});
    // Lines are separated by CR LF and the last one has none after it, so the number of line ends
    // equals the number of persons. Other tests count persons that way.
    QCOMPARE(csv.value(QStringLiteral("XX8.csv")), Header8 + "\r\n" + line1 + "\r\n" + line2);
    QCOMPARE(csv.value(QStringLiteral("XX16.csv")), QByteArray("idcard,qsrq,zzrq,yx,zylb,xl,xw,by,betosys\r\n") +
                                                        quoted(Id1) + ",\"1998-09-01\",\"2002-07-01\"," +
                                                        quoted(QStringLiteral("北京大学")) + ",," +
                                                        quoted(QStringLiteral("本科")) + ",,,3");
    // The log row was stored without a uid, and the file has 0 there instead of an empty column.
    QCOMPARE(csv.value(QStringLiteral("XX24.csv")),
             QByteArray("idcard,betosys,loginname,name,part,uid,time,do\r\n") + quoted(Id1) + ",3,\"admin\"," +
                 quoted(QStringLiteral("管理员")) + ',' + quoted(QStringLiteral("管理员")) +
                 ",0,\"2026-03-05 14:30:07\"," + quoted(QStringLiteral("录入")));

    // Person 3 was unticked, person 4 lies outside the scope: both keep their records.
    QCOMPARE(changeKeys(), QList<qint64>({3, 4}));
    // No record may stay under the package's mark once the export is done, or the next start would
    // take it for unfinished.
    QCOMPARE(changeKeys(ExportJob::pendingChangeMark()), QList<qint64>());
    QCOMPARE(zt(1), 1);
    QCOMPARE(zt(3), 0);
}

// Checks that an incremental export offers changed persons within the scope, and that exporting
// them uses up their change records.
void TestExportJob::incrementalExport()
{
    QStringList offered;
    // Loads the dialog with the filter the job passes in, but never shows it: the candidates are
    // read from column 1 of its grids. Returning true without touching the list of unticked
    // persons exports everybody offered.
    m_job->setSelectionStep([&](const QString &filter, QList<qint64> *, QString *) {
        ExportSelectionDialog dlg(m_ctx);
        dlg.LoadCandidates(filter);
        for (QTableView *grid : dlg.findChildren<QTableView *>())
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                offered << grid->model()->index(row, 1).data().toString();
        return true;
    });
    QVERIFY(runAndWait(ExportKind::Changed));
    // Person 2 lies in the scope but has no change record, and person 4 has one but lies outside.
    QCOMPARE(offered, QStringList({Id1, Id3}));

    const QStringList out = entries(m_ctx.ExportDir);
    QCOMPARE(out.size(), 1);
    const QMap<QString, QByteArray> csv = unpackPackage(m_ctx.ExportDir + out.first());
    QCOMPARE(csv.keys(), QStringList({QStringLiteral("XX16.csv"), QStringLiteral("XX24.csv"), QStringLiteral("XX6.csv"),
                                      QStringLiteral("XX8.csv")}));
    QCOMPARE(csv.value(QStringLiteral("XX6.csv")),
             QByteArray("idcard,qsrq,zzrq,szdw,szbm,gzgw,zw,zyzzfg,betosys\r\n") + quoted(Id3) + ",\"2010-01-01\",," +
                 quoted(QStringLiteral("某公司")) + ",,," + quoted(QStringLiteral("经理")) + ",,7");
    const QByteArray line3 = basicLine({{"idcard", quoted(Id3)},
                                        {"xm", quoted(QStringLiteral("王五"))},
                                        {"xb", quoted(QStringLiteral("男"))},
                                        {"jg", quoted(QStringLiteral("上海 浦东"))},
                                        {"betosys", "7"}});
    QVERIFY(csv.value(QStringLiteral("XX8.csv")).endsWith("\r\n" + line3));
    // The header and two persons give two line ends, so person 2 has not slipped in.
    QCOMPARE(csv.value(QStringLiteral("XX8.csv")).count("\r\n"), 2);
    QCOMPARE(changeKeys(), QList<qint64>({4}));

    // Nothing changed since: the next incremental export has nobody to offer.
    m_pane->clear();
    // The one record left is person 4's, outside the scope, so the job ends before it makes a
    // package and the earlier one stays alone in the folder.
    QVERIFY(!runAndWait(ExportKind::Changed));
    QCOMPARE(paneLines(), QStringList({QStringLiteral("没有更新数据导出!")}));
    QCOMPARE(entries(m_ctx.ExportDir).size(), 1);
}

void TestExportJob::endsBeforeWriting_data()
{
    QTest::addColumn<ExportKind>("kind");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<bool>("blankPath");
    // "error" is a further value: the selection step hands back an error text instead of a choice.
    QTest::addColumn<QString>("selection"); // "none": not reached, "cancel", "untickAll"
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("hint");

    // The blank is in the folder's name, "my out", and the folder exists, so it is the name and
    // not a missing folder that ends the export.
    QTest::newRow("blank in the export path")
        << ExportKind::All << QStringLiteral("(3,7)") << true << QStringLiteral("none") << QString()
        << QStringLiteral("您所指定的导出目录可能会使程序不能正确运行，请在参数设置中重新指定导出目录！");
    QTest::newRow("changes only outside the scope")
        << ExportKind::Changed << QStringLiteral("(11)") << false << QStringLiteral("none")
        << QStringLiteral("没有更新数据导出!") << QString();
    QTest::newRow("no person in the scope") << ExportKind::All << QStringLiteral("(9999)") << false
                                            << QStringLiteral("none") << QStringLiteral("没有数据导出!") << QString();
    // Put into a query as it stands, this text would match everybody. The expected result is that
    // it matches nobody.
    QTest::newRow("malformed scope selects nobody")
        << ExportKind::All << QStringLiteral("(3) or 1=1") << false << QStringLiteral("none")
        << QStringLiteral("没有数据导出!") << QString();
    // Leaving the dialog is the operator's own choice, so neither the pane nor a box says
    // anything.
    QTest::newRow("cancelled") << ExportKind::All << QStringLiteral("(3,7)") << false << QStringLiteral("cancel")
                               << QString() << QString();
    QTest::newRow("nothing left ticked") << ExportKind::Changed << QStringLiteral("(3,7)") << false
                                         << QStringLiteral("untickAll") << QStringLiteral("没有数据导出!") << QString();
    QTest::newRow("dialog cannot load") << ExportKind::All << QStringLiteral("(3,7)") << false
                                        << QStringLiteral("error") << QString() << QStringLiteral("no such column: X");
}

// Persons 2 and 3 are given ZT 1 beforehand, because only a mark that is already set can show
// whether an early end cleared it or left it alone.
void TestExportJob::endsBeforeWriting()
{
    QFETCH(ExportKind, kind);
    QFETCH(QString, scope);
    QFETCH(bool, blankPath);
    QFETCH(QString, selection);
    QFETCH(QString, pane);
    QFETCH(QString, hint);

    m_scope = scope;
    if (blankPath) {
        m_ctx.ExportDir = m_dir->path() + QStringLiteral("/my out/");
        QVERIFY(QDir().mkpath(m_ctx.ExportDir));
    }
    bool reached = false;
    // Marks left by an earlier export: a cancel unmarks every candidate.
    QVERIFY(m_store->ExecSql(QStringLiteral("update t_jbqk set ZT=1 where RYID in (2, 3)")));
    m_job->setSelectionStep([&](const QString &, QList<qint64> *unticked, QString *error) {
        reached = true;
        // The operator unticks person 1 before cancelling, or everybody before confirming.
        *unticked = {1};
        if (selection == QLatin1String("untickAll"))
            *unticked = {1, 2, 3};
        if (selection == QLatin1String("error"))
            *error = QStringLiteral("no such column: X");
        // True stands for a confirmed dialog, so "untickAll" confirms with nobody left, while
        // "cancel" and "error" return false and differ only in the error text.
        return selection == QLatin1String("untickAll");
    });

    QVERIFY(!runAndWait(kind));
    QCOMPARE(reached, selection != QLatin1String("none"));
    QCOMPARE(paneLines(), pane.isEmpty() ? QStringList() : QStringList({pane}));
    QCOMPARE(m_prompt.texts(), hint.isEmpty() ? QStringList() : QStringList({hint}));
    QCOMPARE(entries(m_ctx.ExportDir), QStringList());
    QCOMPARE(changeKeys(), QList<qint64>({1, 3, 4}));
    // Ends before the selection leave the marks alone; every candidate of a selection that
    // was left or emptied ends unmarked (person 2 has no change record to be one of them
    // in the incremental export).
    const bool reachedSelection = selection != QLatin1String("none");
    QCOMPARE(zt(1), 0);
    // With the full export cancelled, persons 1 to 3 were candidates and all end at 0. With
    // everybody unticked in the incremental export only 1 and 3 were, so person 2 keeps the 1 set
    // above.
    QCOMPARE(zt(2), reachedSelection && kind == ExportKind::All ? 0 : 1);
    QCOMPARE(zt(3), reachedSelection ? 0 : 1);
    QCOMPARE(zt(4), 0);
    QVERIFY(!m_job->isBusy());
    QCOMPARE(m_job->timerJiamiTag(), ExportJob::TimerJiamiState::NoPackage);
}

void TestExportJob::writingFailures_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QString>("message");

    QTest::newRow("statement cannot run") << QStringLiteral("table") << QStringLiteral("t_zyzg");
    // The expected part is empty and matches whatever text is shown; the test then requires just
    // that the box says something.
    QTest::newRow("photo is no JPEG") << QStringLiteral("photo") << QString();
    QTest::newRow("change records cannot be taken") << QStringLiteral("records") << QStringLiteral("refused");
    QTest::newRow("package folder cannot be made") << QStringLiteral("folder") << QStringLiteral("无法创建文件夹");
}

// The operator sees the error; the compressor never starts; marks and change records stay,
// and nothing of the half-written package is left.
void TestExportJob::writingFailures()
{
    QFETCH(QString, breakage);
    QFETCH(QString, message);

    if (breakage == QLatin1String("table")) {
        // Without this table one of the export's statements cannot run, after the selection has
        // already been confirmed.
        QVERIFY(m_store->ExecSql(QStringLiteral("drop table t_zyzg")));
    } else if (breakage == QLatin1String("folder")) {
        // The export folder is gone and a file holds the default folder's name: the package's
        // folder would have to go beneath that file.
        m_ctx.ExportDir = m_dir->path() + QStringLiteral("/missing/");
        QFile inTheWay(m_ctx.AppDir + QStringLiteral("/数据导出文件夹"));
        // The file must survive the failed export, so its content is compared again at the end.
        QVERIFY(inTheWay.open(QIODevice::WriteOnly) && inTheWay.write("kept") == 4);
        inTheWay.close();
        // The expected message names the default folder, not the missing one, because that is the
        // folder the job falls back to.
        message += m_ctx.AppDir + QStringLiteral("/数据导出文件夹/");
    } else if (breakage == QLatin1String("records")) {
        // Person 3's record refuses the package's mark.
        QVERIFY(m_store->ExecSql(QStringLiteral("create trigger refuse before update of TableName on chgrecord "
                                                "when old.KeyV=3 begin select raise(abort, 'refused'); end")));
    } else {
        QFile photo(m_photo);
        QVERIFY(photo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        photo.write("not a picture");
    }
    // Stands for an operator who confirms without unticking anybody. Later tests use the same step
    // when the selection itself is not their subject.
    m_job->setSelectionStep([](const QString &, QList<qint64> *, QString *) { return true; });
    QVERIFY(!runAndWait(ExportKind::Changed));

    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown.first().kind, QStringLiteral("message"));
    QVERIFY(!m_prompt.shown.first().text.isEmpty());
    QVERIFY(m_prompt.shown.first().text.contains(message));
    QVERIFY(m_job->pendingPackage().isEmpty());
    QVERIFY(!m_job->isBusy());
    QCOMPARE(entries(m_ctx.ExportDir), QStringList());
    QCOMPARE(paneLines().last(), QStringLiteral("信息导出失败！"));
    QCOMPARE(changeKeys(), QList<qint64>({1, 3, 4}));
    // The trigger refuses person 3's record only, yet person 1's must be back under its old name
    // too: the package takes the records together or not at all.
    QCOMPARE(changeKeys(ExportJob::pendingChangeMark()), QList<qint64>());
    QCOMPARE(zt(1), 1);
    if (breakage == QLatin1String("folder")) {
        QFile inTheWay(m_ctx.AppDir + QStringLiteral("/数据导出文件夹"));
        QVERIFY(inTheWay.open(QIODevice::ReadOnly));
        QCOMPARE(inTheWay.readAll(), QByteArray("kept"));
    }
}

void TestExportJob::compressorFailures_data()
{
    using State = ExportJob::TimerJiamiState;
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("reason");  // part of the pane line that says why
    QTest::addColumn<QString>("pane");    // the last pane line
    QTest::addColumn<QString>("message"); // the start of the message box, if one
    QTest::addColumn<State>("tag");       // afterwards; the encryption's own box comes while Encrypting
    QTest::addColumn<QStringList>("left");

    // The texts common to many rows. "unproven" begins the box for an archive that was made but
    // did not pass the check of the finished package.
    const QString failed = QStringLiteral("信息导出失败！");
    const QString unproven = QStringLiteral("信息导出失败！\n数据包校验未通过：\n");
    QTest::newRow("missing") << QStringLiteral("/nonexistent/7za") << QStringLiteral("数据压缩出错！")
                             << QStringLiteral("压缩程序/nonexistent/7za无法启动") << failed << QString()
                             << State::NoPackage << QStringList();
    // A failed compressor is told in a box too, in the pane's words: a clerk may have looked away.
    const QString failedBox = failed + QLatin1Char('\n');
    // /bin/false ends with code 1 and produces nothing.
    QTest::newRow("non-zero exit") << QStringLiteral("/bin/false") << QString()
                                   << QStringLiteral("压缩程序出错退出（退出码 1）") << failed << failedBox
                                   << State::NoPackage << QStringList();
    // The archive is complete here, but the exit code alone makes the export fail.
    QTest::newRow("status 1 with an archive")
        << QStringLiteral("script:7za \"$@\" >/dev/null; exit 1") << QString()
        << QStringLiteral("压缩程序出错退出（退出码 1）") << failed << failedBox << State::NoPackage << QStringList();
    // What the compressor says on its error output is the reason given.
    QTest::newRow("error output") << QStringLiteral("script:echo 'errno=5 : Input/output error' >&2; exit 2")
                                  << QString() << QStringLiteral("errno=5 : Input/output error") << failed
                                  << failedBox + QStringLiteral("压缩程序出错退出（退出码 2）：") << State::NoPackage
                                  << QStringList();
    // The script kills its own shell after 7za has finished, so an archive exists although the
    // process ended by a signal.
    QTest::newRow("crashes") << QStringLiteral("script:7za \"$@\" >/dev/null; kill -9 $$") << QString()
                             << QStringLiteral("压缩程序异常终止（信号 9）") << failed << failedBox << State::NoPackage
                             << QStringList();
    QTest::newRow("exit 0 without an archive")
        << QStringLiteral("script:exit 0") << QString() << QStringLiteral("压缩程序已结束，但没有生成压缩文件") << failed
        << failedBox << State::NoPackage << QStringList();
    // The compressor says it succeeded; only the proof of the package finds out.
    QTest::newRow("garbage with exit 0") << QStringLiteral("script:head -c 5000 /dev/urandom > \"$3\"") << QString()
                                         << QStringLiteral("数据包校验未通过：压缩程序生成的文件不是 ZIP 归档") << failed
                                         << unproven << State::Encrypted << QStringList();
    // The last 40 bytes are cut off: the 22 of the ZIP end record and 18 of the directory before
    // it.
    QTest::newRow("truncated archive") << QStringLiteral("script:7za \"$@\" >/dev/null && truncate -s -40 \"$3\"")
                                       << QString() << QStringLiteral("数据包校验未通过：") << failed << unproven
                                       << State::Encrypted << QStringList();
    // 7za removes one entry again, which leaves a valid archive. Only a comparison with the list
    // of written files can notice that.
    QTest::newRow("archive missing one file")
        << QStringLiteral("script:7za \"$@\" >/dev/null && 7za d \"$3\" DATA/XX16.csv >/dev/null") << QString()
        << QStringLiteral("数据包校验未通过：DATA/XX16.csv：缺少条目") << failed << unproven << State::Encrypted
        << QStringList();
    // The opposite case, a valid archive holding a file the job did not write. The script ends
    // with the code of rm, so the compressor seems to have succeeded.
    QTest::newRow("archive with an extra file")
        << QStringLiteral("script:7za \"$@\" >/dev/null && d=$(mktemp -d) && echo x > $d/extra.txt && "
                          "7za a \"$3\" $d/extra.txt >/dev/null; rm -r $d")
        << QString() << QStringLiteral("数据包校验未通过：extra.txt：多余的条目") << failed << unproven
        << State::Encrypted << QStringList();
    // The package cannot be written: a folder is in its way.
    QTest::newRow("encryption fails") << QStringLiteral(
                                             "script:7za \"$@\" >/dev/null || exit 2; mkdir \"${3%.zip}.he\"")
                                      << QStringLiteral("数据加密过程出现错误，请重新操作！") << QString()
                                      << QStringLiteral("导出失败!") << QString() << State::Encrypted
                                      << QStringList({QStringLiteral(".he")});
}

// Every failure after the writing keeps the change records and the marks, says why, and
// takes the folder, any archive and any unproven package away.
void TestExportJob::compressorFailures()
{
    QFETCH(QString, program);
    QFETCH(QString, hint);
    QFETCH(QString, reason);
    QFETCH(QString, pane);
    QFETCH(QString, message);
    QFETCH(ExportJob::TimerJiamiState, tag);
    QFETCH(QStringList, left);

    // The part after the seven characters of "script:" becomes the body of a shell script. Rows
    // without that prefix name a program directly.
    if (program.startsWith(QLatin1String("script:")))
        program = script(QStringLiteral("compressor.sh"), program.mid(7).toUtf8());
    m_ctx.CompressorProgram = program;
    m_job->setSelectionStep([](const QString &, QList<qint64> *, QString *) { return true; });

    QVERIFY(!runAndWait(ExportKind::Changed));
    QStringList shown;
    if (!hint.isEmpty())
        shown << hint;
    QCOMPARE(m_prompt.texts().size(), shown.size() + (message.isEmpty() ? 0 : 1));
    // The box repeats the pane's reason without its lead, so the part up to the first full-width
    // colon is cut off. If there is none, indexOf gives -1 and mid(0) keeps the whole reason.
    if (!message.isEmpty())
        QVERIFY2(m_prompt.lastText().startsWith(message + reason.mid(reason.indexOf(QStringLiteral("：")) + 1)),
                 qPrintable(m_prompt.lastText()));
    else if (!hint.isEmpty())
        // The hint leads its box; the system's reason may follow it.
        QVERIFY2(m_prompt.texts().first().startsWith(hint), qPrintable(m_prompt.texts().first()));
    const QStringList lines = paneLines();
    QCOMPARE(lines.last(), pane);
    // The reason comes directly before the last line of the pane.
    if (!reason.isEmpty())
        QVERIFY2(lines.at(lines.size() - 2).contains(reason), qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(m_job->timerJiamiTag(), tag);
    using State = ExportJob::TimerJiamiState;
    // A row with a hint ends in one of two states. If the compressor did not start, the box comes
    // with NoPackage. If the encryption failed, it comes while still Encrypting, and the state
    // becomes Encrypted only afterwards.
    QCOMPARE(m_probe->tagsAtHint, hint.isEmpty()
                                      ? QList<State>()
                                      : QList<State>({tag == State::Encrypted ? State::Encrypting : State::NoPackage}));
    QVERIFY(!m_job->isBusy());
    // Whatever stage it ended in, no package is left pending.
    QVERIFY(m_job->pendingPackage().isEmpty());
    QStringList suffixes;
    // Skips the fourteen digits of the time, which differ from run to run, and leaves the suffix.
    for (const QString &name : entries(m_ctx.ExportDir))
        suffixes << name.mid(14);
    QCOMPARE(suffixes, left);
    QCOMPARE(changeKeys(), QList<qint64>({1, 3, 4}));
    QCOMPARE(changeKeys(ExportJob::pendingChangeMark()), QList<qint64>());
    QCOMPARE(zt(1), 1);
    QCOMPARE(zt(3), 1);

    // A later export with a working compressor goes through.
    m_ctx.CompressorProgram = QStringLiteral("7za");
    // The change records and marks kept above must be enough for a new try. In the encryption row
    // the folder in the way still stands, so the new package needs another name.
    QVERIFY(runAndWait(ExportKind::Changed));
    QCOMPARE(changeKeys(), QList<qint64>({4}));
}

void TestExportJob::exportFolderFallback_data()
{
    QTest::addColumn<bool>("defaultExists");
    QTest::addColumn<QString>("setting");  // relative to the temp folder; empty: no config row
    QTest::addColumn<QString>("expected"); // "default" or relative to the temp folder

    QTest::newRow("default created and stored") << false << QString() << QStringLiteral("default");
    QTest::newRow("setting without its slash") << true << QStringLiteral("other") << QStringLiteral("other/");
    QTest::newRow("setting names a missing folder") << true << QStringLiteral("gone") << QStringLiteral("default");
}

// The configured export folder is missing in each row, so the job has to choose another: the one
// stored in the config table if it exists, otherwise the default beneath AppDir, which it creates
// if needed.
void TestExportJob::exportFolderFallback()
{
    QFETCH(bool, defaultExists);
    QFETCH(QString, setting);
    QFETCH(QString, expected);

    const QString defaultDir = m_ctx.AppDir + QStringLiteral("/数据导出文件夹/");
    if (defaultExists)
        QVERIFY(QDir().mkpath(defaultDir));
    QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/other")));
    // Inserted after the job was created, so the setting must be read when the export runs.
    if (!setting.isEmpty())
        QVERIFY(m_store->ExecSql(QStringLiteral("insert into config (ConfigName, ConfigValue) values ('导出目录', ?)"),
                                 {m_dir->path() + QLatin1Char('/') + setting}));
    m_ctx.ExportDir = m_dir->path() + QStringLiteral("/missing/");
    m_job->setSelectionStep([](const QString &, QList<qint64> *, QString *) { return true; });

    QVERIFY(runAndWait(ExportKind::All));
    const QString dir = expected == QLatin1String("default") ? defaultDir : m_dir->path() + QLatin1Char('/') + expected;
    // The job writes its choice back to the context with a closing slash. Package names are
    // appended directly to this text, so "other" has to become "other/".
    QCOMPARE(m_ctx.ExportDir, dir);
    QCOMPARE(entries(dir).size(), 1);
    if (!defaultExists)
        QCOMPARE(m_store->SqlScalar(QStringLiteral("select ConfigValue from config where ConfigName='导出目录'")),
                 defaultDir);
}

// The whole installation moved elsewhere: ZPWJ still names the old folder, the photo is found
// in this installation's Photo folder and goes into the package; the stored value goes out as it is.
void TestExportJob::movedInstallationExportsItsPhotos()
{
    const QString moved = m_dir->path() + QStringLiteral("/moved");
    // The pointer is cleared and the store closed before the folder is renamed, since the database
    // file lies inside it. The store is then opened again from the new place.
    m_ctx.store = nullptr;
    m_store.reset();
    QVERIFY(QDir().rename(m_ctx.AppDir, moved));
    m_ctx.AppDir = moved;
    m_store = Store::open(moved + QStringLiteral("/LocalRes.dll"), QStringLiteral("Test_Key_1234"));
    QVERIFY(m_store);
    m_ctx.store = m_store.get();
    // Makes sure the stored path leads nowhere, so the photo in the package can only come from the
    // moved folder.
    QVERIFY(!QFileInfo::exists(m_photo));

    driveSelectionDialog({}, QStringLiteral("RzBitBtn_OK"));
    QVERIFY(runAndWait(ExportKind::All));
    const QStringList out = entries(m_ctx.ExportDir);
    QCOMPARE(out.size(), 1);
    QStringList pics;
    const QMap<QString, QByteArray> csv = unpackPackage(m_ctx.ExportDir + out.first(), nullptr, &pics);
    QCOMPARE(pics, QStringList({QStringLiteral("3_") + Id1 + QStringLiteral(".jpg")}));
    QVERIFY(csv.value(QStringLiteral("XX8.csv")).contains(quoted(m_photo)));
}

// A stored identity number must not steer the photo out of PIC; the package still goes out.
void TestExportJob::unsafePhotoNameStaysInside()
{
    // The identity number becomes part of the photo's name in PIC, and this one contains steps to
    // parent folders. The photo file itself exists, so the number alone is what keeps it out.
    QVERIFY(m_store->ExecSql(
        QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, ZPWJ, RCLX, ZT) values (5, ?, ?, ?, 3, 0)"),
        {QStringLiteral("../../escaped"), QStringLiteral("钱七"), m_photo}));
    m_job->setSelectionStep([](const QString &, QList<qint64> *, QString *) { return true; });
    QVERIFY(runAndWait(ExportKind::All));

    QStringList pics;
    const QStringList out = entries(m_ctx.ExportDir);
    QCOMPARE(out.size(), 1);
    QVERIFY(!unpackPackage(m_ctx.ExportDir + out.first(), nullptr, &pics).isEmpty());
    QCOMPARE(pics, QStringList({QStringLiteral("3_") + Id1 + QStringLiteral(".jpg")}));
    QVERIFY(!QFileInfo::exists(m_dir->path() + QStringLiteral("/escaped.jpg")));
    QVERIFY(!QFileInfo::exists(m_ctx.AppDir + QStringLiteral("/escaped.jpg")));
    // The photo is left out, but not silently: a line in the pane has to name it.
    bool reported = false;
    for (const QString &line : paneLines())
        reported = reported || line.contains(QStringLiteral("escaped"));
    QVERIFY(reported);
}

void TestExportJob::secondExportIsRefused()
{
    // The pause keeps the package waiting long enough for a second click. exec puts 7za in the
    // shell's place, so the job sees its exit code.
    m_ctx.CompressorProgram = script(QStringLiteral("slow.sh"), "sleep 1; exec 7za \"$@\"");
    m_job->setSelectionStep([](const QString &, QList<qint64> *, QString *) { return true; });
    // Clicked while the files are being written ...
    bool clickedWhileWriting = false;
    // progress comes several times, and the flag lets the first one alone start the second export;
    // otherwise the refusals counted below would not be two.
    connect(m_job.get(), &ExportJob::progress, this, [&] {
        if (!clickedWhileWriting) {
            clickedWhileWriting = true;
            m_job->run(ExportKind::All);
        }
    });
    QSignalSpy finished(m_job.get(), &ExportJob::finished);
    m_job->run(ExportKind::All);
    // The files are written off the window's thread: run() is back before they are done.
    QVERIFY(m_job->pendingPackage().isEmpty());
    QVERIFY(m_job->isBusy());
    // The name appears once the files are written and the compressor has its turn. Until then the
    // macro keeps the event loop running, which the job needs to go on.
    QTRY_VERIFY_WITH_TIMEOUT(!m_job->pendingPackage().isEmpty(), 60000);
    QVERIFY(clickedWhileWriting);
    QVERIFY(m_job->isBusy());
    const QString pending = m_job->pendingPackage();

    // ... and while the package waits for its archive.
    m_job->run(ExportKind::Changed);
    QCOMPARE(m_job->pendingPackage(), pending);
    QCOMPARE(paneLines().count(QStringLiteral("上一次导出尚未完成，请稍候再试！")), 2);

    QVERIFY(finished.wait(60000));
    // The refused calls must not report an end of their own, or a listener would take the running
    // export for finished.
    QCOMPARE(finished.size(), 1);
    QVERIFY(finished.at(0).at(0).toBool());
    // The pending name is the package's path without a suffix, and the finished package adds ".he"
    // to it.
    QCOMPARE(entries(m_ctx.ExportDir), QStringList({QFileInfo(pending).fileName() + QStringLiteral(".he")}));
}

// The operator saves persons while the package waits for the compressor: those changes
// must reach the next incremental export.
void TestExportJob::saveDuringTheWaitKeepsItsChangeRecord()
{
    m_ctx.CompressorProgram = script(QStringLiteral("slow.sh"), "sleep 1; exec 7za \"$@\"");
    m_job->setSelectionStep([](const QString &, QList<qint64> *, QString *) { return true; });
    QSignalSpy finished(m_job.get(), &ExportJob::finished);
    m_job->run(ExportKind::All);
    QTRY_VERIFY_WITH_TIMEOUT(!m_job->pendingPackage().isEmpty(), 60000);
    QVERIFY(m_job->isBusy());

    // Person 3 (category 7, whose save leaves ZT alone) had a change record already;
    // person 2 (category 3, whose save clears ZT) had none.
    QVERIFY(m_store->ExecSql(QStringLiteral("update t_jbqk set XM=? where RYID=3"), {QStringLiteral("王五改")}));
    // The record person 3 had before carries the package's mark by now, so this adds a new one
    // beside it. Clearing the marked records at the end must not touch the new one.
    m_store->MarkChanged(QStringLiteral("RYXX"), 3);
    QVERIFY(m_store->ExecSql(QStringLiteral("update t_jbqk set XM=?, ZT=0 where RYID=2"), {QStringLiteral("李四改")}));
    m_store->MarkChanged(QStringLiteral("RYXX"), 2);

    QVERIFY(finished.wait(60000));
    QVERIFY(finished.at(0).at(0).toBool());
    // Person 1's record went with the package and person 4's was never part of it; 2 and 3 are the
    // saves made during the wait.
    QCOMPARE(changeKeys(), QList<qint64>({2, 3, 4}));

    // Removes the first package, so the one found after the next export is surely the new one.
    for (const QString &name : entries(m_ctx.ExportDir))
        QVERIFY(QFile::remove(m_ctx.ExportDir + name));
    m_ctx.CompressorProgram = QStringLiteral("7za");
    QVERIFY(runAndWait(ExportKind::Changed));
    const QStringList out = entries(m_ctx.ExportDir);
    QCOMPARE(out.size(), 1);
    const QByteArray basic = unpackPackage(m_ctx.ExportDir + out.first()).value(QStringLiteral("XX8.csv"));
    QVERIFY(basic.contains(quoted(QStringLiteral("李四改"))));
    QVERIFY(basic.contains(quoted(QStringLiteral("王五改"))));
    QCOMPARE(basic.count("\r\n"), 2);
    QCOMPARE(changeKeys(), QList<qint64>({4}));
}

void TestExportJob::saveRacingTheExportIsNeverLost_data()
{
    QTest::addColumn<int>("delayMs"); // after run() returns; -1: once the first file is written
    // The delays spread the save over different moments of the worker's run. Which side of the
    // taking of the records it falls on depends on the machine, so the test accepts both outcomes.
    for (int delay : {0, 5, 20, 60})
        QTest::newRow(qPrintable(QStringLiteral("%1 ms").arg(delay))) << delay;
    QTest::newRow("after the first file") << -1;
}

// The package takes the change records on the worker while the window goes on: a save at any
// moment either reaches the package before its record goes with it, or keeps a record of its own.
void TestExportJob::saveRacingTheExportIsNeverLost()
{
    QFETCH(int, delayMs);
    // 5000 persons keep the worker busy long enough for the save to fall into its run. With
    // persons 1 to 3 they give 5003 line ends in XX8.csv.
    constexpr qint64 first = 100;
    constexpr qint64 last = 5099;
    {
        // One transaction for all the inserts, since committing 10000 statements singly would be
        // slow.
        Transaction transaction(*m_store);
        for (qint64 ryid = first; ryid <= last; ++ryid) {
            QVERIFY(m_store->ExecSql(
                QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, RCLX, ZT) values (?, ?, ?, 3, 0)"),
                {ryid, QStringLiteral("R%1").arg(ryid), QStringLiteral("某人")}));
            QVERIFY(m_store->MarkChanged(QStringLiteral("RYXX"), ryid));
        }
        QVERIFY(transaction.commit());
    }
    const QString changed = QStringLiteral("改过的名字");
    // As a category form saves: the person and its change record in one transaction.
    auto save = [&] {
        Transaction transaction(*m_store);
        QVERIFY(m_store->ExecSql(QStringLiteral("update t_jbqk set XM=? where RYID=?"), {changed, last}));
        QVERIFY(m_store->MarkChanged(QStringLiteral("RYXX"), last));
        QVERIFY(transaction.commit());
    };
    m_job->setSelectionStep([](const QString &, QList<qint64> *, QString *) { return true; });
    bool saved = false;
    // A negative delay ties the save to the first progress signal instead of the clock. The flag
    // keeps later signals from saving again.
    if (delayMs < 0)
        connect(m_job.get(), &ExportJob::progress, this, [&] {
            if (!saved) {
                saved = true;
                save();
            }
        });
    QSignalSpy finished(m_job.get(), &ExportJob::finished);
    m_job->run(ExportKind::All);
    if (delayMs >= 0) {
        // qWait() runs the event loop, so the job goes on during the delay.
        QTest::qWait(delayMs);
        save();
    }
    QVERIFY(finished.wait(120000));
    QVERIFY(finished.at(0).at(0).toBool());

    const bool kept = changeKeys().contains(last);
    // The files are read only once every record has gone with the package.
    if (delayMs < 0)
        QVERIFY(kept);
    const QStringList out = entries(m_ctx.ExportDir);
    QCOMPARE(out.size(), 1);
    const QByteArray basic = unpackPackage(m_ctx.ExportDir + out.first()).value(QStringLiteral("XX8.csv"));
    // A line for each of persons 1 to 3 and the ones added here, each after a line end.
    QCOMPARE(basic.count("\r\n"), 3 + int(last - first + 1));
    // A save before the records were taken loses its record to the package, which then must hold
    // the new name. A save after that keeps its own record, and it does not matter which name the
    // files show.
    QVERIFY(kept || basic.contains(quoted(changed)));
    QCOMPARE(changeKeys(ExportJob::pendingChangeMark()), QList<qint64>());
}

// The package went out but its change records cannot go: the operator is told, the package is
// kept, and the next start clears what it left.
void TestExportJob::recordsThatCannotBeClearedWaitForTheNextStart()
{
    // The trigger stops deletions but not updates, so the package can still take the records and
    // fails only when it clears them at the end.
    QVERIFY(m_store->ExecSql(QStringLiteral("create trigger keep before delete on chgrecord "
                                            "begin select raise(abort, 'kept'); end")));
    m_job->setSelectionStep([](const QString &, QList<qint64> *, QString *) { return true; });
    QVERIFY(runAndWait(ExportKind::Changed));
    const QStringList out = entries(m_ctx.ExportDir);
    QCOMPARE(out.size(), 1);
    const QStringList lines = paneLines();
    // The warning stands between the two closing lines, and runAndWait() still gives true: the
    // package is good, only the clearing is left over.
    QCOMPARE(lines.mid(lines.size() - 3),
             QStringList({QStringLiteral("导出完毕!"), QStringLiteral("更新记录未能清除，将在下次导出前处理：kept"),
                          QStringLiteral("信息已存为：") + m_ctx.ExportDir + out.first()}));
    // The records stay under the package's mark instead of going back to RYXX, so an incremental
    // export would not offer these persons a second time.
    QCOMPARE(changeKeys(ExportJob::pendingChangeMark()), QList<qint64>({1, 3}));

    QVERIFY(m_store->ExecSql(QStringLiteral("drop trigger keep")));
    // Called directly here, in place of a restart of the program. With the trigger gone it can
    // clear the marked records, and person 4's remains.
    exportrecovery::finishInterruptedExport(m_ctx);
    QVERIFY(paneLines().last().startsWith(QStringLiteral("上次导出的数据包已完成：")));
    QCOMPARE(changeKeys(ExportJob::pendingChangeMark()), QList<qint64>());
    QCOMPARE(changeKeys(), QList<qint64>({4}));
}

// A package named for the current second is there already, as when the operator exports twice
// within one second: the later package takes the next free second and the earlier stays whole.
void TestExportJob::exportsWithinOneSecondKeepEachPackage()
{
    m_job->setSelectionStep([](const QString &, QList<qint64> *, QString *) { return true; });
    QVERIFY(runAndWait(ExportKind::All));
    const QStringList first = entries(m_ctx.ExportDir);
    QCOMPARE(first.size(), 1);
    QFile firstFile(m_ctx.ExportDir + first.first());
    QVERIFY(firstFile.open(QIODevice::ReadOnly));
    // Kept to prove at the end that the later export changed no byte of the packages that were
    // there.
    const QByteArray earlier = firstFile.readAll();
    firstFile.close();

    // This second and the next few hold a package each, so the next export meets a taken name
    // however long the machine takes to reach it.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken = first;
    for (int s = 0; s < 5; ++s) {
        const QString name = now.addSecs(s).toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".he");
        // The first package may already have the name of this second, and QFile::copy() does not
        // overwrite, so a taken name is skipped.
        if (!taken.contains(name)) {
            QVERIFY(QFile::copy(firstFile.fileName(), m_ctx.ExportDir + name));
            taken << name;
        }
    }
    // The names are times written from year to second, so sorting them as text also puts them in
    // order of time.
    taken.sort();

    m_pane->clear();
    QVERIFY(runAndWait(ExportKind::All));
    const QStringList out = entries(m_ctx.ExportDir);
    QCOMPARE(out.size(), taken.size() + 1);
    const QString added = out.last();
    // The new package must come after the last taken second. A gap filled further back, or a name
    // with some suffix, would fail here.
    QVERIFY2(!taken.contains(added) && added > taken.last(), qPrintable(out.join(QLatin1Char(' '))));
    QCOMPARE(paneLines().last(), QStringLiteral("信息已存为：") + m_ctx.ExportDir + added);
    for (const QString &name : taken) {
        QFile file(m_ctx.ExportDir + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll() == earlier, qPrintable(name));
    }
    QVERIFY(unpackPackage(m_ctx.ExportDir + added).contains(QStringLiteral("XX8.csv")));
}

// The script writes down the umask it was started with before it hands over to 7za. 0077 takes all
// rights from group and others, so the unencrypted archive is readable by its owner alone.
void TestExportJob::compressorWritesOwnerOnly()
{
    const QString seen = m_dir->path() + QStringLiteral("/umask.txt");
    m_ctx.CompressorProgram = script(QStringLiteral("umask.sh"), "umask > '" + seen.toUtf8() + "'; exec 7za \"$@\"");
    m_job->setSelectionStep([](const QString &, QList<qint64> *, QString *) { return true; });
    QVERIFY(runAndWait(ExportKind::All));
    QFile file(seen);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().trimmed(), QByteArray("0077"));
}

void TestExportJob::leftoversGoBeforeTheExport()
{
    // Fourteen digits and ".zip", the form the job gives its own archives, which is how it can
    // tell a leftover from an interrupted export. The file is empty; the name is enough.
    const QString leftover = m_ctx.ExportDir + QStringLiteral("20260305143007.zip");
    QFile file(leftover);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    m_job->setSelectionStep([](const QString &, QList<qint64> *, QString *) { return true; });
    QVERIFY(runAndWait(ExportKind::All));
    QVERIFY(!QFileInfo::exists(leftover));
    QVERIFY(paneLines().contains(QStringLiteral("已清除中断的导出留下的文件：20260305143007.zip")));
    // Just the new package is there: the leftover is gone, and the export's own folder and archive
    // have been cleared away too.
    QCOMPARE(entries(m_ctx.ExportDir).size(), 1);
}

// Creates the QApplication that the dialogs and the pane need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestExportJob)
#include "tst_exportjob.moc"
