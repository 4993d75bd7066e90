#pragma once

#include <QString>

class QLineEdit;

// Which typed characters a text box takes.
enum class KeyFilter {
    None,
    NoDigits, // Edit_XMKeyPress: the digits 0-9 are discarded
    Digits,   // digits and backspace only
    Decimal,  // digits, "." and backspace only
};

// What leaving a text box does to its text.
enum class ExitRule {
    None,
    IntegerText, // a non-empty text becomes the integer it denotes (007 -> 7), else empty
};

// Whether a typed character passes the filter (backspace always does).
bool keyFilterAccepts(KeyFilter filter, QChar c);
// Discards typed characters the filter refuses; pasted text obeys the same rule.
void applyKeyFilter(QLineEdit *edit, KeyFilter filter);
// Leaving the box applies the rule to its text.
void applyExitRule(QLineEdit *edit, ExitRule rule);
// The integer a text denotes without leading zeros (007 -> 7); empty when it is no integer.
QString integerText(const QString &text);
