#pragma once

#include "receive/PackageContents.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The entries of a package read ahead on several threads (each with its own reader: DES and
// inflate are what a load waits for), handed over in a fixed order on the loader's thread.
// Memory stays bounded: each entry holds at most a few megabytes until it is taken.
class PrefetchedContents final : public PackageContents {
public:
    // Given the package's entry names, says which the loader will read, in its order.
    using Plan = std::function<QStringList(const QStringList &names)>;

    // nullptr with *problem set when the package cannot be opened. threads >= 1.
    static std::unique_ptr<PrefetchedContents> open(const QString &hePath, const QByteArray &key, const Plan &plan,
                                                    int threads, QString *problem);
    ~PrefetchedContents() override;

    QStringList entryNames() const override;
    // Each entry of the plan once, from any thread; they come fastest in the plan's order.
    bool read(const QString &entry, const Sink &sink, QString *error) override;

    struct Shared;

private:
    PrefetchedContents() = default;
    std::unique_ptr<Shared> m_shared;
};
