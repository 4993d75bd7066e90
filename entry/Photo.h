#pragma once

#include <QFrame>
#include <QString>

#include <functional>

struct AppContext;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

inline constexpr int StoredPhotoWidth = 320;
inline constexpr int StoredPhotoHeight = 400;
inline constexpr int StoredPhotoQuality = 90;

// AppDir/Photo.
QString photoFolder(const QString &appDir);
// AppDir/Photo/<number>_<name>_<code>.jpg; empty when that is not one plain file name
// (a "/" or NUL in the number or name, or a name too long for the file system).
QString photoFilePath(const QString &appDir, const QString &idCard, const QString &name, const QString &categoryCode);
// true when path names a file directly inside AppDir/Photo.
bool isInPhotoFolder(const QString &appDir, const QString &path);
// Decodes source as a JPEG, stretches it onto 320 x 400, encodes it at quality 90 and writes it
// (owner-only, through a temporary name) as the person's photo file. The path written, or empty
// on any failure, in which case nothing was written.
QString StorePhoto(const QString &appDir, const QString &sourceFile, const QString &idCard, const QString &name,
                   const QString &categoryCode);
// Removes the file when it exists and lies inside AppDir/Photo; a path elsewhere is left alone.
bool deletePhotoFile(const QString &appDir, const QString &path);

// The framed photo box of the basic-information tab: ImageZP (160 x 200), Edit_ZPWJ (the
// path written to ZPWJ; only backspace acts on it) and btnPic "浏览..." (Ctrl+O). A photo
// chosen or removed belongs to the person from the next save on, as the note under it says.
class PhotoBox : public QFrame {
    Q_OBJECT
public:
    PhotoBox(AppContext &ctx, QWidget *parent = nullptr);

    // Where btnPicClick reads the current identity number and name (Edit_IDCARD, Edit_XM).
    void setPersonSource(std::function<QString()> idCard, std::function<QString()> name);
    void setCategoryCode(const QString &code) { m_categoryCode = code; }
    void setMaxLength(int length); // 200; category 4 uses 100

    // The photo box text, as written to ZPWJ.
    QString ZPWJ() const;
    // Loading a person: the trimmed value; the picture when the file exists and decodes.
    void loadZPWJ(const QString &value);
    // Empties the box and the picture without touching any file.
    void clear();
    // Deleting a person: removes the file named in the box (inside AppDir/Photo only).
    void deletePhotoFile();
    bool hasPicture() const;

    QLabel *imageZP() const { return m_image; }
    QLineEdit *editZPWJ() const { return m_edit; }
    QPushButton *btnPic() const { return m_button; }
    QLabel *note() const { return m_note; }

public slots:
    void btnPicClick();

signals:
    // The box text changed through the button or backspace.
    void photoChanged(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // true when the key was consumed: backspace removes the photo, other characters are dropped.
    bool Edit_ZPWJKeyPress(QKeyEvent *event);
    void showPicture(const QString &stored);
    void changed(const QString &stored, const QString &note);

    AppContext &m_ctx;
    QString m_categoryCode;
    std::function<QString()> m_idCard;
    std::function<QString()> m_name;
    QLabel *m_image = nullptr;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_button = nullptr;
    QLabel *m_note = nullptr;
};
