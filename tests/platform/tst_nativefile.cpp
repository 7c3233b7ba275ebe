#include "NativeFile.h"

#include <QtTest>
#include <QTemporaryDir>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestNativeFile : public QObject
{
    Q_OBJECT
private slots:
    // What stands under both names afterwards: the moved bytes or nothing; "<dir>" for a folder.
    void replace_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QByteArray>("fromAfter");
        QTest::addColumn<QByteArray>("toAfter");
        QTest::newRow("over a longer file") << QByteArray("new") << QByteArray("old and longer") << true << QByteArray() << QByteArray("new");
        QTest::newRow("over an empty file") << QByteArray("new") << QByteArray("") << true << QByteArray() << QByteArray("new");
        QTest::newRow("to a free name") << QByteArray("new") << QByteArray() << true << QByteArray() << QByteArray("new");
        QTest::newRow("onto a folder") << QByteArray("new") << QByteArray("<dir>") << false << QByteArray("new") << QByteArray("<dir>");
        // The target is removed before the move fails: it is gone.
        QTest::newRow("missing source over a file") << QByteArray() << QByteArray("old") << false << QByteArray() << QByteArray();
    }

    void replace()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, replaced);
        QFETCH(QByteArray, fromAfter);
        QFETCH(QByteArray, toAfter);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("out.bin.part"));
        const QString target = dir.filePath(QStringLiteral("out.bin"));
        if (!from.isNull())
            writeFile(source, from);
        if (to == "<dir>")
            QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
        else if (!to.isNull())
            writeFile(target, to);

        QCOMPARE(NativeFile::replace(source, target), replaced);
        QCOMPARE(QFile::exists(source), !fromAfter.isNull());
        if (!fromAfter.isNull())
            QCOMPARE(readFile(source), fromAfter);
        if (toAfter == "<dir>")
            QVERIFY(QFileInfo(target + QStringLiteral("/inside")).isDir());
        else if (toAfter.isNull())
            QVERIFY(!QFile::exists(target));
        else
            QCOMPARE(readFile(target), toAfter);
    }
};

QTEST_GUILESS_MAIN(TestNativeFile)
#include "tst_nativefile.moc"
