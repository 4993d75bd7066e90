#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class Store;

// The NAME of every jcxx row of the type, trimmed, in store order.
QStringList dictionaryNames(Store &store, const QString &type);
// Empties the box's text and items, then adds the dictionary names of the type.
void FillDictionaryChoices(Store &store, const QString &type, QComboBox *box);
