#pragma once

#include <QHash>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

struct AppContext;
class QLabel;
class QLineEdit;
class SubRecordModel;

// The hint line above every grid.
QString gridHintText();

// Cell editors of a sub-record grid: a drop-down for columns with a pick list (free text still
// accepted), a line edit limited to the column's length otherwise. Entered text goes through
// SubRecordModel::enterText; a text that does not convert is reported by refused().
class SubRecordDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SubRecordDelegate(SubRecordModel *model, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // The next editor opened on index starts with text instead of the cell's value.
    void retryWith(const QModelIndex &index, const QString &text);

signals:
    void refused(const QModelIndex &index, const QString &text, const QString &message) const;
    void postFailed(const QString &message) const;

private:
    SubRecordModel *m_model;
    mutable QHash<QPersistentModelIndex, QString> m_retry;
};

// The table view of a grid page; tells whether a cell editor is open.
class SubRecordView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
};

// One grid page: the hint line, a find bar (Ctrl+F, F3) and the editable grid over a
// SubRecordModel. Moving to another row posts the row left; the down arrow below the last
// row (or Insert) starts a new row; Esc drops the pending edit.
class SubRecordGrid : public QWidget {
    Q_OBJECT
public:
    SubRecordGrid(AppContext &ctx, SubRecordModel *model, const QString &gridName, QWidget *parent = nullptr);
    ~SubRecordGrid() override;

    SubRecordView *view() const { return m_view; }
    SubRecordModel *model() const { return m_model; }
    int currentRow() const;

    // Commits a cell editor that is still open, as leaving the cell would; false when its
    // text was refused (the editor opens again with it).
    bool commitEdit();
    // Posts the pending row and starts a new one below the last; false when refused.
    bool appendRow();

    void showFindBar();
    // Moves to the next cell after the current one whose text contains text (letter case ignored).
    bool findNext(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFindBar(const QString &gridName);
    void setUpView(const QString &gridName);
    void currentRowChanged(const QModelIndex &current, const QModelIndex &previous);
    void cellRefused(const QModelIndex &index, const QString &text, const QString &message);
    int firstVisibleColumn() const;

    AppContext &m_ctx;
    SubRecordModel *m_model;
    SubRecordDelegate *m_delegate;
    QLabel *m_hint;
    QWidget *m_findBar;
    QLineEdit *m_findText;
    SubRecordView *m_view;
    bool m_reverting = false;
    bool m_refused = false;
};
