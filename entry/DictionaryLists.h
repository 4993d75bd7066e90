#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class Store;
class SubRecordModel;

// The NAME of every jcxx row of the type, trimmed, in store order.
QStringList dictionaryNames(Store &store, const QString &type);
// Empties the box's text and items, then adds the dictionary names of the type.
void FillDictionaryChoices(Store &store, const QString &type, QComboBox *box);
// The same names as the pick list of one grid column.
void FillPickList(Store &store, const QString &type, SubRecordModel *grid, const QString &column);
