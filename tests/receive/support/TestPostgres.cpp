#include "tests/receive/support/TestPostgres.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The newest server installed under Debian's /usr/lib/postgresql/<version>/bin.
QString serverBin()
{
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Numeric order puts 16 ahead of 9; compared as plain text, "9" would come first and an old
    // server would be taken.
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), [&](const QString &a, const QString &b) { return numeric.compare(a, b) > 0; });
    for (const QString &version : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/") + version + QStringLiteral("/bin");
        // A version folder without both programs, such as one holding client tools alone, is
        // passed over for the next older one.
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

// Binding to port 0 lets the kernel choose a free port, which getsockname() then reads back. The
// socket is closed before returning so that the server can bind the same number. 0 means failure.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Sends the statements one at a time, because CREATE DATABASE cannot run inside a transaction
// block, and stops at the first failure. A statement that returns rows counts as failed, since
// PGRES_COMMAND_OK is the one status accepted.
bool execAll(PGconn *conn, const QStringList &statements, QString *why)
{
    for (const QString &sql : statements) {
        PGresult *result = PQexec(conn, sql.toUtf8().constData());
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        // The message belongs to the result, so it is copied before PQclear() frees it.
        if (!ok)
            *why = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        PQclear(result);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

void TestPostgres::addTargetRows()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgres") << QStringLiteral("postgres");
}

TestPostgres::~TestPostgres()
{
    stop();
}

bool TestPostgres::run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // When another user runs the program, the tests' own directory may be closed to it; the server
    // folder has been handed to that user by then.
    process.setWorkingDirectory(m_dir->path());
    if (m_runAs.isEmpty()) {
        process.start(m_bin + QLatin1Char('/') + program, arguments);
    } else {
        // The "--" ends runuser's own options, so that -D and the like reach the server program.
        QStringList all{QStringLiteral("-u"), m_runAs, QStringLiteral("--"), m_bin + QLatin1Char('/') + program};
        process.start(QStringLiteral("runuser"), all + arguments);
    }
    const bool finished = process.waitForFinished(120000);
    // Keeps the last three lines, where these programs usually put the cause.
    if (output)
        *output = QString::fromLocal8Bit(process.readAll()).trimmed().section(QLatin1Char('\n'), -3);
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool TestPostgres::start(QString *why)
{
    m_bin = serverBin();
    if (m_bin.isEmpty()) {
        *why = QStringLiteral("no PostgreSQL server under /usr/lib/postgresql");
        return false;
    }
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/xxcj-pg-XXXXXX"));
    if (!m_dir->isValid()) {
        *why = QStringLiteral("no temporary folder");
        return false;
    }
    // The server refuses to run as root; it runs as an unprivileged user that owns its folder.
    if (::geteuid() == 0) {
        const QByteArray name = qEnvironmentVariableIsSet("XXCJ_PG_USER") ? qgetenv("XXCJ_PG_USER") : "postgres";
        const passwd *user = ::getpwnam(name.constData());
        if (!user) {
            *why = QStringLiteral("running as root and there is no user %1 to run the server")
                       .arg(QString::fromLocal8Bit(name));
            return false;
        }
        m_runAs = QString::fromLocal8Bit(name);
        // QTemporaryDir makes a folder for its owner alone, so without the new owner the server
        // user could not enter it.
        if (::chown(QFile::encodeName(m_dir->path()).constData(), user->pw_uid, user->pw_gid) != 0) {
            *why = QStringLiteral("cannot hand the server folder to %1").arg(m_runAs);
            return false;
        }
    }
    QString output;
    const QString data = m_dir->filePath(QStringLiteral("data"));
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), superUser(), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--no-locale"), QStringLiteral("--no-sync"), QStringLiteral("--auth-local=trust"),
              QStringLiteral("--auth-host=scram-sha-256")},
             &output)) {
        *why = QStringLiteral("initdb failed: %1").arg(output);
        return false;
    }
    m_port = freePort();
    // -k puts the socket into the temporary folder, where asSuperUser() looks for it. Skipping
    // fsync costs nothing for data that is thrown away.
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                                .arg(m_port)
                                .arg(m_dir->path());
    if (!run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), data, QStringLiteral("-o"), options, QStringLiteral("-l"),
              m_dir->filePath(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("-t"),
              QStringLiteral("60"), QStringLiteral("start")},
             &output)) {
        *why = QStringLiteral("pg_ctl start failed: %1").arg(output);
        return false;
    }
    // Set before the role and database are made, because stop() does nothing without it and the
    // failure path below needs it.
    m_running = true;

    const bool ready = asSuperUser({QStringLiteral("CREATE ROLE loader LOGIN PASSWORD '%1'").arg(password()),
                                     QStringLiteral("CREATE DATABASE receiving OWNER loader")},
                                    why);
    if (!ready) {
        stop();
        return false;
    }
    return true;
}

bool TestPostgres::asSuperUser(const QStringList &statements, QString *why)
{
    const QByteArray admin = QStringLiteral("host=%1 port=%2 user=%3 dbname=postgres")
                                 .arg(socketDir())
                                 .arg(m_port)
                                 .arg(superUser())
                                 .toUtf8();
    PGconn *conn = PQconnectdb(admin.constData());
    const bool connected = PQstatus(conn) == CONNECTION_OK;
    if (!connected)
        *why = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    const bool ok = connected && execAll(conn, statements, why);
    // libpq wants PQfinish() even for a connection that failed.
    PQfinish(conn);
    return ok;
}

// The name goes unquoted into the statement, where PostgreSQL folds it to lower case, but
// unchanged into the URL, so callers pass plain lower-case names. A name already taken gives an
// empty URL.
QString TestPostgres::newDatabase(const QString &name)
{
    QString why;
    if (!m_running || !asSuperUser({QStringLiteral("CREATE DATABASE %1 OWNER loader").arg(name)}, &why))
        return {};
    return QStringLiteral("postgresql://loader:%1@127.0.0.1:%2/%3").arg(password()).arg(m_port).arg(name);
}

void TestPostgres::stop()
{
    if (!m_running)
        return;
    m_running = false;
    // An immediate stop skips the final checkpoint, which the discarded data does not need.
    run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-m"),
                                   QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
}

QString TestPostgres::url() const
{
    return url(password());
}

QString TestPostgres::url(const QString &password) const
{
    return QStringLiteral("postgresql://loader:%1@127.0.0.1:%2/receiving").arg(password).arg(m_port);
}

QString TestPostgres::socketDir() const
{
    return m_dir ? m_dir->path() : QString();
}

QString TestPostgres::psql() const
{
    return m_bin + QStringLiteral("/psql");
}
