#pragma once

#include "entry/CategoryLayout.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QComboBox;
class QObject;
class QWidget;
class Store;

// Where a field's controls stand. The basic panel's lists keep a minimum width and take no
// completion; the boxes of a single-row page complete from their items.
enum class FieldPlace { BasicPanel, RecordPage };

// One field's controls bound to its column. Each kind of field has one binding, which creates
// its controls, shows a stored value, gives the value to write and tells whether the controls
// differ from what is stored; the basic panel and the record pages both go through it.
class FieldBinding {
public:
    virtual ~FieldBinding() = default;

    // The controls of def under parent; declaredLength limits a text box without a byte limit
    // of its own (the column's declared length, 0 for none). nullptr for a heading.
    static std::unique_ptr<FieldBinding> create(const FieldDef &def, FieldPlace place, Store &store,
                                                int declaredLength, QWidget *parent);
    // A memo bound to CONTENT, limited to maxLength GBK bytes.
    static std::unique_ptr<FieldBinding> createMemo(const QString &name, int maxLength, QWidget *parent);

    const FieldDef &def() const { return m_def; }
    // What goes into the layout: the control, or a strip holding the field's controls.
    QWidget *cell() const { return m_cell; }
    // The control a caption names and the page focuses.
    QWidget *editor() const { return m_editor; }
    // The field's controls in tab order.
    virtual QList<QWidget *> tabOrder() const { return {m_editor}; }

    // Shows a stored column value; a null value blanks the controls.
    virtual void load(const QVariant &stored) = 0;
    // The value the column is written with.
    virtual QVariant value() const { return text(); }
    // The text the operator sees, as the record pages enter it into their row.
    virtual QString text() const = 0;
    // Whether the controls differ from the stored value; a field not compared never does.
    virtual bool differsFrom(const QVariant &stored) const;
    // False while the controls hold text the column cannot take (a date box that is no date).
    virtual bool isValid() const { return true; }
    // Calls handler whenever the operator changes the value.
    virtual void onEdited(QObject *context, const std::function<void()> &handler) = 0;
    // A date picker back to the zero date.
    virtual void resetPicker() {}
    // A dictionary-backed list gets the current names of its dictionary.
    void refillDictionary(Store &store);

protected:
    FieldBinding(const FieldDef &def, QWidget *cell, QWidget *editor);
    // A stored value as the controls show it: empty for NULL.
    static QString storedText(const QVariant &stored);

private:
    FieldDef m_def;
    QWidget *m_cell;
    QWidget *m_editor;
};
