#pragma once

#include "store/Store.h"

#include <QDialog>
#include <QList>
#include <QVariantList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;
struct AppContext;

class AccountListModel;

// The account editor "用户管理": the text fields are written by statements, the permission
// boxes belong to the current row of the account list and are posted with it.
class TFormSystem_yhxx : public QDialog {
    Q_OBJECT
public:
    explicit TFormSystem_yhxx(AppContext &ctx, QWidget *parent = nullptr);
    ~TFormSystem_yhxx() override;

    // Names of the 17 permission columns in the order of the check boxes' object names
    // DBCheckBoxEh1 .. DBCheckBoxEh17.
    static const QStringList &permissionColumns();

    void FormShow();
    void ADOQuery1AfterScroll();
    void BtnNewClick();
    void BtnDelClick();
    void BtnSaveClick();
    void BtnCloseClick();
    // true when the box may be left (false when the login code was refused).
    bool Edit_LoginCodeExit();

    // Makes the account list's row current, posting the permission changes of the row left.
    void selectRow(int row);
    int currentRow() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void buildUi();
    void openList(const QString &currentLoginCode = {});
    void postPermissions();
    void onPermissionToggled(int index, bool checked);
    bool isNewMode() const;

    AppContext &m_ctx;
    QWidget *m_toolBar = nullptr;
    QPushButton *m_btnNew = nullptr;
    QPushButton *m_btnDel = nullptr;
    QPushButton *m_btnSave = nullptr;
    QPushButton *m_btnClose = nullptr;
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
};
