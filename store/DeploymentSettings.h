#pragma once

#include <QString>

#include <optional>

// A pair of byte offsets of the text scrambler.
struct OffsetPair {
    int a = 0;
    int b = 0;
};

// Values fixed for every installation that exchanges data; read from AppDir/deployment.ini.
struct DeploymentSettings {
    QString DatabasePassword;     // 13 characters: A-Z a-z 0-9 _
    QString AdminInitialPassword; // 11 characters: a-z 0-9
    OffsetPair AccountOffsetPair;
    OffsetPair ZipOffsetPair;
    QString PackageKey;           // 22 characters: 0-9 a-z _ .

    // std::nullopt when the file is missing, unreadable or a value is absent or malformed.
    static std::optional<DeploymentSettings> load(const QString &iniPath, QString *error = nullptr);
};
