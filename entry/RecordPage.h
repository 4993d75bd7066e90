#pragma once

#include "entry/CategoryLayout.h"
#include "entry/FieldBinding.h"

#include <QWidget>

#include <memory>
#include <vector>

struct AppContext;
class QComboBox;
class SubRecordModel;

// A page that shows the first of the person's rows of one table through boxes (single-row
// pages) or one memo bound to CONTENT. Typing into a page without a row starts one through the
// model's new-row handler; when that is refused the typing is undone.
class RecordPage : public QWidget {
    Q_OBJECT
public:
    RecordPage(AppContext &ctx, SubRecordModel *model, const PageDef &page, QWidget *parent = nullptr);

    SubRecordModel *model() const { return m_model; }
    // Shows row 0 of the model, or empty boxes when there is none.
    void refresh();
    // Refills the boxes whose items come from the dictionary.
    void refillDictionaries();
    // The message for a date box whose text is not a date; empty when every box is fine.
    QString invalidEntry() const;
    QWidget *firstBox() const;

private:
    struct Bound {
        std::unique_ptr<FieldBinding> binding;
        int column = -1;
    };

    void build(const PageDef &page);
    void buildMemo(const PageDef &page);
    void buildBoxes(const PageDef &page);
    void connectBox(size_t index);
    // Choosing in source refills the box it cascades to from the dictionary.
    void cascadeFrom(const Bound &source);
    // The operator changed a box: make sure there is a row, then buffer the value.
    void edited(const Bound &bound);

    AppContext &m_ctx;
    SubRecordModel *m_model;
    std::vector<Bound> m_bound;
    bool m_loading = false;
};
