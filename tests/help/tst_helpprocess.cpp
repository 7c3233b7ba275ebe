#include "HelpFixture.h"

#include "TestTimeouts.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

// The test's own, in which the engine finds its switches, among them that its sandbox is off;
// pages log their addresses.
QProcessEnvironment testEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_LOGGING_RULES", "js=true");
    return environment;
}

// OrvanHelp copied beside the fixture help set and run as a child process.
struct HelpProcess
{
    QProcess process;
    QByteArray output;
    QByteArray errors;

    // A launcher, a program and its arguments, runs the viewer in its own place, as its own process.
    HelpProcess(const QString &programDir, const QStringList &arguments,
                const QProcessEnvironment &environment = testEnvironment(), const QStringList &launcher = {})
    {
        process.setProcessEnvironment(environment);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { output += process.readAllStandardOutput(); });
        QObject::connect(&process, &QProcess::readyReadStandardError, [this] { errors += process.readAllStandardError(); });
        const QStringList viewer = launcher + QStringList{programDir + "/OrvanHelp"} + arguments;
        process.start(viewer.first(), viewer.mid(1));
    }
    ~HelpProcess()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    // The number of pages at url that the child has loaded so far.
    int loads(const QString &url) const { return errors.count("loaded:" + url.toUtf8() + "\n"); }
};

// The seccomp modes of the processes below pid; the engine's renderers run in mode 2, filtered,
// when its sandbox is on.
QList<int> seccompModesBelow(qint64 pid)
{
    QList<int> modes;
    const QFileInfoList tasks = QDir(QString("/proc/%1/task").arg(pid)).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &task : tasks) {
        QFile children(task.filePath() + "/children");
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : children.readAll().simplified().split(' ')) {
            QFile status("/proc/" + child + "/status");
            if (child.isEmpty() || !status.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = status.readAll();
            const int field = text.indexOf("\nSeccomp:");
            if (field >= 0)
                modes.append(text.mid(field + 9, text.indexOf('\n', field + 1) - field - 9).trimmed().toInt());
            modes += seccompModesBelow(child.toLongLong());
        }
    }
    return modes;
}

const QByteArray sandboxOffLine = "OrvanHelp runs as root, and the web engine refuses its sandbox to root: the help pages "
                                  "are shown without the sandbox.\n";

} // namespace

class TestHelpProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowIdLineComesFirstAndOnce();
    void followsKeywordsFromStandardInput();
    void twoKeywordsInOneWriteShowTheLast();
    void startsAsRootWithTheSandboxOff();
    void keepsTheSandboxForOtherUsers();
    void versionFileBesideViewer();
    void keywordIsNeverASwitch_data();
    void keywordIsNeverASwitch();
    void hostileFilesLeaveTheViewerRunning_data();
    void hostileFilesLeaveTheViewerRunning();

private:
    QTemporaryDir dir;
    QString url(const QString &page) const { return QUrl::fromLocalFile(dir.path() + "/help/" + page).toString(); }
};

void TestHelpProcess::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QFile::copy(ORVAN_PROGRAM_DIR "/help/OrvanHelp", dir.filePath("OrvanHelp")));
    writeHelpFixture(dir.path());
}

