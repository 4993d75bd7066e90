#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

enum class ReadBack { Skip, Verify };

// Turns the compressor's archive into the package (DES-ECB under key, zero-padded, as
// encryptArchive) in pieces of 1 MB on several cores. Started while the compressor still
// writes, it encrypts on threads of its own what the archive already holds; finish() then
// checks every early piece against the archive as the compressor left it (SHA-256), redoes
// what changed or was not there yet, and puts the package in place, synced, under its name.
// Until then only a temporary file beside the package exists, and it goes with the sealer.
class PackageSealer {
public:
    PackageSealer(const QByteArray &key, const QString &archivePath, const QString &packagePath, ReadBack readBack);
    ~PackageSealer();

    // Begins encrypting while the archive grows; call once, before finish().
    void startEarly();
    // Once the compressor has ended. False when the package could not be written; *problem
    // says where when a piece was written but read back wrong (ReadBack::Verify).
    bool finish(QString *problem);
    // Why finish() failed when no piece read back wrong: the system's reason for the package
    // file that could not be made, written or put in place (a full disk says so).
    QString writeFailure() const;
    // Pieces sealed early so far that finish() may keep (for the benchmark and the tests).
    int earlyPieces() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// Encrypts the archive into the package under key, streaming; the package appears complete or
// not at all. With ReadBack::Verify every chunk is read back from the package once written and
// decrypted, and must be the archive's bytes again; a chunk that is not sets *problem (which
// place) and nothing is kept. Neither shows anything nor removes anything: safe on any thread.
bool encryptArchive(const QByteArray &key, const QString &archivePath, const QString &packagePath,
                    ReadBack readBack = ReadBack::Skip, QString *problem = nullptr);
