#include "tools/package/CommandLine.h"

#include <algorithm>

namespace {

OptionSpec settingsOption()
{
    // The fourth field, which marks an option as required, is left at its default.
    return {QStringLiteral("settings"), QStringLiteral("deployment.ini"),
            QStringLiteral("取数据包密钥 PackageKey 的部署设置文件；默认为工具旁的 deployment.ini")};
}

OptionSpec intoOption()
{
    return {QStringLiteral("into"), QStringLiteral("目标"),
            QStringLiteral("接收数据库：SQLite 文件路径，或 PostgreSQL 连接（postgresql://…、service=…、"
                           "host=… dbname=…；密码请放在 ~/.pgpass 或 PGPASSWORD 中）"), true};
}

QList<CommandSpec> build()
{
    QList<CommandSpec> specs;
    specs.append(
        {QStringLiteral("verify"),
         QStringLiteral("数据包.he"),
         QStringLiteral("校验数据包：结构、每个文件的 CRC、表头与行数；默认只打印摘要"),
         {{QStringLiteral("verbose"), QString(), QStringLiteral("另列出每张照片及其大小")},
          settingsOption()},
         1,
         1,
         true,
         {QStringLiteral("xxcj-package verify 20261221183746.he"),
          QStringLiteral("xxcj-package verify 20261221183746.he --verbose --settings /etc/xxcj/deployment.ini")},
         verifyCommand});
    specs.append({QStringLiteral("unpack"),
                  QStringLiteral("数据包.he 文件夹"),
                  QStringLiteral("把数据包的内容解到一个新的、仅本人可读的文件夹"),
                  {settingsOption()},
                  2,
                  2,
                  true,
                  {QStringLiteral("xxcj-package unpack 20261221183746.he 县一-1221")},
                  unpackCommand});
    specs.append({QStringLiteral("load"),
                  QStringLiteral("数据包.he… --into 目标"),
                  QStringLiteral("校验并导入数据包，每个数据包一个事务：全部写入或什么都不写"),
                  {intoOption(),
                   {QStringLiteral("sender"), QStringLiteral("报送单位"),
                    QStringLiteral("数据包的报送单位；最新数据按报送单位区分（写错时用 remove 撤回再导入）")},
                   {QStringLiteral("dry-run"), QString(),
                    QStringLiteral("只校验和读取，按类别报告将新增、替换、不变的人员和无法拆分的行，不写入任何数据")},
                   settingsOption()},
                  1,
                  -1,
                  true,
                  {QStringLiteral("xxcj-package load 20261221183746.he --into 接收.sqlite --sender 某县"),
                   QStringLiteral("xxcj-package load 某县-*.he --into postgresql:///xxcj --sender 某县 --dry-run")},
                  loadCommand});
    specs.append(
        {QStringLiteral("packages"),
         QStringLiteral("--into 目标"),
         QStringLiteral("列出已导入的数据包：编号、文件、报送单位、导出时间、人数、行数、照片、无法拆分的行、导入时间"),
         {intoOption()},
         0,
         0,
         false,
         {QStringLiteral("xxcj-package packages --into 接收.sqlite")},
         packagesCommand});
    specs.append({QStringLiteral("senders"),
                  QStringLiteral("--into 目标"),
                  QStringLiteral("列出每个报送单位：最新数据包、其导出时间、当前数据中各类别的人数"),
                  {intoOption()},
                  0,
                  0,
                  false,
                  {QStringLiteral("xxcj-package senders --into 接收.sqlite")},
                  sendersCommand});
    specs.append({QStringLiteral("remove"),
                  QStringLiteral("数据包编号|文件名 --into 目标"),
                  QStringLiteral("撤回一次导入（一个事务）：其各表的行、照片、人员、无法拆分的行和数据包记录；"
                                 "最新数据随之回到此前的数据包"),
                  {intoOption()},
                  1,
                  1,
                  false,
                  {QStringLiteral("xxcj-package remove 3 --into 接收.sqlite"),
                   QStringLiteral("xxcj-package remove 20261221183746.he --into postgresql:///xxcj")},
                  removeCommand});
    specs.append(
        {QStringLiteral("export"),
         QStringLiteral("--into 目标 --to 文件.xlsx|文件夹/"),
         QStringLiteral("把当前数据（latest_ 视图）导出为表格：每个文件一张工作表（或一个 CSV 文件），"
                        "以其标题命名，表头为各列的中文标题"),
         {intoOption(),
          {QStringLiteral("to"), QStringLiteral("文件.xlsx|文件夹/"),
           QStringLiteral("以 .xlsx 结尾写一个工作簿；以 / 结尾（或是已有文件夹）每个文件写一个 UTF-8 CSV 文件"), true},
          {QStringLiteral("sender"), QStringLiteral("报送单位"), QStringLiteral("只导出这个报送单位的数据")}},
         0,
         0,
         false,
         {QStringLiteral("xxcj-package export --into 接收.sqlite --to 当前数据.xlsx"),
          QStringLiteral("xxcj-package export --into postgresql:///xxcj --to 某县/ --sender 某县")},
         exportCommand});
    return specs;
}

} // namespace

