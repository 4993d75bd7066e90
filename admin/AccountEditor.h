#pragma once

#include "shell/FormWidgets.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QModelIndex;
class QTableView;
struct AppContext;

class AccountListModel;

// The account editor "用户管理": the text fields are written by statements, the permission
// boxes belong to the current row of the account list and are posted with it.
class AccountEditor : public QDialog {
    Q_OBJECT
public:
    explicit AccountEditor(AppContext &ctx, QWidget *parent = nullptr);
    ~AccountEditor() override;

    // The 17 permission columns; entry i belongs to the check box DBCheckBoxEh<i+1>.
    static const QStringList &permissionColumns();

    void FormShow();
    void ADOQuery1AfterScroll();
    void BtnNewClick();
    void BtnDelClick();
    void BtnSaveClick();
    void BtnCloseClick();
    // false when the typed login code was refused and the box emptied.
    bool Edit_LoginCodeExit();

    // Makes a row of the account list current, as choosing it in the list does.
    void selectRow(int row);
    int currentRow() const;
    AccountListModel *model() const { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildFields();
    QWidget *buildPermissionPanel();
    void buildGrid();
    void chainTabOrder();
    void connectControls();
    void openList(const QString &currentLoginCode);
    void onCurrentRowChanged(const QModelIndex &current, const QModelIndex &previous);
    void onPermissionToggled(int box, bool checked);
    bool isNewMode() const;

    AppContext &m_ctx;
    RecordToolBar m_tools{};
    QLineEdit *m_editLoginCode = nullptr;
    QLineEdit *m_editUserName = nullptr;
    QLineEdit *m_editPasswd = nullptr;
    QComboBox *m_combClassType = nullptr;
    QGroupBox *m_permissionGroup = nullptr;
    QList<QCheckBox *> m_permissionBoxes;
    QTableView *m_grid = nullptr;
    AccountListModel *m_model = nullptr;
    bool m_shown = false;
    bool m_filling = false;
    bool m_checkingLoginCode = false;
};
