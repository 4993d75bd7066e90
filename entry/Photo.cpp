/*
 * Keeps one JPEG photo per person in the installation's Photo folder and shows it in a framed box
 * on the form. The free functions build and check paths, re-encode a chosen picture to a fixed
 * frame, and write or remove the file. PhotoBox calls them for the browse button, for backspace
 * and for deleting a person, and the text of its line edit is the path the form stores. Changes by
 * button or backspace end in changed(), which shows the note and emits photoChanged; loading and
 * clearing do not emit it.
 */
#include "entry/Photo.h"

#include "shell/AppContext.h"
#include "shell/GbkText.h"
#include "shell/Prompt.h"
#include "store/FileHelpers.h"
#include "store/InstallationPaths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The format is named here instead of being chosen from the content. A file that cannot be read
// gives a null image, which StorePhoto tests.
QImage decodeJpeg(const QString &path)
{
    QImageReader reader(path, "jpeg");
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

QByteArray encodeStoredPhoto(const QImage &source)
{
    // The whole picture is stretched onto the frame; its aspect ratio is not kept.
    const QImage frame =
        source.convertToFormat(QImage::Format_RGB32)
            .scaled(StoredPhotoWidth, StoredPhotoHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(StoredPhotoQuality);
    // An empty array reports failure. Encoding goes to memory, so a failure here comes before the
    // folder or the old photo is touched.
    if (!writer.write(frame))
        return {};
    return bytes;
}

// An existing folder keeps its permissions; a new one is opened to the owner only. mkdir creates a
// single level, so appDir itself must exist, and the name "Photo" must agree with what
// photoFolder() returns.
bool ensurePhotoFolder(const QString &appDir)
{
    const QString folder = photoFolder(appDir);
    if (QFileInfo(folder).isDir())
        return true;
    return QDir(appDir).mkdir(QStringLiteral("Photo"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

QString photoFolder(const QString &appDir)
{
    return installationPhotoFolder(appDir);
}

QString photoFilePath(const QString &appDir, const QString &idCard, const QString &name, const QString &categoryCode)
{
    // Number "A1", name "B" and code "4" give "A1_B_4.jpg". The same three values give the same
    // path, so a new photo takes the place of the earlier one.
    const QString fileName =
        idCard + QLatin1Char('_') + name + QLatin1Char('_') + categoryCode + QStringLiteral(".jpg");
    if (!isPlainFileName(fileName))
        return {};
    return photoFolder(appDir) + QLatin1Char('/') + fileName;
}

bool isInPhotoFolder(const QString &appDir, const QString &path)
{
    if (appDir.isEmpty() || path.isEmpty() || path.contains(QChar(0)))
        return false;
    const QFileInfo file(path);
    if (!file.isAbsolute() || !isPlainFileName(file.fileName()))
        return false;
    // Compare the real folders, so "..", doubled separators and symbolic links cannot lead out.
    const QString parent = QFileInfo(file.absolutePath()).canonicalFilePath();
    const QString folder = QFileInfo(photoFolder(appDir)).canonicalFilePath();
    // A folder that does not exist resolves to an empty text; without the first test two missing
    // folders would compare equal.
    return !folder.isEmpty() && parent == folder;
}

// The checks run from the name through decoding and encoding to the folder, so bad input ends the
// work before an existing photo is changed.
QString StorePhoto(const QString &appDir, const QString &sourceFile, const QString &idCard, const QString &name,
                   const QString &categoryCode)
{
    const QString target = photoFilePath(appDir, idCard, name, categoryCode);
    if (target.isEmpty())
        return {};
    const QImage source = decodeJpeg(sourceFile);
    if (source.isNull())
        return {};
    const QByteArray jpeg = encodeStoredPhoto(source);
    if (jpeg.isEmpty() || !ensurePhotoFolder(appDir))
        return {};
    // A link of that name is replaced, never written through.
    const QFileInfo existing(target);
    if (existing.isSymLink() && !QFile::remove(target))
        return {};
    if (!writeFileAtomically(target, jpeg, true))
        return {};
    return target;
}

bool deletePhotoFile(const QString &appDir, const QString &path)
{
    const QFileInfo file(path);
    // exists() follows links and is false for one whose target is gone; isSymLink() lets such a
    // link be removed as well.
    if (!(file.exists() || file.isSymLink()) || !isInPhotoFolder(appDir, path))
        return false;
    return QFile::remove(path);
}

PhotoBox::PhotoBox(AppContext &ctx, QWidget *parent)
    : QFrame(parent)
    , m_ctx(ctx)
{
    setFrameShape(QFrame::StyledPanel);

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("ImageZP"));
    m_image->setFixedSize(160, 200);
    // The label is half the stored frame each way, 160 x 200 against 320 x 400, so scaling to fit
    // does not distort a stored photo.
    m_image->setScaledContents(true);
    m_image->setFrameShape(QFrame::Box);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit_ZPWJ"));
    m_edit->setMaxLength(200);
    // Read-only keeps typing and pasting out; the key filter still sees backspace.
    m_edit->setReadOnly(true);
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    m_edit->setPalette(palette);
    m_edit->installEventFilter(this);

    // The last stop of a long tab order: a key of its own, shown on the button.
    m_button = new QPushButton(QStringLiteral("浏览...(Ctrl+O)"), this);
    m_button->setObjectName(QStringLiteral("btnPic"));
    m_button->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(m_button, &QPushButton::clicked, this, &PhotoBox::btnPicClick);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("LabelPhotoNote"));
    m_note->setWordWrap(true);
    m_note->setStyleSheet(QStringLiteral("QLabel { color: #c00000; }"));
    m_note->hide();

    auto *row = new QHBoxLayout;
    row->addWidget(m_edit, 1);
    row->addWidget(m_button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_image, 0, Qt::AlignHCenter);
    layout->addLayout(row);
    layout->addWidget(m_note);
}

void PhotoBox::setPersonSource(std::function<QString()> idCard, std::function<QString()> name)
{
    m_idCard = std::move(idCard);
    m_name = std::move(name);
}

// The limit also decides in btnPicClick whether a new photo's path fits. QLineEdit cuts text that
// is already longer, so set it before loading a person.
void PhotoBox::setMaxLength(int length)
{
    m_edit->setMaxLength(length);
}

QString PhotoBox::ZPWJ() const
{
    return m_edit->text();
}

void PhotoBox::loadZPWJ(const QString &value)
{
    const QString path = value.trimmed();
    m_edit->setText(path);
    showPicture(path);
    // The note speaks of a change not yet saved, so it is hidden once a stored value is loaded.
    m_note->hide();
}

void PhotoBox::clear()
{
    m_edit->clear();
    m_image->clear();
    m_note->hide();
}

// Only the file goes; the box keeps its text and picture. The leading :: is needed because this
// method hides the free function of the same name.
void PhotoBox::deletePhotoFile()
{
    ::deletePhotoFile(m_ctx.AppDir, resolvePhotoPath(m_ctx.AppDir, m_edit->text()));
}

bool PhotoBox::hasPicture() const
{
    return !m_image->pixmap().isNull();
}

void PhotoBox::btnPicClick()
{
    // Calling an empty std::function throws, so a missing source counts as empty text and ends in
    // the hint below.
    const QString idCard = m_idCard ? m_idCard() : QString();
    const QString name = m_name ? m_name() : QString();
    if (idCard.isEmpty()) {
        m_ctx.prompt->hint(QStringLiteral("请输入身份证号码!"));
        return;
    }
    if (name.isEmpty()) {
        m_ctx.prompt->hint(QStringLiteral("请输入姓名"));
        return;
    }
    const QString source = m_ctx.prompt->openFile(QStringLiteral("打开"), QStringLiteral("All (*.jpg *.jpeg)"));
    if (source.isEmpty())
        return;
    // A path the box (and ZPWJ) cannot hold whole would be stored cut off: treat it as an impossible name.
    const QString target = photoFilePath(m_ctx.AppDir, idCard, name, m_categoryCode);
    if (target.isEmpty() || gbkLength(target) > m_edit->maxLength())
        return;
    const QString stored = StorePhoto(m_ctx.AppDir, source, idCard, name, m_categoryCode);
    if (stored.isEmpty())
        return;
    // The text is set before changed() emits, so a slot that reads ZPWJ() already finds the new
    // path.
    m_edit->setText(stored);
    showPicture(stored);
    changed(stored, QStringLiteral("照片已选定，保存后存入本人信息。"));
}

bool PhotoBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress)
        return Edit_ZPWJKeyPress(static_cast<QKeyEvent *>(event));
    return QFrame::eventFilter(watched, event);
}

bool PhotoBox::Edit_ZPWJKeyPress(QKeyEvent *event)
{
    // The path is read from the box, so the file is removed before the text is cleared.
    if (event->key() == Qt::Key_Backspace) {
        ::deletePhotoFile(m_ctx.AppDir, resolvePhotoPath(m_ctx.AppDir, m_edit->text()));
        m_edit->clear();
        m_image->clear();
        changed(QString(), QStringLiteral("照片文件已删除，保存后从本人信息中移除。"));
        return true;
    }
    const QString text = event->text();
    // Printable characters are swallowed. Tab, the arrows and Ctrl+C, whose text is empty or a
    // control character, return false and reach the box.
    return !text.isEmpty() && text.at(0).isPrint();
}

void PhotoBox::changed(const QString &stored, const QString &note)
{
    m_note->setText(note);
    m_note->show();
    emit photoChanged(stored);
}

void PhotoBox::showPicture(const QString &stored)
{
    // A file that is missing or does not decode shows no picture; the person loads regardless.
    // The box keeps the stored text; a moved installation finds the file in its own Photo folder.
    const QString path = resolvePhotoPath(m_ctx.AppDir, stored);
    QImage image;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        image.load(path);
    // Clearing the label also drops an earlier person's picture and makes hasPicture() false.
    if (image.isNull())
        m_image->clear();
    else
        m_image->setPixmap(QPixmap::fromImage(image));
}
