#pragma once

#include "store/DeploymentSettings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

// Text in the double-byte code page of the Chinese UI. Characters GBK cannot hold become "?".
QByteArray toGbk(const QString &text);
QString fromGbk(QByteArrayView bytes);

// The reversible byte scrambler: odd positions (from 1) lose b, even ones gain a, modulo 256,
// then the whole string is reversed. The length never changes.
QByteArray scrambleBytes(QByteArrayView bytes, OffsetPair pair);
QByteArray unscrambleBytes(QByteArrayView bytes, OffsetPair pair);

// The scrambled GBK bytes of text. Scrambled bytes are often not valid GBK, so they are stored
// as they are: bind the QByteArray, which the store writes as a BLOB, and read the value back
// with Store::query or Statement::value (SqlScalar would read the bytes as UTF-8 text).
QByteArray ScrambleText(const QString &text, OffsetPair pair);
// The text that ScrambleText had been given. stored is either the BLOB written by ScrambleText
// (a QByteArray) or a legacy text value, whose GBK bytes are unscrambled.
QString UnscrambleText(const QVariant &stored, OffsetPair pair);
