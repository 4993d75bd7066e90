#pragma once

#include <QByteArray>
#include <QString>

// DES-ECB under the first 8 bytes of key (zero-extended when shorter); data zero-padded to a
// multiple of 8; raw ciphertext, no IV, no header. Empty data gives empty output.
// Large inputs are split over several threads (ECB blocks are independent).
QByteArray DesEncryptText(const QByteArray &key, const QByteArray &data);

// Creates or replaces path with exactly bytes (owner-only), through a temporary name and a
// rename, so the file is complete or absent.
bool WriteTextFile(const QString &path, const QByteArray &bytes);

enum class ReadBack { Skip, Verify };

// Encrypts the archive into the package under key, streaming; the package appears complete or
// not at all. With ReadBack::Verify every chunk is read back from the package once written and
// decrypted, and must be the archive's bytes again; a chunk that is not sets *problem (which
// place) and nothing is kept. Neither shows anything nor removes anything: safe on any thread.
bool encryptArchive(const QByteArray &key, const QString &archivePath, const QString &packagePath,
                    ReadBack readBack = ReadBack::Skip, QString *problem = nullptr);
