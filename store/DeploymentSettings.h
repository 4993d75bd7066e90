#pragma once

#include <QString>

#include <optional>

// A pair of byte offsets of the text scrambler.
struct OffsetPair {
    int a = 0;
    int b = 0;
};

// The work factors of a new password hash; a stored hash carries its own, so any cost reads back.
struct PasswordCost {
    int log2N = 17;
    int r = 8;
    int p = 1;
};

// Values fixed for every installation that exchanges data; read from AppDir/deployment.ini.
struct DeploymentSettings {
    QString DatabasePassword;     // 13 characters: A-Z a-z 0-9 _
    QString AdminInitialPassword; // 11 characters: a-z 0-9
    OffsetPair AccountOffsetPair;
    OffsetPair ZipOffsetPair;
    QString PackageKey;           // 22 characters: 0-9 a-z _ .
    PasswordCost passwordCost;    // not read from the file: tests lower it to keep scrypt quick

    // std::nullopt when the file is missing, unreadable or a value is absent or malformed;
    // the error names every such value and the file.
    static std::optional<DeploymentSettings> load(const QString &iniPath, QString *error = nullptr);
    // PackageKey alone, for the package tool: a receiving office's file holds nothing else.
    static std::optional<QString> loadPackageKey(const QString &iniPath, QString *error = nullptr);
};
