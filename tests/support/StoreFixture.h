#pragma once

#include "shell/AppContext.h"
#include "store/Store.h"
#include "tests/support/ScriptedPrompt.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The set-up the window tests share: a fresh temporary application folder, a keyed store with the
// whole schema at its LocalRes.dll, a cleared scripted prompt, and a context over them with the
// quick password cost. A test class derives from it (after QObject), opens it in init() and
// closes it in cleanup(), once its own widgets that use the store are gone.
class StoreFixture {
public:
    enum class StoreKind { Fresh, None };
    // Flat: the temporary folder itself is the application folder. Installation: the application
    // folder is its app/ with a Log/ for the activity log, and the context's ExportDir is an
    // existing out/ beside it, so what an export leaves is all that folder holds.
    enum class Folder { Flat, Installation };

protected:
    // false when the folders or the store cannot be made; callers QVERIFY it.
    [[nodiscard]] bool openFixture(StoreKind store = StoreKind::Fresh, Folder folder = Folder::Flat);
    void closeFixture();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Store> m_store;
    ScriptedPrompt m_prompt;
    AppContext m_ctx;
};
