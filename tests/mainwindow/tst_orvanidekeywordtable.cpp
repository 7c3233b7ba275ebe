/*
 * Checks where the main window looks for its keyword table and what it reports about it. Each data
 * row puts a table beside the program, in a temporary working folder, in both or in neither, then
 * builds a window with that folder current. The test compares the opening keywords held by the
 * window's indenter and the text in its log. Cleanup undoes the files and the folder change, so
 * that rows stay independent.
 */
#include "IsolatedHome.h"
#include "editor/AutoIndenter.h"
#include "mainwindow/OrvanIDE.h"
#include "views/OrvanViewTextEdit.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// This program is built into a folder of its own, so that it may put a keyword table beside
// itself as an installation does without another test's window reading it.
class TestOrvanIDEKeywordTable : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QTemporaryDir m_work;
    QString m_before;

    static QString besideProgram() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("keywords.csv")); }

    static bool write(const QString &path, const QByteArray &bytes)
    {
        // The file closes when it goes out of scope on return, so the bytes are on disk before a
        // window is built.
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_work.isValid());
        useIsolatedHome(m_home);
        m_before = QDir::currentPath();
    }

    void cleanup()
    {
        // Runs after every row. A table left beside the program would win over the next row's
        // working folder, and a leftover pipe would make mkfifo fail.
        QDir::setCurrent(m_before);
        QFile::remove(besideProgram());
        QFile::remove(m_work.filePath(QStringLiteral("keywords.csv")));
    }

    void tableIsFoundFromAnyWorkingFolder_data()
    {
        QTest::addColumn<QByteArray>("installed");
        QTest::addColumn<QByteArray>("working");
        QTest::addColumn<bool>("workingIsPipe");
        QTest::addColumn<QStringList>("opening");
        QTest::addColumn<QString>("message");
        const QByteArray installed("keyword;kind\nIf;open\nEnd If;close\n");
        // The entry Do;open still yields "do", although this table also gives one reading error.
        const QByteArray foreign("name;value\nDo;open\nx;y\n");
        QTest::newRow("installed, started elsewhere") << installed << QByteArray() << false << QStringList{"if"} << "";
        QTest::newRow("installed wins over a foreign file") << installed << foreign << false << QStringList{"if"} << "";
        QTest::newRow("only in the working folder") << QByteArray() << foreign << false << QStringList{"do"}
                                                    << "1 Error(s) reading keywords.csv. Please reinstall OrvanIDE.";
        QTest::newRow("none") << QByteArray() << QByteArray() << false << QStringList()
                              << "Cannot open keywords.csv. Please reinstall OrvanIDE.";
        // Opening a pipe for plain reading waits until a writer appears, and none does here, so a
        // window that tried would hang. The row expects the same message as for a missing table.
        QTest::newRow("a pipe in the working folder") << QByteArray() << QByteArray() << true << QStringList()
                                                      << "Cannot open keywords.csv. Please reinstall OrvanIDE.";
    }

    void tableIsFoundFromAnyWorkingFolder()
    {
        QFETCH(QByteArray, installed);
        QFETCH(QByteArray, working);
        QFETCH(bool, workingIsPipe);
        QFETCH(QStringList, opening);
        QFETCH(QString, message);
        // Empty bytes mean that no file is made, not an empty one.
        if (!installed.isEmpty())
            QVERIFY(write(besideProgram(), installed));
        const QString inWorkingFolder = m_work.filePath(QStringLiteral("keywords.csv"));
        if (!working.isEmpty())
            QVERIFY(write(inWorkingFolder, working));
        if (workingIsPipe)
            QCOMPARE(mkfifo(QFile::encodeName(inWorkingFolder).constData(), 0600), 0);
        // Must precede the window, whose keywords and log are checked straight after construction.
        QVERIFY(QDir::setCurrent(m_work.path()));
        OrvanIDE window{QString()};
        QCOMPARE(window.autoIndenter().openingKeywords(), opening);
        auto *log = window.findChild<OrvanViewTextEdit *>();
        QVERIFY(log);
        const QString text = log->toPlainText();
        if (message.isEmpty())
            QVERIFY2(!text.contains(QStringLiteral("keywords.csv")), qPrintable(text));
        else
            QVERIFY2(text.contains(message), qPrintable(text));
    }
};

QTEST_MAIN(TestOrvanIDEKeywordTable)
#include "tst_orvanidekeywordtable.moc"
