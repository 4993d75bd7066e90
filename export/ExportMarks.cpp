/*
 * Stores a batch of marks on a thread that opens its own Store, then queues ended() onto this
 * object's thread. The lambda reads no data member: it owns its lists and shares both atomics.
 * Joining first in start() keeps two runs from overlapping, and the join in the destructor keeps
 * this valid for the queued call.
 */
#include "export/ExportMarks.h"

#include "export/PacedWrites.h"
#include "store/Store.h"

#include <QMetaObject>

ExportMarks::ExportMarks(QObject *parent)
    : QObject(parent)
{
}

ExportMarks::~ExportMarks()
{
    m_stop->store(true);
    if (m_thread.joinable())
        m_thread.join();
}

void ExportMarks::start(const QString &dbPath, const QString &key, QList<qint64> ticked, QList<qint64> unticked,
                        bool skipChangedSince)
{
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_skipChangedSince->store(skipChangedSince);
    m_stop->store(false);
    m_thread = std::thread([this, dbPath, key, ticked = std::move(ticked), unticked = std::move(unticked),
                            skip = m_skipChangedSince, stop = m_stop] {
        if (std::unique_ptr<Store> store = Store::open(dbPath, key)) {
            // The null-safe "is not" also matches a ZT that is NULL, which "<>" would pass over.
            const QString update = QStringLiteral("update t_jbqk set ZT=? where RYID=? and ZT is not ?");
            const QString unlessSaved = update + QStringLiteral(" and not exists (select 1 from chgrecord where "
                                                                "KeyV=t_jbqk.RYID and TableName='RYXX')");
            writePaced(
                *store, unticked.size() + ticked.size(),
                [&](qsizetype at) {
                    // Unticked persons come first: with 2 of them, step 1 is the last unticked one
                    // and step 2 is ticked.at(0).
                    const bool isTicked = at >= unticked.size();
                    const qint64 ryid = isTicked ? ticked.at(at - unticked.size()) : unticked.at(at);
                    const int value = isTicked ? 1 : 0;
                    store->ExecSql(skip->load() ? unlessSaved : update, {value, ryid, value});
                    return true;
                },
                stop.get());
        }
        if (!stop->load())
            QMetaObject::invokeMethod(this, &ExportMarks::ended, Qt::QueuedConnection);
    });
}

void ExportMarks::ended()
{
    m_running = false;
    emit finished();
}
