/*
 * Checks how turnEngineSandboxOffForRoot reacts to pairs of real and effective user ids. Each row
 * gives two ids and whether the sandbox must go off; the test prepares the process environment,
 * makes the call, then compares the variable it sets and the note it returns.
 */
#include "help/EngineSandbox.h"

#include <QtTest>

class TestEngineSandbox : public QObject
{
    Q_OBJECT

private slots:
    void offForRootOnly_data();
    void offForRootOnly();
};

void TestEngineSandbox::offForRootOnly_data()
{
    QTest::addColumn<uint>("realUser");
    QTest::addColumn<uint>("effectiveUser");
    QTest::addColumn<bool>("off");
    QTest::newRow("root") << 0u << 0u << true;
    QTest::newRow("a user") << 1000u << 1000u << false;
    QTest::newRow("nobody") << 65534u << 65534u << false;
    QTest::newRow("root's powers through the effective id") << 1000u << 0u << true;
    QTest::newRow("root's powers through the real id") << 0u << 1000u << true;
}

void TestEngineSandbox::offForRootOnly()
{
    QFETCH(uint, realUser);
    QFETCH(uint, effectiveUser);
    QFETCH(bool, off);
    // The environment outlives a row: a "1" left by a root row would fail the next row that
    // expects no variable.
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");

    const QString note = turnEngineSandboxOffForRoot(realUser, effectiveUser);

    // An unset variable reads as a null array, which compares equal to an empty one.
    QCOMPARE(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), off ? QByteArray("1") : QByteArray());
    QCOMPARE(note, off ? QStringLiteral("OrvanHelp runs as root, and the web engine refuses its sandbox to root: "
                                        "the help pages are shown without the sandbox.")
                       : QString());
    QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), QByteArray("--disable-gpu"));
}

QTEST_GUILESS_MAIN(TestEngineSandbox)
#include "tst_enginesandbox.moc"
