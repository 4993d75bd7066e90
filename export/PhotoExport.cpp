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
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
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

// The extension as it ends the path, dot included; empty when the file name has none.
QString extensionOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path.mid(dot) : QString();
}

} // namespace

QSize resizePhotoSize(QSize source)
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
    const QSize size = resizePhotoSize(image.size());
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
    // Rows read ahead of the photo whose outcome is told next: enough to keep every scaler busy.
    const qsizetype ahead = qsizetype(workers) * 8;

    // This thread reads the rows and tells the outcomes in row order; the scalers take the
    // photos as the rows come, none waiting for a whole batch. A deque keeps the tasks in place
    // while more are added.
    std::deque<PhotoTask> tasks;
    qsizetype first = 0;  // row number of tasks.front()
    qsizetype given = 0;  // tasks handed out to the scalers
    qsizetype queued = 0; // tasks made so far
    std::vector<char> finished;
    bool noMore = false;
    bool stop = false;
    std::mutex mutex;
    // Scalers wait for work, this thread for a finished photo: each is woken only for its own.
    std::condition_variable workQueued;
    std::condition_variable photoDone;

    auto scale = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            workQueued.wait(lock, [&] { return stop || given < queued || noMore; });
            if (stop || given >= queued)
                return;
            const qsizetype at = given++;
            PhotoTask &task = tasks[size_t(at - first)];
            lock.unlock();
            runTask(task);
            lock.lock();
            finished[size_t(at - first)] = 1;
            photoDone.notify_one();
        }
    };
    std::vector<std::thread> scalers;
    for (int i = 0; i < workers; ++i)
        scalers.emplace_back(scale);

    // Tells the finished photos at the front, in row order; a failure stops the export as if
    // the rows had been done one after the other. wait: until every queued photo is told.
    auto tell = [&](bool wait) {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            if (wait)
                photoDone.wait(lock, [&] { return tasks.empty() || finished.front(); });
            if (tasks.empty() || !finished.front())
                return true;
            const PhotoTask task = std::move(tasks.front());
            tasks.pop_front();
            finished.erase(finished.begin());
            ++first;
            if (!task.error.isEmpty()) {
                result.ok = false;
                result.error = task.error;
                return false;
            }
            lock.unlock();
            if (task.skipped) {
                if (log && !task.logLine.isEmpty())
                    log(task.logLine);
            } else {
                ++result.written;
            }
            lock.lock();
        }
    };
    auto end = [&](bool failed) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            noMore = true;
            stop = failed;
        }
        workQueued.notify_all();
        for (std::thread &scaler : scalers)
            scaler.join();
        // Nothing after a failed photo stays, as if it had never been reached.
        if (failed) {
            for (const PhotoTask &task : tasks) {
                if (!task.skipped)
                    QFile::remove(task.target);
            }
        }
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
        {
            std::unique_lock<std::mutex> lock(mutex);
            photoDone.wait(lock, [&] { return queued - first < ahead || finished.front(); });
            tasks.push_back(std::move(task));
            finished.push_back(0);
            ++queued;
        }
        workQueued.notify_one();
        if (!tell(false)) {
            end(true);
            return result;
        }
    }
    if (!tell(true)) {
        end(true);
        return result;
    }
    end(false);
    if (step == Statement::Step::Error) {
        result.ok = false;
        result.error = statement.errorMessage();
    }
    return result;
}
