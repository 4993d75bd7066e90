/*
 * Unpacks one .deb for the whole run, then starts the programs in it as separate processes and
 * judges them by exit code, output and what they leave on disk. The child processes are steered
 * through their environment: HOME, the office settings folder and optionally XDG_DATA_HOME all
 * point into a work folder that is new for every test. Databases made by a child are reopened in
 * the test process with the settings lying beside them, which shows that the two fit together. The
 * package path and whether the package tool is expected come from XXCJ_DEB and XXCJ_PACKAGE_TOOL,
 * so both have to match the build.
 */
#include "store/DeploymentSettings.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The built Debian package, unpacked into a temporary root: its contents, and the launcher's
// per-user installation folder, started with a temporary HOME up to the login window.

namespace {

// Looked for as literal text in the program's standard error, so it has to stay identical to the
// message the program prints.
const QString Failure = QStringLiteral("本地Access数据库连接失败!");

// Only the password line varies between calls, so comparing bytes tells which of several office
// templates was copied. The leading comment line lets the same comparison notice a file that was
// written anew from its parsed values.
QByteArray officeIni(const QByteArray &databasePassword)
{
    return "; the office's own values\n[deployment]\nDatabasePassword=" + databasePassword +
           "\nAdminInitialPassword=office12345\nAccountOffsetPair=11,13\nZipOffsetPair=17,19\n"
           "PackageKey=office.key_0123456789a\n";
}

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so by default the old content is replaced. The file is closed on return,
// which puts the bytes in place before a child process reads them.
bool writeAll(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile f(path);
    return f.open(mode) && f.write(bytes) == bytes.size();
}

// The mask 07777 keeps setuid, setgid and sticky besides the nine permission bits, so a comparison
// with 0700 also fails when one of those is set. A path that cannot be examined gives -1, which
// equals no mode.
int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Identifies the file rather than its content: writing in place keeps the number, while a new file
// renamed over the old one brings its own. 0 stands for a path that cannot be examined.
ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// exitCode stays -1 unless the process ended by itself in time, so a crash, a timeout and a
// program that did not start all fail a comparison with 0. They do pass a check for nonzero, which
// is why tests expecting a failure also look at err.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// For system tools such as dpkg-deb: inherits the environment unchanged and returns standard
// output only. A crash is passed on as -1.
QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// QtTest calls initTestCase once, but init and cleanup around every test function and every data
// row. So m_root lasts for the whole run, while no row sees the homes of another.
class TestInstall : public QObject {
    Q_OBJECT

private:
    // Stands for the root directory of an installed system. All tests share it, so they read and
    // run what is in it and write elsewhere.
    QTemporaryDir m_root;
    // Owned by the class: made in init and deleted in cleanup, which also removes the folder on
    // disk with the homes in it.
    QTemporaryDir *m_work = nullptr;

    QString deb() const { return qEnvironmentVariable("XXCJ_DEB"); }
    // Only the exact value 1 counts. With anything else, or nothing, the tool is expected to be
    // absent and its own test is skipped.
    static bool hasPackageTool() { return qEnvironmentVariable("XXCJ_PACKAGE_TOOL") == QLatin1String("1"); }
    // path has to be absolute, since it is appended as it is: /usr/bin/xxcj becomes the root's
    // path followed by /usr/bin/xxcj.
    QString rooted(const QString &path) const { return m_root.path() + path; }
    QString work(const QString &name) const { return m_work->path() + QLatin1Char('/') + name; }
    QString shippedIni() const { return rooted(QStringLiteral("/usr/share/xxcj/deployment.ini")); }

    // The installed menu command, as a user with this HOME starts it; office is the folder
    // that stands for /etc/xxcj.
    Run start(const QString &home, const QString &office, const QString &xdgDataHome = {})
    {
        // --check-start lets the program end by itself with an exit code instead of staying at the
        // login, so runInstalled can wait for it.
        return runInstalled(QStringLiteral("/usr/bin/xxcj"), {QStringLiteral("--check-start")}, home, office,
                            xdgDataHome);
    }

