#pragma once

#include "shell/FormWidgets.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QListView;
class QModelIndex;
struct AppContext;

class DictionaryGrid;
class DictionaryModel;

// "数据字典": entries of one dictionary type at a time, edited in a grid that writes jcxx.
class DictionaryEditor : public QDialog {
    Q_OBJECT
public:
    explicit DictionaryEditor(AppContext &ctx, QWidget *parent = nullptr);
    ~DictionaryEditor() override;

    // The types every installation has, in the order of the type list.
    static const QStringList &builtInTypes();

    void FormShow();
    // Selects the type list's entry at index and shows its entries.
    void ComboBoxTypeClick(int index);
    void BtnNewClick();
    void BtnDelClick();
    void BtnSaveClick();
    void BtnCloseClick();

    QStringList typeNames() const;
    DictionaryModel *model() const { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onCurrentRowChanged(const QModelIndex &current, const QModelIndex &previous);

    AppContext &m_ctx;
    QComboBox *m_typeCombo = nullptr;
    QListView *m_typeList = nullptr;
    DictionaryGrid *m_grid = nullptr;
    DictionaryModel *m_model = nullptr;
    RecordToolBar m_tools{};
    bool m_shown = false;
    bool m_restoringRow = false;
};
