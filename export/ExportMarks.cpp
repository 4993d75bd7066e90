#include "export/ExportMarks.h"

#include "store/Store.h"

#include <QElapsedTimer>

namespace {

// Long enough to be worth a commit, short enough that the window never seems to hang.
constexpr int kStepMs = 25;

} // namespace

ExportMarks::ExportMarks(QObject *parent)
    : QObject(parent)
{
    m_next.setSingleShot(true);
    m_next.setInterval(0);
    connect(&m_next, &QTimer::timeout, this, &ExportMarks::step);
}

void ExportMarks::start(Store &store, QList<qint64> ticked, QList<qint64> unticked, bool skipChangedSince)
{
    m_store = &store;
    m_ticked = std::move(ticked);
    m_unticked = std::move(unticked);
    m_nextTicked = 0;
    m_nextUnticked = 0;
    m_skipChangedSince = skipChangedSince;
    m_running = true;
    step();
}

void ExportMarks::finishNow()
{
    while (m_running)
        step();
    m_next.stop();
}

bool ExportMarks::storeOne(qint64 ryid, int value)
{
    QString sql = QStringLiteral("update t_jbqk set ZT=? where RYID=? and ZT is not ?");
    if (m_skipChangedSince)
        sql += QStringLiteral(" and not exists (select 1 from chgrecord where KeyV=t_jbqk.RYID and TableName='RYXX')");
    return m_store->ExecSql(sql, {value, ryid, value});
}

void ExportMarks::step()
{
    QElapsedTimer elapsed;
    elapsed.start();
    {
        // A mark that cannot be stored is left as it was: the next export marks every candidate
        // afresh, and nothing of the package depends on the stored marks.
        Transaction transaction(*m_store);
        while (elapsed.elapsed() < kStepMs) {
            if (m_nextUnticked < m_unticked.size())
                storeOne(m_unticked.at(m_nextUnticked++), 0);
            else if (m_nextTicked < m_ticked.size())
                storeOne(m_ticked.at(m_nextTicked++), 1);
            else
                break;
        }
        transaction.commit();
    }
    if (m_nextUnticked < m_unticked.size() || m_nextTicked < m_ticked.size()) {
        m_next.start();
        return;
    }
    m_running = false;
    m_ticked.clear();
    m_unticked.clear();
    emit finished();
}
