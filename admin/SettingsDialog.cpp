/*
 * Lets the operator edit the export folder and the compressor program, and stores them through
 * ExportSettings. The first show fills the fields from the store; the save button checks them,
 * writes them back and updates the running AppContext, so the new values count without a restart.
 * The ZIP password makes the same round trip in a hidden field: it is unscrambled on loading and
 * scrambled again on saving, with the same offset pair. Closing the dialog by its other button
 * writes nothing.
 */
#include "admin/SettingsDialog.h"

#include "shell/AppContext.h"
#include "shell/FormWidgets.h"
#include "shell/GbkText.h"
#include "shell/Prompt.h"
#include "store/ExportSettings.h"
#include "store/Scrambler.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Builds the coloured strip at the top of the dialog. The style sheet selects by object name, so
// the name and "#ImageBanner" must stay equal; the selector also keeps the gradient off the labels
// inside. WA_StyledBackground has Qt paint the background from the sheet.
QWidget *banner(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("ImageBanner"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral(
        "#ImageBanner { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2f5c9a, stop:1 #a6caf0); }"));
    panel->setFixedHeight(56);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(16, 6, 16, 6);
    auto *icon = new QLabel(panel);
    icon->setPixmap(panel->style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    auto *title = new QLabel(QStringLiteral("参数设置"), panel);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 20px; font-weight: bold;"));
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addStretch();
    return panel;
}

} // namespace

SettingsDialog::SettingsDialog(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("FormSystem_set"));
    setWindowTitle(QStringLiteral("参数设置"));
    paintWhite(this);
    setFixedSize(454, 289);

    auto *group = new QGroupBox(QStringLiteral("参数："), this);
    group->setObjectName(QStringLiteral("GroupBox1"));

    m_editExportPath = new QLineEdit(group);
    m_editExportPath->setObjectName(QStringLiteral("Edit_ExportPath"));
    // Read-only and filled by the chooser alone; no length cap, which would cut a chosen path short.
    m_editExportPath->setReadOnly(true);
    // Tooltip colours set the read-only path apart from a field that can be typed in.
    QPalette tip = m_editExportPath->palette();
    tip.setColor(QPalette::Base, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::Text, tip.color(QPalette::ToolTipText));
    m_editExportPath->setPalette(tip);

    m_btnOpen = new QPushButton(QStringLiteral("..."), group);
    m_btnOpen->setObjectName(QStringLiteral("btnOpen"));
    // Push buttons in a dialog are auto-default, so without this Enter could open the folder
    // chooser while the button has the focus.
    m_btnOpen->setAutoDefault(false);
    m_btnOpen->setFixedWidth(32);

    m_comboZipPath = new QComboBox(group);
    m_comboZipPath->setObjectName(QStringLiteral("ComboBox_ZipPath"));
    m_comboZipPath->setEditable(true);
    // Text typed into the box is used as it stands and does not become an entry of the list.
    m_comboZipPath->setInsertPolicy(QComboBox::NoInsert);
    m_comboZipPath->addItem(ExportSettings::defaultCompressor());
    // lineEdit() is null until the box has been made editable, so this has to come after
    // setEditable(true).
    applyGbkLimit(m_comboZipPath->lineEdit(), 64);
    // Adding the first item to an empty box selects it. Index -1 undoes that, so the default is
    // offered in the list but not entered.
    m_comboZipPath->setCurrentIndex(-1);

    // Never shown: it carries the stored ZIP password through to the save.
    m_editZipPasswd = new QLineEdit(group);
    m_editZipPasswd->setObjectName(QStringLiteral("Edit_ZipPasswd"));
    m_editZipPasswd->setEchoMode(QLineEdit::Password);
    m_editZipPasswd->setVisible(false);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_editExportPath, 1);
    pathRow->addWidget(m_btnOpen);
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("指定导出目录"), pathRow);
    form->addRow(QStringLiteral("压缩程序名称"), m_comboZipPath);

    const DialogButtons footer = dialogButtons(QStringLiteral("保存(&S)"), QStringLiteral("关闭(&C)"), this);
    m_btnOK = footer.btnOK;
    m_btnCancel = footer.btnCancel;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(banner(this));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 6, 12, 0);
    body->addWidget(group);
    body->addStretch();
    body->addLayout(footer.row);
    layout->addLayout(body, 1);

    connect(m_btnOpen, &QPushButton::clicked, this, &SettingsDialog::btnOpenClick);
    connect(m_btnOK, &QPushButton::clicked, this, &SettingsDialog::BtnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // An editable box consists of two widgets, the box and its line edit. Both are filtered, so
    // Esc is caught whichever of them receives the key.
    m_comboZipPath->installEventFilter(this);
    m_comboZipPath->lineEdit()->installEventFilter(this);
}

