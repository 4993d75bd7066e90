/*
 * Moves text between grid cells and the model through line edits. Commit and close are separate
 * steps: the first runs setModelData(), the second removes the editor without opening another.
 */
#include "admin/DictionaryGrid.h"

#include "admin/DictionaryModel.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

void DictionaryGrid::commitOpenEditor()
{
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QWidget *DictionaryDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    // Up to nine digits with an optional minus sign. An empty text is accepted too and becomes a
    // null ID in the model, while a lone minus sign is refused there.
    if (index.column() == DictionaryModel::ColumnID)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,9}")), edit));
    else
        edit->setMaxLength(50);
    return edit;
}

void DictionaryDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    static_cast<QLineEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
}

void DictionaryDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
}
