#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

// The dictionary grid; a save takes the text still in an open cell editor.
class DictionaryGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    void commitOpenEditor();
};

// Cell editors that only accept what the columns can hold: whole numbers, names of 50 characters.
class DictionaryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};
