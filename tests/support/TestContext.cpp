/*
 * Puts the caller's store and prompt pointers into a fresh context with cheap password hashing.
 */
#include "tests/support/TestContext.h"

AppContext makeTestContext(const QString &appDir, Store *store, Prompt *prompt)
{
    AppContext ctx;
    ctx.AppDir = appDir;
    ctx.store = store;
    ctx.prompt = prompt;
    ctx.deployment.passwordCost = QuickPasswordCost;
    return ctx;
}