    Run runInstalled(const QString &command, const QStringList &args, const QString &home, const QString &office,
                     const QString &xdgDataHome = {})
    {
        // Starts from this process's environment so that PATH and the like stay usable, then
        // replaces what decides where the child reads and writes.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XXCJ_OFFICE_SETTINGS_DIR"), office);
        // The offscreen platform lets the child build its windows on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Removed first: a value inherited from the session running the tests would send the data
        // folder outside the temporary HOME.
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        if (!xdgDataHome.isEmpty())
            env.insert(QStringLiteral("XDG_DATA_HOME"), xdgDataHome);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(rooted(command), args);
        Run r;
        // The long limit leaves room for a first start, which builds the database. After a timeout
        // the child is killed and waited for, so it no longer touches the work folder when cleanup
        // deletes it.
        if (!p.waitForFinished(180000)) {
            p.kill();
            p.waitForFinished();
        } else if (p.exitStatus() == QProcess::NormalExit) {
            r.exitCode = p.exitCode();
        }
        // Read after a timeout too, so that whatever the child printed before it was killed still
        // reaches the failure message.
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // The location used when XDG_DATA_HOME is unset; the test row that sets it builds its own
    // path.
    QString userFolder(const QString &home) const { return home + QStringLiteral("/.local/share/xxcj"); }

    // The password comes from the deployment.ini beside the database, so a result that is not null
    // shows that both were made from the same settings. LocalRes.dll is the database despite its
    // suffix. On failure the reason is logged and null returned.
    std::unique_ptr<Store> openUserStore(const QString &folder)
    {
        QString error;
        const auto settings = DeploymentSettings::load(folder + QStringLiteral("/deployment.ini"), &error);
        if (!settings) {
            qWarning() << error;
            return nullptr;
        }
        auto store = Store::open(folder + QStringLiteral("/LocalRes.dll"), settings->DatabasePassword,
                                 Store::Mode::ReadWrite, &error);
        if (!store)
            qWarning() << error;
        return store;
    }

    // Nothing but the finished folder is left in the data folder: no half-made one.
    static QStringList dataFolderEntries(const QString &data)
    {
        // Hidden is in the filter so that a leftover whose name starts with a dot is seen as well.
        // A data folder that does not exist gives an empty list, like an empty one.
        return QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(deb()), qPrintable(deb()));
        QVERIFY(m_root.isValid());
        int code = -1;
        // -x only unpacks the files: nothing is installed and no root rights are needed. If this
        // fails, QtTest runs none of the tests.
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb(), m_root.path()}, &code);
        QCOMPARE(code, 0);
    }

    void init()
    {
        m_work = new QTemporaryDir;
        QVERIFY(m_work->isValid());
        // The office folder exists but is empty, so a start falls back on the shipped settings
        // until a test writes a deployment.ini here.
        QVERIFY(QDir().mkpath(work(QStringLiteral("etc"))));
    }

    void cleanup() { delete m_work; }

    void packageHoldsTheProgramItsFilesAndNoScripts()
    {
        const QStringList paths = {
            QStringLiteral("/usr/bin/xxcj"),
            QStringLiteral("/usr/lib/xxcj/xxcj"),
            QStringLiteral("/usr/lib/xxcj/xxcj_builddb"),
            QStringLiteral("/usr/share/xxcj/deployment.ini"),
            QStringLiteral("/usr/share/xxcj/data/dictionary.txt"),
            QStringLiteral("/usr/share/xxcj/data/city.txt"),
            QStringLiteral("/usr/share/xxcj/docs/README.md"),
            QStringLiteral("/usr/share/applications/cn.xxcj.xxcj.desktop"),
            QStringLiteral("/usr/share/metainfo/cn.xxcj.xxcj.metainfo.xml"),
            QStringLiteral("/usr/share/icons/hicolor/scalable/apps/xxcj.svg"),
            QStringLiteral("/usr/share/doc/xxcj/copyright"),
            QStringLiteral("/usr/share/doc/xxcj/changelog.gz"),
        };
        for (const QString &path : paths)
            QVERIFY2(QFileInfo::exists(rooted(path)), qPrintable(path));
        // Works in both directions: a build with the tool must ship both files, a build without it
        // must ship neither.
        for (const QString &path :
             {QStringLiteral("/usr/bin/xxcj-package"), QStringLiteral("/usr/lib/xxcj/xxcj-package")})
            QCOMPARE(QFileInfo::exists(rooted(path)), hasPackageTool());
        QCOMPARE(modeOf(rooted(QStringLiteral("/usr/bin/xxcj"))), 0755);
        // The newlines on both sides pin the whole line, so a translated Name[...] entry or a
        // longer name does not match.
        QVERIFY(readAll(rooted(QStringLiteral("/usr/share/applications/cn.xxcj.xxcj.desktop")))
                    .contains("\nName=信息采集\n"));

        // Dependencies come from the binaries, plus the compressor and the fonts.
        const QString depends =
            run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb(), QStringLiteral("Depends")});
        // A substring search accepts version bounds and also renamed libraries: libssl3t64
        // satisfies libssl3.
        for (const char *name : {"p7zip-full", "fonts-noto-cjk", "libmdb3", "libqt6widgets6", "libqt6printsupport6",
                                 "libsqlcipher0", "libssl3"})
            QVERIFY2(depends.contains(QLatin1String(name)), qPrintable(depends));
        // The package tool writes the receiving office's workbooks.
        if (hasPackageTool())
            QVERIFY2(depends.contains(QLatin1String("libxlsxwriter4")), qPrintable(depends));

        // Without maintainer scripts, installing, upgrading and removing never touch a user's folder.
        QTemporaryDir control;
        int code = -1;
        // -e unpacks the control files. Once control and md5sums are taken out the list has to be
        // empty, so a conffiles entry fails the test just like a postinst.
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), deb(), control.path()}, &code);
        QCOMPARE(code, 0);
        QStringList members = QDir(control.path()).entryList(QDir::Files);
        members.removeAll(QStringLiteral("control"));
        members.removeAll(QStringLiteral("md5sums"));
        QCOMPARE(members, QStringList());
    }

    void firstStartMakesTheUserFolderAndLaterStartsKeepIt_data()
    {
        // The second and third rows each change one condition of the first: where the template
        // comes from, or where the data folder lies.
        QTest::addColumn<bool>("officeSettings");
        QTest::addColumn<bool>("xdgDataHome");
        QTest::newRow("shipped settings") << false << false;
        QTest::newRow("office settings in /etc") << true << false;
        QTest::newRow("XDG_DATA_HOME set") << false << true;
    }

    // Starts the program twice with the same home. In between, whatever a second start might
    // overwrite is marked: a row in the database, a line in the settings, the database's inode,
    // and an office template that now differs.
    void firstStartMakesTheUserFolderAndLaterStartsKeepIt()
    {
        QFETCH(bool, officeSettings);
        QFETCH(bool, xdgDataHome);
        const QString home = work(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        const QString office = work(QStringLiteral("etc"));
        if (officeSettings) {
            QVERIFY(writeAll(office + QStringLiteral("/deployment.ini"), officeIni("Office_Key_13")));
            QVERIFY(QDir().mkpath(office + QStringLiteral("/docs")));
            QVERIFY(writeAll(office + QStringLiteral("/docs/Worker.info"), "the office's own document\n"));
        }
        const QString templateIni = officeSettings ? office + QStringLiteral("/deployment.ini") : shippedIni();
        const QString xdg = xdgDataHome ? work(QStringLiteral("xdg")) : QString();
        // Neither data folder is made here, so the first start has to create the parent folders as
        // well.
        const QString data = xdgDataHome ? xdg : home + QStringLiteral("/.local/share");
        const QString folder = data + QStringLiteral("/xxcj");

        const Run first = start(home, office, xdg);
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        QVERIFY(first.out.contains(QLatin1String("login window was shown")));

        QCOMPARE(dataFolderEntries(data), QStringList{QStringLiteral("xxcj")});
        QCOMPARE(modeOf(folder), 0700);
        const QString ini = folder + QStringLiteral("/deployment.ini");
        QCOMPARE(readAll(ini), readAll(templateIni));
        // The settings hold the database password in plain text, so group and others get no
        // access.
        QCOMPARE(modeOf(ini), 0600);
        QCOMPARE(modeOf(folder + QStringLiteral("/LocalRes.dll")), 0600);
        // Expected in every row, even where the office has a docs folder of its own: office
        // documents are added to the shipped ones and do not replace them.
        QCOMPARE(readAll(folder + QStringLiteral("/docs/README.md")),
                 readAll(rooted(QStringLiteral("/usr/share/xxcj/docs/README.md"))));
        QCOMPARE(QFileInfo::exists(folder + QStringLiteral("/docs/Worker.info")), officeSettings);
        {
            // The enclosing block closes the store before the second start opens the same
            // database.
            auto store = openUserStore(folder);
            QVERIFY(store);
            // Seeded by the builder; the built-in account made when the login window was built.
            QVERIFY(store->SqlScalar(QStringLiteral("select count(*) from jcxx")).toInt() > 0);
            QVERIFY(store->SqlExists(QStringLiteral("select 1 from yhxx where LoginCode='admin'")));
            QVERIFY(store->ExecSql(
                QStringLiteral("insert into config (ConfigName, ConfigValue) values ('marker', 'kept')")));
        }
        // A comment line changes no value, so the settings still open the database while their
        // bytes now differ from every template.
        const QByteArray edited = readAll(ini) + "; edited by the user\n";
        QVERIFY(writeAll(ini, edited));
        const ino_t database = inodeOf(folder + QStringLiteral("/LocalRes.dll"));
        // An office template that appears later is not taken either: the folder is made.
        QVERIFY(writeAll(office + QStringLiteral("/deployment.ini"), officeIni("Later_Key_131")));

        const Run second = start(home, office, xdg);
        QVERIFY2(second.exitCode == 0, qPrintable(second.err));
        QCOMPARE(dataFolderEntries(data), QStringList{QStringLiteral("xxcj")});
        QCOMPARE(readAll(ini), edited);
        // The same inode shows that no new database was moved into place; the marker row read
        // below shows that the content survived too.
        QCOMPARE(inodeOf(folder + QStringLiteral("/LocalRes.dll")), database);
        auto store = openUserStore(folder);
        QVERIFY(store);
        QCOMPARE(store->SqlScalar(QStringLiteral("select ConfigValue from config where ConfigName='marker'")),
                 QStringLiteral("kept"));
    }

    void secondUserGetsAFolderOfTheirOwn()
    {
        const QString office = work(QStringLiteral("etc"));
        const QString alice = work(QStringLiteral("alice"));
        const QString bob = work(QStringLiteral("bob"));
        QVERIFY(QDir().mkpath(alice) && QDir().mkpath(bob));
        QCOMPARE(start(alice, office).exitCode, 0);
        const ino_t aliceDatabase = inodeOf(userFolder(alice) + QStringLiteral("/LocalRes.dll"));

        // Bob's home is empty, so his start has to make a complete folder although the same
        // installation already served Alice.
        QCOMPARE(start(bob, office).exitCode, 0);
        QCOMPARE(modeOf(userFolder(bob)), 0700);
        QVERIFY(openUserStore(userFolder(bob)));
        QCOMPARE(inodeOf(userFolder(alice) + QStringLiteral("/LocalRes.dll")), aliceDatabase);
    }

    void failedFirstStartLeavesNothingAndTheNextOneTriesAgain()
    {
        const QString home = work(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        const QString office = work(QStringLiteral("etc"));
        // A key of the wrong length: the builder refuses the settings.
        QVERIFY(writeAll(office + QStringLiteral("/deployment.ini"), officeIni("short")));

        const Run failed = start(home, office);
        QVERIFY(failed.exitCode != 0);
        // The text pins the reason, since a crash or a timeout would also give a nonzero code.
        QVERIFY2(failed.err.contains(QLatin1String("cannot build the database")), qPrintable(failed.err));
        QCOMPARE(dataFolderEntries(home + QStringLiteral("/.local/share")), QStringList());

        // Same home, usable key: Fixed_Key_131 has 13 characters like the other working keys here,
        // against 5 in short. The start succeeds only if the failed one left nothing that passes
        // for a finished folder.
        QVERIFY(writeAll(office + QStringLiteral("/deployment.ini"), officeIni("Fixed_Key_131")));
        const Run fixed = start(home, office);
        QVERIFY2(fixed.exitCode == 0, qPrintable(fixed.err));
        QCOMPARE(readAll(userFolder(home) + QStringLiteral("/deployment.ini")), officeIni("Fixed_Key_131"));
        QVERIFY(openUserStore(userFolder(home)));
    }

    void brokenUserFolderIsReportedAndLeftAlone()
    {
        const QString home = work(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        const QString office = work(QStringLiteral("etc"));
        QCOMPARE(start(home, office).exitCode, 0);
        const QString ini = userFolder(home) + QStringLiteral("/deployment.ini");
        const QString db = userFolder(home) + QStringLiteral("/LocalRes.dll");
        // Settings that no longer fit the database: the check fails without waiting for anyone.
        QVERIFY(writeAll(ini, officeIni("Other_Key_131")));
        const QByteArray database = readAll(db);

        const Run broken = start(home, office);
        // Exactly 1 is the program's own refusal; a crash or a timeout would show as -1.
        QCOMPARE(broken.exitCode, 1);
        QVERIFY2(broken.err.contains(Failure), qPrintable(broken.err));
        QCOMPARE(readAll(ini), officeIni("Other_Key_131"));
        // Neither file may be repaired: building a new database to fit the settings would throw
        // away the user's records.
        QCOMPARE(readAll(db), database);
    }

    void packageToolTakesTheSettingsOfTheUsersFolder_data()
    {
        QTest::addColumn<bool>("userSettingsUsable");
        QTest::addColumn<bool>("settingsGiven");
        QTest::addColumn<bool>("settingsLoaded");
        QTest::newRow("the user's settings") << true << false << true;
        QTest::newRow("the user's settings, unusable") << false << false << false;
        // The user's own settings are unusable in this row, so success can only come from the file
        // given with --settings.
        QTest::newRow("--settings given") << false << true << true;
    }

    void packageToolTakesTheSettingsOfTheUsersFolder()
    {
        if (!hasPackageTool())
            QSKIP("this build has no package tool");
        QFETCH(bool, userSettingsUsable);
        QFETCH(bool, settingsGiven);
        QFETCH(bool, settingsLoaded);
        const QString home = work(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        const QString office = work(QStringLiteral("etc"));
        // This start makes the folder and the settings that the tool then has to find through
        // HOME.
        QCOMPARE(start(home, office).exitCode, 0);
        if (!userSettingsUsable)
            QVERIFY(writeAll(userFolder(home) + QStringLiteral("/deployment.ini"),
                             officeIni("Office_Key_13").replace("PackageKey=office.key_0123456789a", "PackageKey=short")));
        // Never written, so verify fails in all three rows and the exit code alone tells nothing.
        // Whether the error names this path shows if the settings were accepted.
        const QString missing = work(QStringLiteral("missing.he"));
        QStringList args{QStringLiteral("verify"), missing};
        if (settingsGiven)
            args << QStringLiteral("--settings") << shippedIni();

        // The tool looks for the package only once it has usable settings.
        const Run r = runInstalled(QStringLiteral("/usr/bin/xxcj-package"), args, home, office);
        QVERIFY(r.exitCode != 0);
        QVERIFY2(r.err.contains(missing) == settingsLoaded, qPrintable(r.err));
    }
};

// An application without a GUI is enough, as windows are made only in the child processes. The moc
// include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
