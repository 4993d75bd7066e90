/*
 * Turns a plain row into one parameterised statement: column names are quoted into the SQL text,
 * values are bound in the same order, and the row's SerialID decides between insert and update.
 */
#include "entry/SubRecordRow.h"

#include "store/Schema.h"
#include "store/Store.h"

std::optional<qint64> writeSubRecordRow(Store &store, const SubRecordRow &row, QString *error)
{
    QStringList names;
    for (const QString &column : row.columns)
        names.append(quotedIdentifier(column));
    QVariantList params = row.values;
    bool ok = false;
    // Without a SerialID the row is inserted with one mark per column, so two columns give "values
    // (?, ?)".
    if (!row.serialId) {
        QStringList marks;
        for (qsizetype i = 0; i < names.size(); ++i)
            marks.append(QStringLiteral("?"));
        ok = store.ExecSql(QStringLiteral("insert into %1 (%2) values (%3)")
                               .arg(quotedIdentifier(row.table), names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                           params);
        if (ok)
            return store.lastInsertRowId();
    } else {
        QStringList sets;
        for (const QString &name : names)
            sets.append(name + QLatin1String(" = ?"));
        // The id's mark comes after the set list, so with 3 columns it must be the 4th parameter.
        params.append(*row.serialId);
        ok = store.ExecSql(QStringLiteral("update %1 set %2 where SerialID = ?")
                               .arg(quotedIdentifier(row.table), sets.join(QLatin1String(", "))),
                           params);
        if (ok)
            return row.serialId;
    }
    if (error)
        *error = store.lastError();
    return std::nullopt;
}