// A widget can be shown more than once; the flag limits loading to the first time, so a later show
// does not overwrite what was entered.
void SettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow();
}

void SettingsDialog::FormShow()
{
    // Set here and not in showEvent(), so that a direct call before the first show also counts as
    // the load.
    m_shown = true;
    const ExportSettings settings(*m_ctx.store);
    m_editExportPath->setText(settings.storedFolder());
    // The index is reset before the text is set, because setting it to -1 empties the edit line
    // and would wipe the stored name.
    m_comboZipPath->setCurrentIndex(-1);
    m_comboZipPath->setEditText(settings.storedCompressor());
    m_editZipPasswd->setText(UnscrambleText(settings.storedZipPassword(), m_ctx.deployment.ZipOffsetPair));
    m_btnOpen->setFocus();
}

// Cancelling keeps the folder shown so far. A path with a space, such as "D:/my data", empties the
// field instead, and BtnOKClick() then refuses to save until another folder has been chosen.
void SettingsDialog::btnOpenClick()
{
    const QString chosen = m_ctx.prompt->chooseFolder(QStringLiteral("请指定导出目录"));
    if (chosen.isEmpty())
        return;
    if (chosen.contains(QLatin1Char(' '))) {
        m_editExportPath->clear();
        m_ctx.prompt->hint(QStringLiteral("您所指定的导出目录可能会使程序不能正确运行，请重新指定导出目录！"));
        return;
    }
    m_editExportPath->setText(chosen);
}

// Checks each field just before storing it and stays open with the focus on a field that fails.
// accept() is reached only when both the folder and the compressor have passed.
void SettingsDialog::BtnOKClick()
{
    ExportSettings settings(*m_ctx.store);
    const QString path = m_editExportPath->text().trimmed();
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        m_ctx.prompt->message(QStringLiteral("指定导出目录不存在！"));
        m_editExportPath->setFocus();
        m_editExportPath->clear();
        return;
    }
    settings.setFolder(path);

    const QString program = m_comboZipPath->currentText().trimmed();
    if (program.isEmpty()) {
        m_ctx.prompt->message(QStringLiteral("请指定压缩程序！"));
        m_comboZipPath->setFocus();
        m_comboZipPath->setEditText(QString());
        return;
    }
    settings.setCompressor(program);
    // Must use the same offset pair as FormShow(), or the next load would not give back the same
    // password.
    settings.setZipPassword(ScrambleText(m_editZipPasswd->text().trimmed(), m_ctx.deployment.ZipOffsetPair));

    // ExportDir gets a closing slash, whereas the path handed to the settings is left as entered:
    // "D:/out" becomes "D:/out/", and "D:/" stays as it is.
    m_ctx.ExportDir = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    m_ctx.CompressorProgram = program;
    accept();
}

// watched needs no test, since the filter is installed on the compressor box and its line edit
// alone. Returning true swallows the key before QDialog can turn it into reject().
bool SettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Esc closes the dialog everywhere except in the compressor box.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        return true;
    return QDialog::eventFilter(watched, event);
}
