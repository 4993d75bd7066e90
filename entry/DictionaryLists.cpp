/*
 * Loads the names of one dictionary type from jcxx and offers them as combo box items or as a grid
 * column's pick list.
 */
#include "entry/DictionaryLists.h"

#include "entry/SubRecordModel.h"
#include "store/Store.h"

#include <QComboBox>

QStringList dictionaryNames(Store &store, const QString &type)
{
    QStringList names;
    const auto rows = store.query(QStringLiteral("select NAME from jcxx where Type = ?"), {type});
    if (!rows)
        return names;
    for (const QVariantList &row : rows->rows)
        names.append(row.value(0).toString().trimmed());
    return names;
}

void FillDictionaryChoices(Store &store, const QString &type, QComboBox *box)
{
    box->clear();
    box->setEditText(QString());
    box->addItems(dictionaryNames(store, type));
    // Qt selects the first item when an empty box is filled; -1 undoes that, so no name looks
    // chosen.
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText(QString());
}

void FillPickList(Store &store, const QString &type, SubRecordModel *grid, const QString &column)
{
    grid->setPickList(column, dictionaryNames(store, type));
}
