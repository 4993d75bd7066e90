// xxcj-package: the export package tool for the sending and the receiving office.
// `xxcj-package --help` lists the commands, `xxcj-package COMMAND --help` their options.
//
// The package key comes from deployment.ini, beside the tool unless --settings names one.

#include "store/CoreDumps.h"
#include "store/DeploymentSettings.h"
#include "tools/package/CommandLine.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <malloc.h>

int main(int argc, char *argv[])
{
    keepSecretsOutOfCoreDumps();
    // Each reading and splitting thread would otherwise get an allocator arena of its own, and
    // the megabyte buffers they pass on would leave every arena holding memory long freed.
    mallopt(M_ARENA_MAX, 4);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList words = app.arguments().mid(1);
    if (words.isEmpty()) {
        err << toolHelp();
        return CannotRun;
    }
    const QString command = words.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("help")) {
        out << toolHelp();
        return Done;
    }
    const CommandSpec *spec = commandSpec(command);
    if (!spec) {
        err << QStringLiteral("xxcj-package: 没有命令 %1（xxcj-package --help 列出所有命令）").arg(command) << Qt::endl;
        return CannotRun;
    }
    QString error;
    const std::optional<ParsedCommand> parsed = parseCommand(*spec, words, &error);
    if (!parsed) {
        err << QStringLiteral("xxcj-package: ") << error << QStringLiteral("（xxcj-package %1 --help）").arg(command)
            << Qt::endl;
        return CannotRun;
    }
    if (parsed->help) {
        out << commandHelp(*spec);
        return Done;
    }

    QByteArray key;
    if (spec->needsKey) {
        const QString settingsPath = parsed->options.value(
            QStringLiteral("settings"), QCoreApplication::applicationDirPath() + QStringLiteral("/deployment.ini"));
        const std::optional<QString> packageKey = DeploymentSettings::loadPackageKey(settingsPath, &error);
        if (!packageKey) {
            err << QStringLiteral("xxcj-package: 部署设置无法使用：") << error << Qt::endl;
            return CannotRun;
        }
        key = packageKey->toUtf8();
        // load names its packages among its options and answers for each one itself.
        if (spec->run != loadCommand && !QFileInfo(parsed->arguments.first()).isFile()) {
            err << QStringLiteral("xxcj-package: 找不到数据包 %1").arg(parsed->arguments.first()) << Qt::endl;
            return CannotRun;
        }
    }
    return spec->run({parsed->arguments, parsed->options, key, out, err});
}
