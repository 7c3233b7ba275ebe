/*
 * Has VersionResource read a small text file named after a program with ".version" appended, and
 * compares the returned flag and both strings. Each data row works in a temporary directory of its
 * own, so no row sees another's file. The last test reads the file of the built viewer instead and
 * needs a finished build under ORVAN_PROGRAM_DIR.
 */
#include "platform/VersionResource.h"

#include <QTemporaryDir>
#include <QtTest>

// The product name and version read from the text file beside a program.
class TestVersionResource : public QObject
{
    Q_OBJECT
private slots:
    void readsBothLines_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::newRow("as the build writes it") << QByteArray("ProductName=OrvanHelp\nProductVersion=1.0.6\n") << true
                                                << "OrvanHelp"
                                                << "1.0.6";
        QTest::newRow("CR LF, blanks, other lines, either order")
            << QByteArray("# made by hand\r\n ProductVersion = 2.0 \r\nCompany=x\r\nProductName=Help Viewer\r\n") << true
            << "Help Viewer"
            << "2.0";
        // The name found is kept although read() returns false, so a false result does not mean
        // that both fields are empty.
        QTest::newRow("no version line") << QByteArray("ProductName=OrvanHelp\n") << false << "OrvanHelp"
                                         << "";
        QTest::newRow("empty file") << QByteArray("") << false << ""
                                    << "";
        QTest::newRow("no file") << QByteArray() << false << ""
                                 << "";
    }

    void readsBothLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, found);
        QFETCH(QString, name);
        QFETCH(QString, version);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(QStringLiteral("OrvanHelp"));
        // Null and empty differ here: the "empty file" row creates a file of zero bytes, the "no
        // file" row creates none.
        if (!content.isNull()) {
            // Lives only in this block: its destructor flushes and closes the file before read()
            // opens it.
            QFile file(program + QStringLiteral(".version"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        VersionResource resource;
        QCOMPARE(resource.read(program), found);
        QCOMPARE(resource.productName, name);
        QCOMPARE(resource.productVersion, version);
    }

    void builtViewerHasItsVersion()
    {
        VersionResource resource;
        QVERIFY(resource.read(QStringLiteral(ORVAN_PROGRAM_DIR "/help/OrvanHelp")));
        QCOMPARE(resource.productName, QStringLiteral("OrvanHelp"));
        QCOMPARE(resource.productVersion, QStringLiteral("1.0.6"));
    }
};

QTEST_GUILESS_MAIN(TestVersionResource)
#include "tst_versionresource.moc"
