#include "export/PackageSealer.h"
#include "receive/PrefetchedContents.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

class TestPrefetchedContents : public QObject {
    Q_OBJECT

private slots:
    void oneReaderServesEveryLane();
};

// A machine with few cores gives the read-ahead a single reader. The photos' lane fills its
// read-ahead long before the loader, still busy with the tables, takes a photo: the tables
// must come all the same.
void TestPrefetchedContents::oneReaderServesEveryLane()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir root(dir.filePath(QStringLiteral("content")));
    QVERIFY(root.mkpath(QStringLiteral("DATA")) && root.mkpath(QStringLiteral("PIC")));
    const QByteArray table = "\"IDCARD\",\"XM\",\"BETOSYS\"\r\n\"110101198001010011\",\"张三\",\"3\"";
    QFile csv(root.filePath(QStringLiteral("DATA/XX8.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly) && csv.write(table) == table.size());
    csv.close();
    // Incompressible, so that the archive holds their whole size: more than the lane reads ahead.
    QStringList photos;
    QByteArray bytes(4 << 20, Qt::Uninitialized);
    for (int i = 0; i < 24; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        photos << QStringLiteral("PIC/3_%1.jpg").arg(i);
        QFile photo(root.filePath(photos.last()));
        QVERIFY(photo.open(QIODevice::WriteOnly) && photo.write(bytes) == bytes.size());
    }
    const QString archive = dir.filePath(QStringLiteral("package.zip"));
    QProcess zip;
    zip.setWorkingDirectory(root.path());
    zip.start(QStringLiteral("7za"), {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-mx0"), archive,
                                      QStringLiteral("DATA"), QStringLiteral("PIC")});
    QVERIFY(zip.waitForFinished(120000) && zip.exitCode() == 0);
    const QByteArray key("prefetch.key.0123");
    const QString package = dir.filePath(QStringLiteral("20260305143007.he"));
    QVERIFY(encryptArchive(key, archive, package));

    QString problem;
    const auto plan = [&](const QStringList &) { return QList<QStringList>{photos, {QStringLiteral("DATA/XX8.csv")}}; };
    std::unique_ptr<PrefetchedContents> contents = PrefetchedContents::open(package, key, plan, 1, &problem);
    QVERIFY2(contents, qPrintable(problem));
    // Give the reader time to fill the photos' read-ahead before the table is asked for.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::promise<QByteArray> read;
    std::thread loader([&] {
        QByteArray got;
        QString error;
        contents->read(
            QStringLiteral("DATA/XX8.csv"),
            [&](QByteArrayView chunk) {
                got += chunk;
                return true;
            },
            &error);
        qint64 photoBytes = 0;
        for (const QString &photo : std::as_const(photos))
            contents->read(
                photo,
                [&](QByteArrayView chunk) {
                    photoBytes += chunk.size();
                    return true;
                },
                &error);
        read.set_value(photoBytes == qint64(photos.size()) * bytes.size() ? got : QByteArray("photos short"));
    });
    std::future<QByteArray> done = read.get_future();
    if (done.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        // The reader and the loader wait for each other: nothing can end them.
        std::fprintf(stderr, "FAIL: the table never came while the photos' read-ahead was full\n");
        std::_Exit(1);
    }
    loader.join();
    QCOMPARE(done.get(), table);
}

QTEST_GUILESS_MAIN(TestPrefetchedContents)
#include "tst_prefetchedcontents.moc"
