/*
 * Checks the text that dataSizeText() makes of a byte count: a plain number for bytes, then KB, MB
 * and GB in steps of 1024 with one decimal.
 */
#include "shell/DataSize.h"

#include <QTest>

class TestDataSize : public QObject {
    Q_OBJECT

private slots:
    void sizesReadInTheProgramsUnits_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes") << qint64(980) << QStringLiteral("980 B");
        QTest::newRow("one KB") << qint64(1024) << QStringLiteral("1.0 KB");
        QTest::newRow("a backup") << qint64(176128) << QStringLiteral("172.0 KB");
        // 1048575 bytes are about 1023.999 KB, which would round to 1024.0 KB, so the text moves
        // on to the next unit.
        QTest::newRow("just under a MB") << qint64(1024 * 1024 - 1) << QStringLiteral("1.0 MB");
        QTest::newRow("MB") << qint64(3565158) << QStringLiteral("3.4 MB");
        QTest::newRow("GB") << qint64(1288490189) << QStringLiteral("1.2 GB");
    }

    void sizesReadInTheProgramsUnits()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(dataSizeText(bytes), text);
    }
};

QTEST_APPLESS_MAIN(TestDataSize)
#include "tst_datasize.moc"
