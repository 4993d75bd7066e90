#pragma once

#include "entry/SubRecordRow.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

struct CategoryDef;
struct SessionInfo;
class Store;

// What a category form holds: a person not yet stored, a stored one, or nothing (between
// BtnClose and the next display).
enum class PersonMode { None, New, Existing };

// One save of a person: its basic information and the pending rows of its sub-record pages.
struct PersonSave {
    PersonMode mode = PersonMode::New;  // New inserts a t_jbqk row; otherwise the stored one is updated
    qint64 personId = 0;                // RYID of the stored person; ignored for a new one
    QString number;                     // the identity number written to IDCARD and the log
    QString loadedNumber;               // the number the stored person was loaded with
    QVariantMap values;                 // t_jbqk columns with a control, and the values they write
    QList<SubRecordRow> subRecords;     // sub-record rows written in the same transaction
};

// How a failed statement is told to the operator: as a failure of the store, never as a finding.
QString storeFailure(const QString &reason);

struct PersonSaveResult {
    bool saved = false;
    qint64 personId = 0; // the RYID written; 0 when nothing was kept
    QList<qint64> subRecordIds; // the SerialID of each of the save's sub-record rows, in order
    QString error;       // why nothing was kept: the store's message or our own
    bool storeReplaced = false; // the store's file was removed or replaced under the program
};

// The statements that read, store and delete one person of a category, so the category form
// only gathers values and shows results. Knows no widget.
class PersonRecords {
public:
    PersonRecords(Store &store, const CategoryDef &def, const SessionInfo &session);

    // The t_jbqk row of number in this category, column name to value; nothing when there is none.
    std::optional<QVariantMap> find(const QString &number);
    // The t_jbqk row of the person personId (RYID) in this category.
    std::optional<QVariantMap> find(qint64 personId);
    // Whether number is taken in this category; nothing when the check cannot run (the
    // store's lastError() says why), which is a failure of the store, never a finding.
    std::optional<bool> numberTaken(const QString &number);

    // Writes the person, its sub-record rows, the number on every sub-record table when it
    // changed, a t_logs row and its change record, in one transaction: either all of it is kept
    // or none. The caller marks its rows as written only when the result says saved.
    PersonSaveResult save(const PersonSave &person);
    // Deletes the person's rows by number from the delete-list tables, t_jbqk and t_logs, and
    // every change record of personId (none when 0). Each statement stands alone, so one that
    // fails does not keep the others from running; false when any of them failed.
    bool remove(const QString &number, qint64 personId);

private:
    std::optional<QVariantMap> findWhere(const QString &condition, const QVariant &key);
    QVariant writeValue(const QString &column, const PersonSave &person, qint64 personId) const;
    bool insertPerson(const PersonSave &person, qint64 personId);
    // false with *gone set when the stored row is no longer there.
    bool updatePerson(const PersonSave &person, bool *gone);
    bool carryNumber(const QString &number, qint64 personId);
    bool logSave(const PersonSave &person, qint64 personId);

    Store &m_store;
    const CategoryDef &m_def;
    const SessionInfo &m_session;
};
