#pragma once

#include "entry/CategoryLayout.h"

#include <QString>

class QLineEdit;

// Whether a typed character passes the filter (backspace always does).
bool keyFilterAccepts(KeyFilter filter, QChar c);
// Discards typed characters the filter refuses; pasted text obeys the same rule.
void applyKeyFilter(QLineEdit *edit, KeyFilter filter);
// Leaving the box applies the rule to its text.
void applyExitRule(QLineEdit *edit, ExitRule rule);
// The integer a text denotes without leading zeros (007 -> 7); empty when it is no integer.
QString integerText(const QString &text);
