#pragma once

#include "store/DeploymentSettings.h"

#include <QString>

// The stored form of an account password: "$S$<log2 N>$<r>$<p>$" followed by base64 of a
// 12-byte random salt and of an 18-byte scrypt output, exactly 50 characters in all.
// A legacy value is a scrambled password of at most 20 typed characters, 40 GBK bytes, so it is
// never 50 characters long and is never taken for a hash. Empty on a failure of the hash function
// or for a cost outside the bounds a stored hash may name.
QString PasswordHash(const QString &password, const PasswordCost &cost = {});

// true when entered matches stored in either form; an empty entry never matches.
bool VerifyPassword(const QString &entered, const QString &stored, OffsetPair accountPair);
bool VerifyPassword(const QString &entered, const QString &stored, const DeploymentSettings &settings);

// true when stored carries the hash form (marker and length); false for anything else.
bool isPasswordHash(const QString &stored);
// true when stored is not in the hash form, so the login reads it with the scrambler and replaces it.
bool isLegacyPassword(const QString &stored);
