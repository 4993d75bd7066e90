/*
 * Opens the folder, store, prompt and context in that order, as each later one builds on those
 * before. A failed opening returns early and leaves the members made so far to closeFixture.
 */
#include "tests/support/StoreFixture.h"

#include "tests/support/TestContext.h"
#include "tests/support/TestStore.h"

#include <QDir>

bool StoreFixture::openFixture(StoreKind store, Folder folder)
{
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid())
        return false;
    const bool installation = folder == Folder::Installation;
    const QString appDir = installation ? m_dir->filePath(QStringLiteral("app")) : m_dir->path();
    const QString exportDir = m_dir->filePath(QStringLiteral("out"));
    if (installation && (!QDir().mkpath(appDir + QStringLiteral("/Log")) || !QDir().mkpath(exportDir)))
        return false;
    if (store == StoreKind::Fresh) {
        m_store = makeTestStore(appDir);
        if (!m_store)
            return false;
    }
    m_prompt.clear();
    m_prompt.hintAnswers.clear();
    m_prompt.fileAnswers.clear();
    m_ctx = makeTestContext(appDir, m_store.get(), &m_prompt);
    if (installation)
        m_ctx.ExportDir = exportDir + QLatin1Char('/');
    return true;
}

void StoreFixture::closeFixture()
{
    // The context points at the store, and the store's file lies in the folder, so they are
    // released in this order.
    m_ctx = AppContext();
    m_store.reset();
    m_dir.reset();
}
