// xxcj-package: the export package tool for the sending and the receiving office.
//
//   xxcj-package verify PACKAGE.he [--settings deployment.ini]
//   xxcj-package unpack PACKAGE.he FOLDER [--settings deployment.ini]
//   xxcj-package load PACKAGE.he... --into TARGET [--settings deployment.ini] [--sender NAME]
//
// The package key comes from deployment.ini, beside the tool unless --settings names one.

#include "store/CoreDumps.h"
#include "store/DeploymentSettings.h"
#include "tools/package/PackageCommands.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

const char Usage[] = "用法：xxcj-package verify 数据包.he [--settings deployment.ini]\n"
                     "      xxcj-package unpack 数据包.he 文件夹 [--settings deployment.ini]\n"
                     "      xxcj-package load 数据包.he... --into 数据库文件或postgresql://… [--settings deployment.ini] "
                     "[--sender 报送单位]\n";

} // namespace

int main(int argc, char *argv[])
{
    keepSecretsOutOfCoreDumps();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList arguments = app.arguments().mid(1);
    QString settingsPath = QCoreApplication::applicationDirPath() + QStringLiteral("/deployment.ini");
    const qsizetype settingsAt = arguments.indexOf(QStringLiteral("--settings"));
    if (settingsAt >= 0) {
        if (settingsAt + 1 >= arguments.size()) {
            err << Usage;
            return CannotRun;
        }
        settingsPath = arguments.at(settingsAt + 1);
        arguments.remove(settingsAt, 2);
    }
    if (arguments.isEmpty()) {
        err << Usage;
        return CannotRun;
    }
    const QString command = arguments.takeFirst();
    int (*run)(const CommandContext &) = nullptr;
    if (command == QLatin1String("verify") && arguments.size() == 1)
        run = verifyCommand;
    else if (command == QLatin1String("unpack") && arguments.size() == 2)
        run = unpackCommand;
    else if (command == QLatin1String("load") && !arguments.isEmpty())
        run = loadCommand;
    if (!run) {
        err << Usage;
        return CannotRun;
    }

    QString error;
    const auto settings = DeploymentSettings::load(settingsPath, &error);
    if (!settings) {
        err << QStringLiteral("xxcj-package: 部署设置无法使用：") << error << Qt::endl;
        return CannotRun;
    }
    // load names its packages among its options and answers for each one itself.
    if (run != loadCommand && !QFileInfo(arguments.first()).isFile()) {
        err << QStringLiteral("xxcj-package: 找不到数据包 %1").arg(arguments.first()) << Qt::endl;
        return CannotRun;
    }
    return run({arguments, settings->PackageKey.toUtf8(), out, err});
}
