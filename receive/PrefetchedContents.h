#pragma once

#include "receive/PackageContents.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The entries of a package read ahead on several threads (each with its own reader: DES and
// inflate are what a load waits for), handed over in fixed orders, one per lane: a lane is
// read ahead on its own, so the photos come while the loader is still busy with the tables.
// Memory stays bounded: each lane holds at most some tens of megabytes until they are taken.
class PrefetchedContents final : public PackageContents {
public:
    // Given the package's entry names, says which the loader will read: one order per lane.
    // A lane's readers start with the lane's first entries; lanes have readers in turn,
    // the first lane first, and a reader whose lane is done helps the others.
    using Plan = std::function<QList<QStringList>(const QStringList &names)>;

    // nullptr with *problem set when the package cannot be opened. threads >= 1; each lane gets
    // at least one reader whatever threads says.
    static std::unique_ptr<PrefetchedContents> open(const QString &hePath, const QByteArray &key, const Plan &plan,
                                                    int threads, QString *problem);
    ~PrefetchedContents() override;

    QStringList entryNames() const override;
    // Each entry of the plan once, from any thread; they come fastest in their lane's order.
    bool read(const QString &entry, const Sink &sink, QString *error) override;
    qint64 readAhead(const QString &entry) const override;

    struct Shared;

private:
    PrefetchedContents() = default;
    std::unique_ptr<Shared> m_shared;
};
