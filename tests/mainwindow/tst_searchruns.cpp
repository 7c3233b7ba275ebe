#include "mainwindow/search/SearchRuns.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {

// A codec of the test's own: decoding with it waits until the test lets it go, so a run that
// reads a file in it stays in the engine for as long as the test needs.
class HoldingCodec : public QTextCodec
{
public:
    static HoldingCodec &instance()
    {
        // Qt owns every codec made, until the program ends.
        static HoldingCodec *codec = new HoldingCodec;
        return *codec;
    }

    // True once a decoding waits.
    bool waitsForRelease() { return m_entered.tryAcquire(1, 60000); }
    void release() { m_released.release(); }

    QByteArray name() const override { return "x-orvan-test-holding"; }
    int mibEnum() const override { return -4711; }

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *) const override
    {
        m_entered.release();
        m_released.acquire();
        return QString::fromLatin1(in, length);
    }
    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *) const override
    {
        return QString(in, length).toLatin1();
    }

private:
    HoldingCodec() = default;

    mutable QSemaphore m_entered;
    mutable QSemaphore m_released;
};

} // namespace

// The runs of the search engine on their own: a run still going is cancelled by a new one and its
// result never arrives, and a cancelled run reports itself so. A run that reads a file in the
// test's holding codec waits in the engine until the test lets it go, so no run can finish
// before the test has done its part.
class TestSearchRuns : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_folder;
    QString m_held;

    static SearchRequest request(const QString &expression, const QVector<SearchFile> &files,
                                 const QString &codec = QStringLiteral("UTF-8"))
    {
        SearchRequest request;
        request.expression = expression;
        request.mode = SearchRequest::FindAll;
        request.codecName = codec;
        request.files = files;
        return request;
    }

    // A run over the held file, which waits in the engine until the test releases it.
    SearchRequest heldRequest(const QString &expression, QVector<SearchFile> more = {}) const
    {
        more.prepend(SearchFile{m_held, QString(), -1, false});
        return request(expression, more, QString::fromLatin1(HoldingCodec::instance().name()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_held = m_folder.filePath(QStringLiteral("held.orv"));
        QFile file(m_held);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x\n") == 2);
    }

    void aNewRunReplacesTheOneStillGoing()
    {
        SearchRuns runs;
        QSignalSpy finished(&runs, &SearchRuns::signalFinished);
        runs.start(heldRequest(QStringLiteral("x")));
        QVERIFY(HoldingCodec::instance().waitsForRelease());
        QVERIFY(runs.isRunActive());
        runs.start(request(QStringLiteral("y"), {SearchFile{QStringLiteral("/a.orv"), QStringLiteral("y y y"), 0, true}}));
        HoldingCodec::instance().release();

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
        SearchRuns runs;
        QSignalSpy finished(&runs, &SearchRuns::signalFinished);
        runs.start(heldRequest(QStringLiteral("x"), {SearchFile{QStringLiteral("/b.orv"), QStringLiteral("x"), 0, true}}));
        QVERIFY(HoldingCodec::instance().waitsForRelease());
        runs.cancel();
        HoldingCodec::instance().release();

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