void TestHelpProcess::windowIdLineComesFirstAndOnce()
{
    HelpProcess help(dir.path(), {"print", "get"});
    QVERIFY(help.process.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(help.loads(url("print.html")) == 1, scaledTimeout(60000));
    QVERIFY2(QRegularExpression("^HWND:[0-9]+\n$").match(QString::fromLatin1(help.output)).hasMatch(),
             help.output.constData());
    QCOMPARE(help.process.state(), QProcess::Running);
}

void TestHelpProcess::followsKeywordsFromStandardInput()
{
    HelpProcess help(dir.path(), {QString::fromUtf8("\xc3\xa4 x")});
    QVERIFY(help.process.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(help.loads(url("index.html")) == 1, scaledTimeout(60000));
    QVERIFY(help.output.startsWith("HWND:"));

    help.process.write("get\n");
    QTRY_VERIFY_WITH_TIMEOUT(help.loads(url("get.html")) == 1, scaledTimeout(60000));

    // A flood of lines must neither hang nor kill the viewer: afterwards it still follows keywords.
    QByteArray flood;
    for (int i = 0; i < 20000; ++i)
        flood += (i % 2 ? "PRINT\n" : QByteArray("K\xc3\xa4 %41 \r\n"));
    help.process.write(flood);
    QTRY_VERIFY_WITH_TIMEOUT(help.process.bytesToWrite() == 0, scaledTimeout(60000));
    bool followed = false;
    for (int attempt = 0; attempt < 50 && !followed; ++attempt) {
        help.process.write("pront\n");
        followed = QTest::qWaitFor([&] { return help.loads(url("pront.html")) > 0; }, 400);
    }
    QVERIFY(followed);

    // End of input leaves the viewer running.
    help.process.closeWriteChannel();
    QVERIFY(!help.process.waitForFinished(500));
    QCOMPARE(help.output.count("HWND:"), 1);
}

// Two quick presses of F1: the environment starts the viewer and writes both keywords before
// the viewer reads either.
void TestHelpProcess::twoKeywordsInOneWriteShowTheLast()
{
    HelpProcess help(dir.path(), {});
    QVERIFY(help.process.waitForStarted(10000));
    help.process.write("print\nget\n");
    QTRY_VERIFY_WITH_TIMEOUT(help.loads(url("get.html")) == 1, scaledTimeout(60000));
    QCOMPARE(help.loads(url("print.html")), 0);
    QCOMPARE(help.process.state(), QProcess::Running);
}

// The engine ended a viewer run as root unless it was told to go without its sandbox; a user
// who sets up the machine as root gets no such switch from the environment.
void TestHelpProcess::startsAsRootWithTheSandboxOff()
{
    if (geteuid() != 0)
        QSKIP("needs to run as root");
    QProcessEnvironment environment = testEnvironment();
    environment.remove("QTWEBENGINE_DISABLE_SANDBOX");
    environment.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    HelpProcess help(dir.path(), {"print"}, environment);
    QVERIFY(help.process.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(help.loads(url("print.html")) == 1 || help.process.state() != QProcess::Running,
                             scaledTimeout(60000));
    QVERIFY2(help.process.state() == QProcess::Running, help.errors.right(2000).constData());
    QVERIFY(help.output.startsWith("HWND:"));
    QCOMPARE(help.errors.count(sandboxOffLine), 1);
    const QList<int> modes = seccompModesBelow(help.process.processId());
    QVERIFY(!modes.isEmpty());
    QVERIFY(!modes.contains(2));
}

// Any other user keeps the engine's sandbox: its renderer runs filtered.
void TestHelpProcess::keepsTheSandboxForOtherUsers()
{
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (geteuid() != 0 || setpriv.isEmpty())
        QSKIP("needs root and setpriv to run the viewer as another user");
    const uid_t nobody = 65534;
    QTemporaryDir other;
    QVERIFY(other.isValid());
    QVERIFY(QFile::setPermissions(other.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                    | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QFile::copy(ORVAN_PROGRAM_DIR "/help/OrvanHelp", other.filePath("OrvanHelp")));
    writeHelpFixture(other.path());
    const QString home = other.filePath("home");
    QVERIFY(QDir().mkdir(home));
    QVERIFY(chown(QFile::encodeName(home).constData(), nobody, nobody) == 0);

    QProcessEnvironment environment = testEnvironment();
    environment.remove("QTWEBENGINE_DISABLE_SANDBOX");
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    environment.insert("HOME", home);
    HelpProcess help(other.path(), {"print"}, environment,
                     {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    QVERIFY(help.process.waitForStarted(10000));
    const QString page = QUrl::fromLocalFile(other.path() + "/help/print.html").toString();
    QTRY_VERIFY_WITH_TIMEOUT(help.loads(page) == 1 || help.process.state() != QProcess::Running, scaledTimeout(60000));
    QVERIFY2(help.process.state() == QProcess::Running, help.errors.right(2000).constData());
    QVERIFY(help.output.startsWith("HWND:"));
    QCOMPARE(help.errors.count(sandboxOffLine), 0);
    QTRY_VERIFY_WITH_TIMEOUT(seccompModesBelow(help.process.processId()).contains(2), scaledTimeout(30000));
}

void TestHelpProcess::versionFileBesideViewer()
{
    QFile file(ORVAN_PROGRAM_DIR "/help/OrvanHelp.version");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("ProductName=OrvanHelp\nProductVersion=1.0.6\n"));
}

// The web engine behind the view reads its switches from the program's arguments; a keyword
// that looks like one must stay a keyword, and the program it names must never run.
void TestHelpProcess::keywordIsNeverASwitch_data()
{
    QTest::addColumn<QString>("keyword"); // %1 stands for the program that must not run
    QTest::newRow("renderer prefix") << "--renderer-cmd-prefix=%1";
    QTest::newRow("renderer prefix through a shell") << "--renderer-cmd-prefix=sh %1";
    QTest::newRow("single dash") << "-renderer-cmd-prefix=%1";
}

void TestHelpProcess::keywordIsNeverASwitch()
{
    QFETCH(QString, keyword);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString marker = scratch.filePath("ran");
    const QString program = scratch.filePath("prefix");
    writeHelpFixtureFile(program, "#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\nexec \"$@\"\n");
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // Without its switches in the environment the engine reads them from the arguments, as it
    // does for a user.
    QProcessEnvironment environment = testEnvironment();
    environment.remove("QTWEBENGINE_CHROMIUM_FLAGS");
    HelpProcess help(dir.path(), {keyword.arg(program)}, environment);
    QVERIFY(help.process.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(help.loads(url("index.html")) == 1, scaledTimeout(60000));
    QVERIFY(!QFile::exists(marker));
    QCOMPARE(help.process.state(), QProcess::Running);
    // Standard input still takes keywords.
    help.process.write("print\n");
    QTRY_VERIFY_WITH_TIMEOUT(help.loads(url("print.html")) == 1, scaledTimeout(60000));
    QVERIFY(!QFile::exists(marker));
}

void TestHelpProcess::hostileFilesLeaveTheViewerRunning_data()
{
    QTest::addColumn<QByteArray>("prologue");
    QTest::addColumn<QByteArray>("inside");
    // 30,000 nested elements overflowed the stack of the viewer's XML parser as it started.
    QTest::newRow("nested 30000 deep") << QByteArray()
                                       << QByteArray("<node name=\"n\" ref=\"help/get.html\">").repeated(30000)
                                              + QByteArray("</node>").repeated(30000);
    // Expanded, its entity was 3 billion characters: the start ended in std::bad_alloc.
    QTest::newRow("one entity used a million times") << "<!DOCTYPE c [<!ENTITY e \"" + QByteArray(3000, 'x') + "\">]>"
                                                     << "<x>" + QByteArray("&e;").repeated(1000000) + "</x>";
}

// Contents and index files that took the viewer down as it read them are refused as broken
// files are: the viewer starts without them.
void TestHelpProcess::hostileFilesLeaveTheViewerRunning()
{
    QFETCH(QByteArray, prologue);
    QFETCH(QByteArray, inside);
    QTemporaryDir hostile;
    QVERIFY(hostile.isValid());
    QVERIFY(QFile::copy(ORVAN_PROGRAM_DIR "/help/OrvanHelp", hostile.filePath("OrvanHelp")));
    writeHelpFixture(hostile.path());
    writeHelpFixtureFile(hostile.filePath("help/orvanidecontents.xml"), prologue + "<contents>" + inside + "</contents>");
    writeHelpFixtureFile(hostile.filePath("help/orvanidefunctions.xml"),
                         prologue + "<functions><keyword name=\"PRINT\" ref=\"help/print.html\"/>" + inside + "</functions>");
    HelpProcess help(hostile.path(), {"print"});
    QVERIFY(help.process.waitForStarted(10000));
    const QString start = QUrl::fromLocalFile(hostile.path() + "/help/index.html").toString();
    QTRY_VERIFY_WITH_TIMEOUT(help.loads(start) == 1 || help.process.state() != QProcess::Running, scaledTimeout(60000));
    QVERIFY2(help.process.state() == QProcess::Running, help.errors.right(2000).constData());
    QVERIFY(help.output.startsWith("HWND:"));
    // The index that would have led to the page was refused with the rest of its file.
    QCOMPARE(help.loads(QUrl::fromLocalFile(hostile.path() + "/help/print.html").toString()), 0);
}

QTEST_GUILESS_MAIN(TestHelpProcess)
#include "tst_helpprocess.moc"
