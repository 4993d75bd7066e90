/*
 * Limits a text box in two layers: an event filter discards single typed characters, and a
 * validator with the same character set covers text that arrives otherwise, such as a paste. A
 * separate exit rule rewrites the text when editing finishes. The character sets stand both in
 * keyFilterAccepts and in the patterns of applyKeyFilter, so a change to one needs the same change
 * in the other.
 */
#include "shell/KeyFilters.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

class TypedCharacterFilter : public QObject {
public:
    TypedCharacterFilter(KeyFilter filter, QObject *parent) : QObject(parent), m_filter(filter) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Arrows, Backspace and Ctrl or Alt combinations carry no single printable character to
        // judge, so they go on to the box.
        if (text.size() != 1 || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        return !keyFilterAccepts(m_filter, text.at(0));
    }

private:
    KeyFilter m_filter;
};

// QChar::isDigit would also accept digits of other scripts, such as full-width ones.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool keyFilterAccepts(KeyFilter filter, QChar c)
{
    if (c == QLatin1Char('\b'))
        return true;
    switch (filter) {
    case KeyFilter::None:
        return true;
    case KeyFilter::NoDigits:
        return !isAsciiDigit(c);
    case KeyFilter::Digits:
        return isAsciiDigit(c);
    case KeyFilter::Decimal:
        return isAsciiDigit(c) || c == QLatin1Char('.');
    }
    return true;
}

void applyKeyFilter(QLineEdit *edit, KeyFilter filter)
{
    if (!edit || filter == KeyFilter::None)
        return;
    edit->installEventFilter(new TypedCharacterFilter(filter, edit));
    QString pattern;
    switch (filter) {
    case KeyFilter::NoDigits:
        pattern = QStringLiteral("[^0-9]*");
        break;
    case KeyFilter::Digits:
        pattern = QStringLiteral("[0-9]*");
        break;
    case KeyFilter::Decimal:
        pattern = QStringLiteral("[0-9.]*");
        break;
    case KeyFilter::None:
        return;
    }
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
}

QString integerText(const QString &text)
{
    bool ok = false;
    // " 007 " gives "7"; "1.5", or a number beyond 64 bits, fails the conversion and gives an
    // empty text.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? QString::number(value) : QString();
}

void applyExitRule(QLineEdit *edit, ExitRule rule)
{
    if (!edit || rule == ExitRule::None)
        return;
    // setText does not raise editingFinished, so the rewrite cannot trigger itself.
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit] {
        if (!edit->text().isEmpty())
            edit->setText(integerText(edit->text()));
    });
}
