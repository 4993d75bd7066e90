/*
 * Runs the conversion of an Access file under an exclusive installation lock, and supplies
 * terminal versions of its progress and login callbacks. Settings are loaded first, then the lock
 * is taken, then the import runs; the first failure ends the run through fail, which gives the
 * same text to *message and the log.
 */
#include "app/LegacyConversion.h"

#include "store/InstallationLock.h"

#include <QDir>
#include <QTextStream>

#include <cstdio>

#include <termios.h>
#include <unistd.h>

bool convertLegacyStore(const QString &appDir, const QString &accessFile, const PasswordCost &cost,
                        const LegacyLoginAsk &askLogin, const std::function<void(const QString &)> &log,
                        QString *message, const LegacyProgress &progress)
{
    auto fail = [&](const QString &reason) {
        *message = QStringLiteral("旧数据库转换失败：") + reason;
        log(*message);
        return false;
    };
    // The day's log keeps the outcome also when the program never gets further.
    QDir().mkpath(appDir + QStringLiteral("/Log"));
    QString error;
    auto settings = DeploymentSettings::load(appDir + QStringLiteral("/deployment.ini"), &error);
    if (!settings)
        return fail(error);
    // The caller's cost replaces the loaded one, so this must happen before the import receives
    // the settings.
    settings->passwordCost = cost;
    // Held until the function returns, which covers the whole import and lets the caller take a
    // shared lock afterwards.
    const auto lock = InstallationLock::acquire(appDir, InstallationLock::Kind::Exclusive, &error);
    if (!lock)
        return fail(error + QStringLiteral("，请先退出其他正在运行的程序。"));
    const LegacyImportResult result = importLegacyStore(appDir, accessFile, *settings, askLogin, progress);
    if (!result.ok)
        return fail(result.error);
    for (const QString &line : result.report.lines())
        log(line);
    log(QStringLiteral("转换报告已存为：") + result.report.reportFile);
    *message = QStringLiteral("旧数据库已转换，原Access文件保留为：") + result.report.keptAs;
    return true;
}

namespace {

QString readTerminalLine(bool echo)
{
    termios saved{};
    // Echo is switched off only when the current settings could be read, since they are needed to
    // restore it.
    const bool hide = !echo && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    char buffer[256];
    QString line;
    // End of input leaves line empty, which askLegacyLoginOnTerminal takes as nothing entered.
    if (std::fgets(buffer, sizeof buffer, stdin))
        line = QString::fromLocal8Bit(buffer).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    if (hide) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter that ended the input was not echoed either, so the line break is written by
        // hand.
        std::fputc('\n', stderr);
    }
    return line;
}

} // namespace

LegacyProgress terminalProgress()
{
    if (!::isatty(STDERR_FILENO))
        return {};
    // A line every tenth, so that the report's lines that follow start on their own.
    return [shown = 0](qint64 done, qint64 total) mutable {
        // Whole tenths only: 37 of 120 gives 370 / 120 = 3, printed as 30%. A total of zero counts
        // as no progress, and qMin caps the result at 10.
        const int tenths = total > 0 ? int(qMin<qint64>(10, done * 10 / total)) : 0;
        if (tenths <= shown)
            return;
        shown = tenths;
        QTextStream(stderr) << QStringLiteral("正在转换：%1%").arg(tenths * 10) << Qt::endl;
    };
}

std::optional<LegacyLogin> askLegacyLoginOnTerminal(const QString &reason)
{
    QTextStream err(stderr);
    err << reason << Qt::endl;
    // Checked after the reason is printed, so a run without a terminal still tells why an account
    // was needed.
    if (!::isatty(STDIN_FILENO))
        return std::nullopt;
    err << QStringLiteral("请用该数据库中具有用户管理权限的帐户确认转换。") << Qt::endl
        << QStringLiteral("登录帐户：") << Qt::flush;
    LegacyLogin login;
    login.loginCode = readTerminalLine(true).trimmed();
    err << QStringLiteral("登录密码：") << Qt::flush;
    login.password = readTerminalLine(false);
    if (login.loginCode.isEmpty() || login.password.isEmpty())
        return std::nullopt;
    return login;
}
