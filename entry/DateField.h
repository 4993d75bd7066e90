#pragma once

#include "entry/IdentityNumber.h"

#include <QDate>
#include <QVariant>
#include <QWidget>

#include <optional>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

// zeroDate() (IdentityNumber.h) is the day a picker shows when never set.
// "yyyy-MM-dd", the program's date format.
QString formatDate(const QDate &date);
// A date typed as year-month-day with "-" between them: a four-digit year, a one- or two-digit
// month and day, blanks around it ignored. nullopt for anything else or a day that does not exist.
std::optional<QDate> parseDateText(const QString &text);
// A stored column value (QDate, "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss" text) as a date; invalid
// for NULL or anything that is not a date.
QDate storedDate(const QVariant &value);

// A date text box with a calendar drop-down. The text box holds the value (empty means NULL);
// typing is limited to digits, "-" and backspace; choosing in the calendar fills the text.
class DateField : public QWidget {
    Q_OBJECT
public:
    // The widget is named pickerName (DT_...), its text box textName (Edit_Top...).
    DateField(const QString &pickerName, const QString &textName, QWidget *parent = nullptr);

    QLineEdit *textBox() const { return m_text; }
    QString text() const;
    void setText(const QString &text);
    bool isEmpty() const;
    // Empty text, or a text that is a date.
    bool isValid() const;
    // The date the text denotes; nullopt when empty or not a date.
    std::optional<QDate> date() const;
    // The column value for the text: NULL when empty, else the date.
    QVariant value() const;
    // Shows a stored value: the text as "yyyy-MM-dd" (empty for NULL), the calendar on that day.
    void setValue(const QVariant &stored);

    QDate pickerDate() const { return m_pickerDate; }
    void setPickerDate(const QDate &date);

    void showCalendar();
    bool isCalendarVisible() const;
    QCalendarWidget *calendar() const { return m_calendar; }

signals:
    // A digit, "-", backspace or delete was typed into the text box.
    void typed();
    // The operator changed the text, by typing or from the calendar.
    void edited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseFromCalendar(const QDate &date);

    QLineEdit *m_text;
    QToolButton *m_button;
    QWidget *m_popup;
    QCalendarWidget *m_calendar;
    QDate m_pickerDate;
};
