#include "tests/support/StoreFixture.h"

#include "tests/support/TestContext.h"
#include "tests/support/TestStore.h"

bool StoreFixture::openFixture(StoreKind store)
{
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid())
        return false;
    if (store == StoreKind::Fresh) {
        m_store = makeTestStore(m_dir->path());
        if (!m_store)
            return false;
    }
    m_prompt.clear();
    m_prompt.hintAnswers.clear();
    m_prompt.fileAnswers.clear();
    m_ctx = makeTestContext(m_dir->path(), m_store.get(), &m_prompt);
    return true;
}

void StoreFixture::closeFixture()
{
    m_ctx = AppContext();
    m_store.reset();
    m_dir.reset();
}
