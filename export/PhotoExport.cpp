#include "export/PhotoExport.h"

#include "store/FileHelpers.h"
#include "store/InstallationPaths.h"
#include "store/Store.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr int kMaxWidth = 240;
constexpr int kMaxHeight = 320;

struct PhotoTask {
    QString source;
    QString target;
    QString logLine; // set for a row skipped with a message
    QString error;   // set when scaling or writing failed
    bool skipped = false;
};

void runTask(PhotoTask &task)
{
    if (task.skipped)
        return;
    QFile::remove(task.target);
    QString error;
    const QByteArray jpeg = ResizePhoto(task.source, &error);
    if (jpeg.isEmpty()) {
        task.error = error;
        return;
    }
    // The work folder is packed and thrown away: a plain owner-only write is enough here, the
    // finished package is what has to be durable. A full disk is told with its reason.
    QFile out(task.target);
    QString reason;
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        task.error = QStringLiteral("无法写入照片文件%1:%2").arg(task.target, out.errorString());
    } else if (!writeAllTo(out.handle(), jpeg.constData(), jpeg.size(), &reason)) {
        out.remove();
        task.error = QStringLiteral("无法写入照片文件%1:%2").arg(task.target, reason);
    }
}

void runTasks(std::vector<PhotoTask> &tasks, int threads)
{
    std::atomic<size_t> next{0};
    auto work = [&]() {
        for (size_t i = next.fetch_add(1); i < tasks.size(); i = next.fetch_add(1))
            runTask(tasks[i]);
    };
    std::vector<std::thread> workers;
    const int count = std::min(threads, int(tasks.size()));
    for (int i = 1; i < count; ++i)
        workers.emplace_back(work);
    work();
    for (std::thread &worker : workers)
        worker.join();
}

// The extension as it ends the path, dot included; empty when the file name has none.
QString extensionOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path.mid(dot) : QString();
}

} // namespace

QSize ResizePhotoSize(QSize source)
{
    if (source.width() <= 0 || source.height() <= 0)
        return {};
    const double byWidth = double(kMaxWidth) / source.width();
    const double byHeight = double(kMaxHeight) / source.height();
    const double factor = byWidth <= byHeight ? byWidth : byHeight;
    // rint rounds a half to the even neighbour; a side never shrinks below one pixel.
    const int width = std::max(1, int(std::rint(source.width() * factor)));
    const int height = std::max(1, int(std::rint(source.height() * factor)));
    return {width, height};
}

QByteArray ResizePhoto(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("照片文件%1无法读取:%2").arg(path, file.errorString());
        return {};
    }
    QImageReader reader(&file, "jpeg");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("照片文件%1无法读取:%2").arg(path, reader.errorString());
        return {};
    }
    const QSize size = ResizePhotoSize(image.size());
    const QImage scaled =
        image.convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = QImage();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    if (!writer.write(scaled)) {
        if (error)
            *error = QStringLiteral("照片文件%1无法转换:%2").arg(path, writer.errorString());
        return {};
    }
    return bytes;
}

PhotoExportResult ExportPhotos(Store &store, const QString &personFilter, const QString &packageFolder,
                               const std::function<void(const QString &)> &log, int threads, const QString &appDir)
{
    PhotoExportResult result;
    Statement statement = store.prepare(QStringLiteral("select IDCARD, RCLX, ZPWJ from t_jbqk ") + personFilter +
                                        QStringLiteral(" and length(ZPWJ)>1 "));
    if (!statement.isValid()) {
        result.ok = false;
        result.error = store.lastError();
        return result;
    }
    const QString picFolder = packageFolder + QStringLiteral("/PIC/");
    const int workers = std::max(1, threads);
    const size_t batchSize = size_t(workers) * 8;
    std::vector<PhotoTask> batch;

    // Scales one batch; files and messages come out in row order, and a failure stops the
    // export as if the rows had been done one after the other.
    auto flush = [&]() {
        runTasks(batch, workers);
        for (size_t i = 0; i < batch.size(); ++i) {
            const PhotoTask &task = batch[i];
            if (!task.error.isEmpty()) {
                for (size_t j = i + 1; j < batch.size(); ++j) {
                    if (!batch[j].skipped)
                        QFile::remove(batch[j].target);
                }
                result.ok = false;
                result.error = task.error;
                return false;
            }
            if (task.skipped) {
                if (log && !task.logLine.isEmpty())
                    log(task.logLine);
            } else {
                ++result.written;
            }
        }
        batch.clear();
        return true;
    };

    Statement::Step step;
    while ((step = statement.step()) == Statement::Step::Row) {
        const QString idCard = statement.text(0);
        const QString category = statement.text(1);
        const QString stored = statement.text(2);
        const QString source = appDir.isEmpty() ? stored : resolvePhotoPath(appDir, stored);
        if (category.isEmpty() || !QFileInfo(source).isFile())
            continue;
        PhotoTask task;
        task.source = source;
        const QString name = category + QLatin1Char('_') + idCard + extensionOf(source);
        // Stored values must not steer a write out of the PIC folder.
        if (!isPlainFileName(name)) {
            task.skipped = true;
            task.logLine = QStringLiteral("照片文件名无效，未导出:%1").arg(name);
        } else {
            task.target = picFolder + name;
        }
        batch.push_back(std::move(task));
        if (batch.size() >= batchSize && !flush())
            return result;
    }
    if (!flush())
        return result;
    if (step == Statement::Step::Error) {
        result.ok = false;
        result.error = statement.errorMessage();
    }
    return result;
}
