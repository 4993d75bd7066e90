#include "shell/GbkText.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QStringEncoder>
#include <QTextCursor>

namespace {

int charBytes(const QString &text, qsizetype from, qsizetype count)
{
    return gbkLength(text.mid(from, count));
}

} // namespace

int gbkLength(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QStringEncoder encoder("GBK");
    // A high surrogate at the very end is held back as the start of a pair and would count as
    // nothing; a character after it makes it count as the replacement it becomes anywhere else.
    if (text.back().isHighSurrogate()) {
        const QByteArray flushed = encoder.encode(text + QLatin1Char(' '));
        return int(flushed.size()) - 1;
    }
    const QByteArray bytes = encoder.encode(text);
    return int(bytes.size());
}

QString gbkLeft(const QString &text, int maxBytes)
{
    if (gbkLength(text) <= maxBytes)
        return text;
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype step = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const int bytes = charBytes(text, i, step);
        if (used + bytes > maxBytes)
            break;
        used += bytes;
        i += step;
    }
    return text.left(i);
}

void applyGbkLimit(QLineEdit *edit, int maxBytes)
{
    if (!edit || maxBytes <= 0)
        return;
    // textEdited only reports the operator's edits, so a loaded value is never cut.
    auto previous = std::make_shared<QString>(edit->text());
    QPointer<QLineEdit> guard(edit);
    // The box's own text, not the signal's: a cut made below re-enters before this fires.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [previous, guard](const QString &) {
        if (guard)
            *previous = guard->text();
    });
    QObject::connect(edit, &QLineEdit::textEdited, edit, [guard, maxBytes, previous](const QString &) {
        if (!guard)
            return;
        QString text = guard->text();
        if (gbkLength(text) <= maxBytes)
            return;
        // The inserted characters sit just before the cursor: drop from them until it fits.
        int cursor = guard->cursorPosition();
        qsizetype inserted = qMax<qsizetype>(0, text.size() - previous->size());
        while (inserted > 0 && cursor > 0 && gbkLength(text) > maxBytes) {
            const qsizetype step = (cursor >= 2 && text.at(cursor - 1).isLowSurrogate()) ? 2 : 1;
            text.remove(cursor - step, step);
            cursor -= int(step);
            inserted -= step;
        }
        guard->setText(text);
        guard->setCursorPosition(cursor);
    });
}

GbkMemo::GbkMemo(int maxBytes, QWidget *parent)
    : QPlainTextEdit(parent), m_maxBytes(maxBytes)
{
}

int GbkMemo::roomForInsert() const
{
    if (m_maxBytes <= 0)
        return INT_MAX;
    const QTextCursor cursor = textCursor();
    const int selected = gbkLength(cursor.selectedText());
    return qMax(0, m_maxBytes - gbkLength(toPlainText()) + selected);
}

void GbkMemo::keyPressEvent(QKeyEvent *event)
{
    QString typed = event->text();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        typed = QStringLiteral("\n");
    const bool printable = !typed.isEmpty() && (typed.at(0).isPrint() || typed == QLatin1String("\n"));
    if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && gbkLength(typed) > roomForInsert()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void GbkMemo::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = event->commitString();
    if (!commit.isEmpty() && gbkLength(commit) > roomForInsert()) {
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(gbkLeft(commit, roomForInsert()), event->replacementStart(),
                            event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&cut);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void GbkMemo::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    const QString text = gbkLeft(source->text(), roomForInsert());
    if (!text.isEmpty())
        textCursor().insertText(text);
}
