/*
 * Converts dates between stored values, typed text and QDate, and runs a text box with a drop-down
 * calendar on top of those conversions. The text is the value: setValue writes a stored date into
 * it, and value() parses it afresh on each call. The picker date is kept beside it and decides
 * where the calendar opens when the text gives no date. Keystrokes pass the event filter before
 * the line edit sees them, so typed() comes before the text changes and edited() after.
 */
#include "entry/DateField.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

QString formatDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

std::optional<QDate> parseDateText(const QString &text)
{
    // The pattern checks the shape and QDate the day: "2024-2-5" gives 5 February 2024, while
    // "2024-2-30" matches but is refused below.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid() || date.year() < 1)
        return std::nullopt;
    return date;
}

QDate storedDate(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString().trimmed();
    // Ten characters cover "yyyy-MM-dd", so the time in "2024-02-05 10:30:00" is cut off before
    // parsing.
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    return date;
}

DateField::DateField(const QString &pickerName, const QString &textName, QWidget *parent)
    : QWidget(parent),
      m_text(new QLineEdit(this)),
      m_button(new QToolButton(this)),
      m_popup(new QWidget(this, Qt::Popup)),
      m_calendar(new QCalendarWidget(m_popup)),
      m_pickerDate(zeroDate())
{
    setObjectName(pickerName);
    m_text->setObjectName(textName);
    m_button->setObjectName(pickerName + QStringLiteral("_Button"));
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolTip(QStringLiteral("选择日期 (F4)"));
    m_calendar->setObjectName(pickerName + QStringLiteral("_Calendar"));
    m_calendar->setMinimumDate(zeroDate());
    m_calendar->setGridVisible(true);

    // Pasted or dropped text obeys the same rule as typed text.
    m_text->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), m_text));
    // Ten characters is the full length of "yyyy-MM-dd".
    m_text->setMaxLength(10);
    m_text->installEventFilter(this);
    setFocusProxy(m_text);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_text, 1);
    row->addWidget(m_button);

    auto *popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    popupLayout->addWidget(m_calendar);

    connect(m_button, &QToolButton::clicked, this, &DateField::showCalendar);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateField::chooseFromCalendar);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateField::chooseFromCalendar);
    // textEdited stays silent on setText, so loading a value does not count as an operator's
    // change.
    connect(m_text, &QLineEdit::textEdited, this, &DateField::edited);
}

QString DateField::text() const
{
    return m_text->text();
}

void DateField::setText(const QString &text)
{
    m_text->setText(text);
}

bool DateField::isEmpty() const
{
    return m_text->text().isEmpty();
}

bool DateField::isValid() const
{
    return isEmpty() || date().has_value();
}

std::optional<QDate> DateField::date() const
{
    return parseDateText(m_text->text());
}

QVariant DateField::value() const
{
    // Text that is no date also yields NULL, just as empty text does; isValid() tells the two
    // apart.
    const auto parsed = date();
    return parsed ? QVariant(*parsed) : QVariant();
}

void DateField::setValue(const QVariant &stored)
{
    const QDate date = storedDate(stored);
    m_text->setText(formatDate(date));
    // A NULL resets the picker too, so the previous record's day does not linger in the calendar.
    setPickerDate(date.isValid() ? date : zeroDate());
}

void DateField::setPickerDate(const QDate &date)
{
    m_pickerDate = date.isValid() ? date : zeroDate();
}

void DateField::showCalendar()
{
    const auto typedDate = date();
    // Typed text wins over the picker date. If the text gives no date and the picker still holds
    // the zero date, the calendar opens on today.
    QDate shown = typedDate ? *typedDate : m_pickerDate;
    if (shown == zeroDate())
        shown = QDate::currentDate();
    m_calendar->setSelectedDate(shown);
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_calendar->setFocus();
}

bool DateField::isCalendarVisible() const
{
    return m_popup->isVisible();
}

void DateField::chooseFromCalendar(const QDate &date)
{
    m_popup->hide();
    setPickerDate(date);
    m_text->setText(formatDate(date));
    m_text->setFocus();
    // The setText above does not raise textEdited, so the change has to be announced here.
    emit edited();
}

bool DateField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_text || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const int code = key->key();
    if (code == Qt::Key_F4 || (code == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return true;
    }
    // Tested before the text checks, because these keys can carry a control character that the
    // final return would swallow.
    if (code == Qt::Key_Backspace || code == Qt::Key_Delete) {
        emit typed();
        return false;
    }
    const QString text = key->text();
    // Keys that type nothing (arrows, Tab, the form's shortcuts) keep their meaning.
    if (text.isEmpty() || code == Qt::Key_Tab || code == Qt::Key_Backtab || code == Qt::Key_Return
        || code == Qt::Key_Enter || code == Qt::Key_Escape)
        return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        // Copy and select-all change nothing; every other control character is discarded.
        return !(code == Qt::Key_C || code == Qt::Key_A);
    }
    // isDigit() also accepts digits of other scripts, such as full-width ones; the limit of 128
    // keeps the ASCII digits that parseDateText can read.
    if (text.size() == 1 && ((text.at(0).isDigit() && text.at(0).unicode() < 128) || text.at(0) == QLatin1Char('-'))) {
        emit typed();
        return false;
    }
    // Returning true consumes the key, so letters and other signs never reach the line edit.
    return true;
}
