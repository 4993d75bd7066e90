#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A throw-away PostgreSQL server from the machine's own PostgreSQL installation: its own data
// folder in a temporary folder, a private port on 127.0.0.1 and a private socket folder,
// run as an unprivileged user (the one named by XXCJ_PG_USER, else "postgres", when the
// tests run as root). Stopped and removed when destroyed.
class TestPostgres {
public:
    TestPostgres() = default;
    ~TestPostgres();
    TestPostgres(const TestPostgres &) = delete;
    TestPostgres &operator=(const TestPostgres &) = delete;

    // false with *why set when no server can be started here (the tests then skip, unless
    // required()).
    bool start(QString *why);
    // Whether the test command installed PostgreSQL, so that a server that does not start is a
    // failure: a skip would leave that target untested without anyone noticing.
    static bool required() { return qEnvironmentVariableIsSet("XXCJ_REQUIRE_POSTGRES"); }
    // For a test's _data(): the column "kind" with a row for each receiving target, "sqlite"
    // and "postgres".
    static void addTargetRows();
    void stop();

    // The loader's account: a password login over TCP to the database "receiving".
    QString url() const;
    QString url(const QString &password) const;
    // A fresh database owned by the loader; its URL, or empty when it cannot be made.
    QString newDatabase(const QString &name);
    int port() const { return m_port; }
    static QString password() { return QStringLiteral("Load-Pw_42"); }
    // The socket folder and superuser, for psql in the benchmark and direct checks.
    QString socketDir() const;
    static QString superUser() { return QStringLiteral("xxcj"); }
    QString psql() const;
    // Writes out what the server holds for the data files, so that timed loads start alike.
    bool checkpoint(QString *why) { return m_running && asSuperUser({QStringLiteral("CHECKPOINT")}, why); }

private:
    bool asSuperUser(const QStringList &statements, QString *why);
    bool run(const QString &program, const QStringList &arguments, QString *output = nullptr);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bin;
    QString m_runAs; // empty when the server runs as the current user
    int m_port = 0;
    bool m_running = false;
};
