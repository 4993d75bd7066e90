#pragma once

#include "export/ExportJob.h"
#include "shell/AppContext.h"
#include "store/Store.h"
#include "tests/support/ScriptedPrompt.h"

#include <QString>

#include <memory>

// Packages written by the program's own export (file set, CSV writer, photos, the real 7za,
// DES) from a small office store, as a receiving office gets them.
//
// The full package holds three persons: 张三 (category 3, with a photo, a study row, a log
// row), 李四 (category 3, whose achievements text holds "," and "\",\"": only the width of the
// identity number tells how its line in XX21.csv splits) and 王五 (category 7, a work row).
// The incremental package then holds 张三 with a new name, 李四 and a new person 赵六
// (category 7), the last two with a "\",\"" in the text of a column followed by another text
// of a column without a width, so that their lines in XX8.csv cannot be split honestly.
class TestPackages {
public:
    static const QString PackageKey;
    static const QString Id1, Id2, Id3, Id4;
    static const QByteArray AmbiguousText;   // 李四's achievements text
    static const QByteArray UnsplittableText; // the graduate school of 李四 and 赵六 in the second package

    explicit TestPackages(const QString &dir);
    ~TestPackages();

    // false with *why set when a package could not be written.
    bool writeFull(QString *path, QString *why);
    bool writeIncremental(QString *path, QString *why);
    QString deploymentIni() const { return m_ini; }
    // The sender's store, for a test that sends other values than these.
    Store *senderStore() { return m_store.get(); }

private:
    bool exportPackage(ExportKind kind, QString *path, QString *why);

    QString m_dir;
    QString m_ini;
    std::unique_ptr<Store> m_store;
    ScriptedPrompt m_prompt;
    AppContext m_ctx;
};
