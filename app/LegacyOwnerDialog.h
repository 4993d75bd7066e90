#pragma once

#include "store/legacy/LegacyImport.h"

#include <QDialog>

class QLineEdit;

// "确认转换": asked at start when the Access file's database password differs from this
// installation's: an account of that file holding 用户管理 confirms that the office converts
// its own file. The file itself checks the account; this only takes it.
class LegacyOwnerDialog : public QDialog {
    Q_OBJECT
public:
    LegacyOwnerDialog(const QString &reason, QWidget *parent = nullptr);

    // Shows the dialog; nullopt when it was cancelled.
    static std::optional<LegacyLogin> ask(const QString &reason);

private:
    void BtnOKClick();

    QLineEdit *m_editLoginCode = nullptr;
    QLineEdit *m_editPasswd = nullptr;
};
