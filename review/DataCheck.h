#pragma once

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>

#include <atomic>

// How serious a finding is: an error makes the receiving office's data wrong or unreadable,
// a reminder asks the clerk to look.
enum class Severity { Error, Reminder };
QString severityText(Severity severity); // "错误" / "提醒"

// One finding of the data check, with where the operator mends it.
struct Finding {
    int rclx = 0;
    qint64 ryid = 0;
    QString name;
    QString idCard;
    int page = 0;         // 0: page A; k: the k-th page after it; -1: no page of the category shows it
    QString pageCaption;  // "A.基本情况", "B.学习简历"
    QString fieldCaption; // the field's caption, or the column for one without a control
    QString control;      // objectName of the control that holds the value (the grid on a grid page)
    QString column;       // the stored column (on a grid page the grid's column)
    qint64 serialId = 0;  // the sub-record row on a grid page, 0 otherwise
    QString problem;
    Severity severity = Severity::Error;
};
Q_DECLARE_METATYPE(Finding)

struct DataCheckRequest {
    enum class Persons {
        All,     // every person of the account's categories
        Changed, // those with a change record: the candidates of an incremental export
        Listed,  // exactly the persons in listed (what a package carries)
    };
    QString dbPath;
    QString key;           // DatabasePassword
    QString categoryScope; // "(1,3)", as BuildCategoryScope gives it
    Persons persons = Persons::All;
    QList<qint64> listed;
    QDate today;
    int threads = 4; // read-only connections that check tables side by side
    // Findings kept for the list; beyond it they are only counted, so a store full of old
    // data cannot fill the memory. 0 keeps none (the export's check needs the counts alone).
    int listLimit = 100000;
};

// Read and set across threads: the caller watches done/total and may ask for a stop.
struct DataCheckControl {
    std::atomic<bool> cancel = false;
    std::atomic<int> done = 0;
    std::atomic<int> total = 0;
};

struct DataCheckResult {
    bool ok = false;
    bool cancelled = false;
    QString error;
    int checkedPersons = 0;
    QList<Finding> findings; // by category, person and page; at most listLimit of them
    int persons = 0;         // persons with at least one finding
    qint64 errors = 0;       // every finding, also those beyond the list
    qint64 reminders = 0;

    bool isTruncated() const { return errors + reminders > findings.size(); }
};

// The connections a window reads on side by side: half the cores, at most four.
int readerThreads();

// Checks the persons of the request on connections of its own; safe on any thread.
DataCheckResult runDataCheck(const DataCheckRequest &request, DataCheckControl *control = nullptr);

// "有 N 人的数据有待核对（错误 X，提醒 Y）"
QString findingsSummary(const DataCheckResult &result);
