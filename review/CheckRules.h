#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>

// The rules of the data check, one question each, over stored values; no database, no widget.
// A rule answers the problem in the operator's words, or an empty text when the value is sound.

// The identity number against the check every form applies and against the birth date and
// sex stored beside it. An empty number, or a birth date never set, is the basic fields' rule.
QString identityProblem(const QString &idCard, const QDate &birthDate, const QString &sex);

// The package writes a text as '"' + text + '"' and escapes nothing, so a quote beside one of
// the text's own commas can end the field there: the receiving office then finds more than
// one way to cut the line into its fields and refuses it. utf8 is the stored text; the
// question is asked of it as the writer writes it (trimmed, line feeds dropped).
bool makesLineAmbiguous(QByteArrayView utf8);
QString ambiguousTextProblem();

// Dates as stored, "YYYY-MM-DD" (a time after it is ignored); a value that is no date is no
// finding of these rules.
QString dateOrderProblem(QByteArrayView start, QByteArrayView end);
QString futureDateProblem(QByteArrayView date, const QDate &today);
QString beforeBirthProblem(QByteArrayView start, const QDate &birthDate);
QString ageProblem(const QDate &birthDate, const QDate &today);

// The stored date, or an invalid one when the text holds none.
QDate storedDate(QByteArrayView stored);
// A birth date never set: NULL or the picker's empty value.
bool isUnsetBirthDate(const QDate &birthDate);

// A chosen value that its list (the dictionary type, or the cities of the province) no longer
// holds. list is sorted; an empty value is no finding.
QString notListedProblem(const QString &value, const QStringList &sortedList, const QString &listName);
