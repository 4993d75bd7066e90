#pragma once

#include <QPlainTextEdit>
#include <QString>

class QLineEdit;

// Entry limits count bytes of the double-byte Chinese encoding: a Chinese character takes two.
int gbkLength(const QString &text);

// The longest prefix of text that fits maxBytes GBK bytes, never splitting a surrogate pair.
QString gbkLeft(const QString &text, int maxBytes);

// Limits what the operator types, pastes or drops into edit to maxBytes GBK bytes; text set by
// the program (a loaded value) is left as it is. A zero or negative limit removes nothing.
void applyGbkLimit(QLineEdit *edit, int maxBytes);

// A memo whose typed and pasted text is limited to a number of GBK bytes. setPlainText is not
// limited, so a stored text always loads whole.
class GbkMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit GbkMemo(int maxBytes, QWidget *parent = nullptr);
    int maxBytes() const { return m_maxBytes; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // Room left for an insertion that replaces the current selection.
    int roomForInsert() const;

    int m_maxBytes;
};
