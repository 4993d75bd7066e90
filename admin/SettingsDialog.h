/*
 * Declares the parameter dialog, which loads its fields on the first show and writes them back on
 * saving.
 */
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
struct AppContext;

// "参数设置": the export folder and the compressor, stored in config and applied at once.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(AppContext &ctx, QWidget *parent = nullptr);

    void FormShow();
    void btnOpenClick();
    void BtnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Held by reference, so the context must outlive the dialog.
    AppContext &m_ctx;
    QLineEdit *m_editExportPath = nullptr;
    QPushButton *m_btnOpen = nullptr;
    QComboBox *m_comboZipPath = nullptr;
    QLineEdit *m_editZipPasswd = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
    // Set once FormShow() has run; showEvent() then leaves the fields alone.
    bool m_shown = false;
};
