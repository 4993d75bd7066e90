#pragma once

#include "entry/CategoryLayout.h"
#include "entry/FieldBinding.h"

#include <QList>
#include <QScrollArea>
#include <QVariantMap>

#include <memory>
#include <vector>

struct AppContext;
class DateField;
class PhotoBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
struct GridCell;

// Page A "A.基本情况": the identity-number box, the layout's controls and the photo box, each
// bound to its t_jbqk column. Loads from a stored row, gives the values to write and tells
// whether the controls differ from the row.
class BasicPanel : public QScrollArea {
    Q_OBJECT
public:
    BasicPanel(AppContext &ctx, const CategoryLayout &layout, int categoryCode, QWidget *parent = nullptr);

    QLineEdit *idCardBox() const { return m_idCard; }
    QDateEdit *birthDatePicker() const { return m_birthDate; }
    PhotoBox *photoBox() const { return m_photo; }
    DateField *dateFieldFor(const QString &column) const;
    const FieldDef *fieldFor(const QString &column) const;
    // The text of the name box Edit_XM (empty when the layout has none).
    QString nameText() const;

    // Every date picker to the zero date.
    void resetPickers();
    // Every dictionary-backed list gets the current dictionary names.
    void refillDictionaries();
    // Fills every control from the row; nullptr blanks them all.
    void load(const QVariantMap *record);
    // The value a bound column is written with; *bound is false for a column without a control.
    QVariant columnValue(const QString &column, bool *bound) const;
    // Whether a compared control differs from its column of the row (date text boxes are not compared).
    bool differsFrom(const QVariantMap &record) const;
    // The controls in tab order.
    QList<QWidget *> focusChain() const { return m_chain; }

signals:
    // A date text box was typed into (a digit, "-" or backspace) or filled from its calendar.
    void dateTyped();

private:
    void build(const CategoryLayout &layout, int categoryCode);
    // The identity-number row; answers the width of its caption, which the others keep to.
    int addNumberRow(QGridLayout *grid, int maxLength);
    // The layout's fields in their cells; answers the last row in use.
    int addFields(QGridLayout *grid, const QList<FieldDef> &fields, int captionWidth);
    void addHeadings(QGridLayout *grid, const FieldDef &def, const QList<GridCell> &cells);
    void addPhoto(QGridLayout *grid, const CategoryLayout &layout, int categoryCode);
    // The binding of one field, its date signals connected.
    std::unique_ptr<FieldBinding> bind(const FieldDef &def);

    AppContext &m_ctx;
    QWidget *m_content = nullptr;
    QLineEdit *m_idCard = nullptr;
    QDateEdit *m_birthDate = nullptr;
    PhotoBox *m_photo = nullptr;
    std::vector<std::unique_ptr<FieldBinding>> m_bound;
    QList<QWidget *> m_chain;
};
