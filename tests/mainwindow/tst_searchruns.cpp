#include "mainwindow/search/SearchRuns.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The runs of the search engine on their own: a run still going is cancelled by a new one and its
// result never arrives, and a cancelled run reports itself so. A run that reads a named pipe waits
// in the engine until the test opens the pipe's other end, so no run can finish before the test
// has done its part.
class TestSearchRuns : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_folder;

    static SearchRequest request(const QString &expression, const QVector<SearchFile> &files)
    {
        SearchRequest request;
        request.expression = expression;
        request.mode = SearchRequest::FindAll;
        request.codecName = QStringLiteral("UTF-8");
        request.files = files;
        return request;
    }

    QString makePipe(const char *name)
    {
        const QString path = m_folder.filePath(QLatin1String(name));
        if (mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            return QString();
        return path;
    }

    // Opens and closes the pipe's writing end once the engine waits at its reading end; the
    // engine then reads an empty file.
    static bool releasePipe(const QString &path)
    {
        int fd = -1;
        QElapsedTimer waited;
        waited.start();
        while ((fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK)) < 0
               && waited.elapsed() < 60000)
            QTest::qWait(10);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }

private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void aNewRunReplacesTheOneStillGoing()
    {
        const QString pipe = makePipe("held");
        QVERIFY(!pipe.isEmpty());
        SearchRuns runs;
        QSignalSpy finished(&runs, &SearchRuns::signalFinished);
        runs.start(request(QStringLiteral("x"), {SearchFile{pipe, QString(), -1, false}}));
        QVERIFY(runs.isRunActive());
        runs.start(request(QStringLiteral("y"), {SearchFile{QStringLiteral("/a.orv"), QStringLiteral("y y y"), 0, true}}));
        QVERIFY(releasePipe(pipe));

        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        const auto results = finished.at(0).at(0).value<SearchResultSet>();
        QCOMPARE(results.expression, QStringLiteral("y"));
        QVERIFY(!results.cancelled);
        QCOMPARE(results.hitCount(), 3);
        // The engine answers in order, so the replaced run's result came first and was dropped.
        QVERIFY(!runs.isRunActive());
    }

    void cancellingEndsTheLastRun()
    {
        const QString pipe = makePipe("cancelled");
        QVERIFY(!pipe.isEmpty());
        SearchRuns runs;
        QSignalSpy finished(&runs, &SearchRuns::signalFinished);
        runs.start(request(QStringLiteral("x"), {SearchFile{pipe, QString(), -1, false},
                                                 SearchFile{QStringLiteral("/b.orv"), QStringLiteral("x"), 0, true}}));
        runs.cancel();
        QVERIFY(releasePipe(pipe));

        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        const auto results = finished.at(0).at(0).value<SearchResultSet>();
        QVERIFY(results.cancelled);
        // The engine stopped after the held file, before the editor's text.
        QCOMPARE(results.files.size(), 1);
        QVERIFY(!runs.isRunActive());
    }
};

QTEST_MAIN(TestSearchRuns)
#include "tst_searchruns.moc"