const QList<CommandSpec> &commandSpecs()
{
    // Built once and kept until the program ends, which keeps the pointers handed out by
    // commandSpec() valid.
    static const QList<CommandSpec> specs = build();
    return specs;
}

const CommandSpec *commandSpec(const QString &name)
{
    // The comparison is exact and respects case; an unknown name gives null, which the caller must
    // check.
    for (const CommandSpec &spec : commandSpecs())
        if (spec.name == name)
            return &spec;
    return nullptr;
}

QString toolHelp()
{
    QString text = QStringLiteral("用法：xxcj-package 命令 [参数] [选项]\n\n命令：\n");
    // All three texts go into one arg() call, which replaces them in a single pass, so a percent
    // sign within one is not taken for a placeholder.
    for (const CommandSpec &spec : commandSpecs())
        text += QStringLiteral("  %1 %2\n      %3\n").arg(spec.name, spec.synopsis, spec.summary);
    text += QStringLiteral("\n每个命令的选项与示例：xxcj-package 命令 --help\n"
                           "退出状态：0 完成；1 发现问题（数据包未通过校验、被拒绝或导入失败）；2 无法执行\n");
    return text;
}

QString commandHelp(const CommandSpec &spec)
{
    QString text =
        QStringLiteral("用法：xxcj-package %1 %2\n%3\n\n选项：\n").arg(spec.name, spec.synopsis, spec.summary);
    for (const OptionSpec &option : spec.options) {
        const QString head =
            QStringLiteral("--") + option.name + (option.value.isEmpty() ? QString() : QLatin1Char(' ') + option.value);
        text += QStringLiteral("  %1\n      %2\n").arg(head, option.help);
    }
    text += QStringLiteral("  --help\n      显示本说明\n\n示例：\n");
    for (const QString &example : spec.examples)
        text += QStringLiteral("  ") + example + QLatin1Char('\n');
    return text;
}

std::optional<ParsedCommand> parseCommand(const CommandSpec &spec, const QStringList &words, QString *error)
{
    ParsedCommand parsed;
    bool plain = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        if (plain || !word.startsWith(QLatin1String("--"))) {
            // An empty word is a variable left unset, never "no package" or "no load".
            if (word.isEmpty()) {
                *error = QStringLiteral("%1 的参数为空").arg(spec.name);
                return std::nullopt;
            }
            parsed.arguments << word;
            continue;
        }
        if (word == QLatin1String("--")) {
            plain = true;
            continue;
        }
        if (word == QLatin1String("--help")) {
            parsed.help = true;
            continue;
        }
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        const QString name = word.mid(2, equals < 0 ? -1 : equals - 2);
        const auto option = std::find_if(spec.options.cbegin(), spec.options.cend(),
                                         [&](const OptionSpec &o) { return o.name == name; });
        if (option == spec.options.cend()) {
            *error = QStringLiteral("%1 没有选项 --%2").arg(spec.name, name);
            return std::nullopt;
        }
        if (option->value.isEmpty()) {
            if (equals >= 0) {
                *error = QStringLiteral("选项 --%1 不带值").arg(name);
                return std::nullopt;
            }
            parsed.options.insert(name, QString());
            continue;
        }
        QString value;
        if (equals >= 0) {
            value = word.mid(equals + 1);
        } else if (i + 1 < words.size()) {
            value = words.at(++i);
        } else {
            *error = QStringLiteral("选项 --%1 缺少值（%2）").arg(name, option->value);
            return std::nullopt;
        }
        if (value.isEmpty()) {
            *error = QStringLiteral("选项 --%1 的值为空").arg(name);
            return std::nullopt;
        }
        if (parsed.options.contains(name)) {
            *error = QStringLiteral("选项 --%1 给了两次").arg(name);
            return std::nullopt;
        }
        parsed.options.insert(name, value);
    }
    if (parsed.help)
        return parsed;
    const qsizetype count = parsed.arguments.size();
    if (count < spec.minArguments || (spec.maxArguments >= 0 && count > spec.maxArguments)) {
        *error = count < spec.minArguments
                     ? QStringLiteral("%1 缺少参数").arg(spec.name)
                     : QStringLiteral("%1 的参数太多：%2").arg(spec.name, parsed.arguments.last());
        return std::nullopt;
    }
    for (const OptionSpec &option : spec.options) {
        if (option.required && !parsed.options.contains(option.name)) {
            *error = QStringLiteral("%1 需要 --%2 %3").arg(spec.name, option.name, option.value);
            return std::nullopt;
        }
    }
    return parsed;
}
