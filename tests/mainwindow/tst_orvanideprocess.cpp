/*
 * Drives the built program from outside and judges it by its windows, exit codes, settings file
 * and child processes. Apart from the help test, each test prepares a temporary home, starts the
 * program with an environment for that home, finds its windows by title on the X display and sends
 * them close requests. Settings are read back only after the process has ended, since the program
 * writes them on closing. The class keeps no data, but the tests share one display and search it
 * by title, so each waits for its processes to end before it finishes normally.
 */
#include "SimulatorProcess.h"
#include "TestTimeouts.h"
#include "XWindows.h"
#include "app/AppConstants.h"
#include "app/SettingsStore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <csignal>
#include <sys/stat.h>

using namespace XWindows;

// OrvanIDE as a user starts it: its own process on a real X server, a fresh home with a
// settings file that names the module simulator's pseudo-terminal. The window is found by its
// title, photographed, and closed the way a window manager closes it.
class TestOrvanIDEProcess : public QObject
{
    Q_OBJECT
private:
    // The command lines of a process's children.
    static QMap<qint64, QStringList> childrenOf(qint64 pid)
    {
        // The kernel keeps a list of children for each thread, so all threads are asked: a child
        // started from a worker thread is missing from the main thread's list. The result maps
        // process id to argument list.
        QMap<qint64, QStringList> children;
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile list(tasks.filePath(task + QStringLiteral("/children")));
            // A thread or child can end between being listed and being opened. It is then skipped,
            // so the result is a snapshot and callers that wait for a child have to ask again.
            if (!list.open(QIODevice::ReadOnly))
                continue;
            // The ids are separated by spaces with one after the last, so "12 34 " splits into
            // "12", "34" and an empty piece, which is dropped.
            for (const QByteArray &child : list.readAll().split(' ')) {
                if (child.trimmed().isEmpty())
                    continue;
                QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(QString::fromLatin1(child.trimmed())));
                if (!commandLine.open(QIODevice::ReadOnly))
                    continue;
                QStringList parts;
                for (const QByteArray &part : commandLine.readAll().split('\0'))
                    parts << QString::fromUtf8(part);
                // Each argument ends with a null byte, so a program with one argument splits into
                // two parts and an empty one, removed here. An empty command line splits into a
                // single empty part and leaves an empty list.
                parts.removeLast();
                children.insert(child.trimmed().toLongLong(), parts);
            }
        }
        return children;
    }

private slots:
    void startShowAndClose()
    {
        // Windows are searched, photographed and closed through X11, which needs a test run on an
        // X server and not on another Qt platform.
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        // A start gives up early when the simulator is slow to say its device on a loaded machine.
        std::unique_ptr<SimulatorProcess> started;
        for (int attempt = 0; attempt < 10 && !started; ++attempt) {
            // Each attempt uses a new object, and a failed one is dropped at once, which keeps the
            // loop going. After it, the pointer holds a started simulator or null after ten
            // failures.
            started = std::make_unique<SimulatorProcess>();
            if (!started->start())
                started.reset();
        }
        QVERIFY(started);
        SimulatorProcess &simulator = *started;

        QTemporaryDir home;
        QVERIFY(home.isValid());
        QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString dataHome = home.filePath(QStringLiteral("data"));
        const QString settingsPath = settingsFileUnder(dataHome);
        QDomDocument settings = SettingsStore::newDocument();
        QDomElement communications = settings.createElement(QStringLiteral("Communications"));
        // The device path differs from run to run, so it is put into the settings before the
        // start, and the same value is expected back after the close.
        communications.setAttribute(QStringLiteral("COMPORT"), simulator.devicePath());
        settings.documentElement().appendChild(communications);
        // With a settings file already in place the main window is the first one to wait for;
        // firstStartOffersOtherVersions covers a start without it.
        QVERIFY(SettingsStore::saveDocument(settingsPath, settings));

        QProcess ide;
        const QProcessEnvironment environment = windowedEnvironment(home, dataHome);
        ide.setProcessEnvironment(environment);
        // ORVAN_PROGRAM_DIR is a string literal from the build, joined to the program's name by
        // the compiler because the two literals stand side by side.
        ide.setProgram(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanIDE"));
        ide.start();
        QVERIFY2(ide.waitForStarted(30000), qPrintable(ide.errorString()));

        Display *display = XOpenDisplay(nullptr);
        QVERIFY(display);
        const Window window = waitForWindow(display, QStringLiteral("OrvanIDE v6.2.0"));
        QVERIFY(window != 0);

        // The picture is taken once the window shows more than its background.
        QImage shot = settledShot(window);
        QVERIFY(!shot.isNull());
        // The settings name no size here, so only a lower limit is checked: the default window
        // must be at least 600 by 400.
        QVERIFY(shot.width() >= 600 && shot.height() >= 400);
        // Saving an image does not create folders, so the artifact folder has to exist first. An
        // existing one is no error.
        QDir().mkpath(QStringLiteral(ORVAN_ARTIFACT_DIR));
        QVERIFY(shot.save(QStringLiteral(ORVAN_ARTIFACT_DIR "/orvanide-mainwindow.png")));

        sendClose(display, window);
        // Waiting for the end matters for all that follows: the standard error is complete and the
        // settings are written only then.
        QVERIFY(ide.waitForFinished(60000));
        XCloseDisplay(display);
        const QByteArray errors = ide.readAllStandardError();
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(ide.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ide.exitCode(), 0);
        // Qt prints this when a thread object is destroyed before its thread has finished, so its
        // absence shows that closing the window waited for the threads.
        QVERIFY2(!errors.contains("QThread: Destroyed while thread is still running"), errors.constData());

        QDomDocument written;
        QVERIFY(SettingsStore::loadDocument(settingsPath, written));
        const QDomElement root = written.documentElement();
        QCOMPARE(root.attribute(QStringLiteral("IDEVERSION")), QStringLiteral("6.2.0"));
        QCOMPARE(root.firstChildElement(QStringLiteral("Communications")).attribute(QStringLiteral("COMPORT")),
                 simulator.devicePath());
        // No language was put into the file beforehand, so this value is the default that the
        // program wrote itself.
        QCOMPARE(root.firstChildElement(QStringLiteral("Language")).attribute(QStringLiteral("LANGUAGE")),
                 QStringLiteral("English"));
    }

    // Closing the program and starting it again brings back its editors with their cursor and
    // scroll position, the search options and histories, the recent files and the geometry.
    void restartKeepsTheWorkspace()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString dataHome = home.filePath(QStringLiteral("data"));
        const QString settingsPath = settingsFileUnder(dataHome);
        const QString first = home.filePath(QStringLiteral("long.orv"));
        const QString second = home.filePath(QStringLiteral("short.orv"));
        const QString recent = home.filePath(QStringLiteral("recent.orv"));
        {
            // The block ends the life of both file objects, which flushes and closes them before
            // the program reads the files.
            QFile file(first);
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (int i = 0; i < 200; ++i)
                file.write("Print " + QByteArray::number(i) + "\r\n");
            QFile other(second);
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("End\r\n");
        }
        QDomDocument settings = SettingsStore::newDocument();
        QDomElement root = settings.documentElement();
        // A QDomElement is a handle to a node in the document, so attributes set on the returned
        // copy land in the tree. That is why a call below can set an attribute straight on the
        // temporary it gets back.
        auto section = [&settings](QDomElement parent, const QString &name) {
            QDomElement element = settings.createElement(name);
            parent.appendChild(element);
            return element;
        };
        QDomElement geometry = section(root, QStringLiteral("Geometry"));
        geometry.setAttribute(QStringLiteral("XPOS"), 30);
        geometry.setAttribute(QStringLiteral("YPOS"), 40);
        geometry.setAttribute(QStringLiteral("WIDTH"), 1100);
        geometry.setAttribute(QStringLiteral("HEIGHT"), 700);
        geometry.setAttribute(QStringLiteral("MAXIMIZED"), 0);
        QDomElement search = section(root, QStringLiteral("SearchOptions"));
        search.setAttribute(QStringLiteral("CASESENSITIVE"), 1);
        search.setAttribute(QStringLiteral("SEARCHALLSCOPE"), 1);
        QDomElement words = section(search, QStringLiteral("FindWords"));
        section(words, QStringLiteral("WORD0")).setAttribute(QStringLiteral("NAME"), QStringLiteral("Print"));
        section(words, QStringLiteral("WORD1")).setAttribute(QStringLiteral("NAME"), QStringLiteral("End"));
        QDomElement recentFiles = section(root, QStringLiteral("RecentFiles"));
        // The two entries are expected to fare differently. The file recent.orv is never created
        // and is not opened, and stays in the list; long.orv is also an open editor below and has
        // to drop out of it.
        section(recentFiles, QStringLiteral("FILE0")).setAttribute(QStringLiteral("FILENAME"), recent);
        section(recentFiles, QStringLiteral("FILE1")).setAttribute(QStringLiteral("FILENAME"), first);
        QDomElement editors = section(root, QStringLiteral("EditorFiles"));
        QDomElement file = section(editors, QStringLiteral("FILE0"));
        file.setAttribute(QStringLiteral("NAME"), first);
        file.setAttribute(QStringLiteral("VIEW"), 1);
        QDomElement cursor = section(file, QStringLiteral("CURSOR"));
        // This file is not the one in front when the window closes, so its cursor and scroll
        // position also have to survive in a tab that is not shown.
        cursor.setAttribute(QStringLiteral("CURSORLINE"), 120);
        cursor.setAttribute(QStringLiteral("CURSORPOSITION"), 3);
        cursor.setAttribute(QStringLiteral("SCROLLXPOSITION"), 0);
        cursor.setAttribute(QStringLiteral("SCROLLYPOSITION"), 100);
        QVERIFY(SettingsStore::saveDocument(settingsPath, settings));

        const QProcessEnvironment environment = windowedEnvironment(home, dataHome);
        Display *display = XOpenDisplay(nullptr);
        QVERIFY(display);
        // The first start also opens a file of its command line; the second starts bare.
        for (const QStringList &arguments : {QStringList{second}, QStringList()}) {
            // The settings written in one round are the input of the next. The second round has no
            // arguments, so short.orv can only come from what the first one saved, and the same
            // checks must hold again.
            QProcess ide;
            ide.setProcessEnvironment(environment);
            ide.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanIDE"), arguments);
            QVERIFY2(ide.waitForStarted(30000), qPrintable(ide.errorString()));
            const Window window = waitForWindow(display, QStringLiteral("OrvanIDE v6.2.0"));
            QVERIFY(window != 0);
            XWindowAttributes attributes;
            // A window can be found by its title before it is on the screen. The condition fills
            // the attributes at each try, so the size used below is from the try that found it
            // viewable.
            QTRY_VERIFY_WITH_TIMEOUT(XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable,
                                     60000);
            // The program scales by the screen's resolution, so the window shows the stored size
            // times one factor for both sides.
            const double factor = attributes.width / 1100.0;
            // A window of 1375 by 875 gives 1.25 on both sides and passes; 1375 by 700 gives 1.25
            // and 1.0 and fails. The tolerance of 0.01 allows about 7 pixels of height for
            // rounding.
            QVERIFY2(factor >= 1.0 && factor < 2.0 && qAbs(attributes.height / 700.0 - factor) < 0.01,
                     qPrintable(QStringLiteral("%1x%2").arg(attributes.width).arg(attributes.height)));
            sendClose(display, window);
            QVERIFY(ide.waitForFinished(60000));
            QCOMPARE(ide.exitCode(), 0);

            QDomDocument written;
            QVERIFY(SettingsStore::loadDocument(settingsPath, written));
            const QDomElement saved = written.documentElement();
            const QDomElement savedGeometry = saved.firstChildElement(QStringLiteral("Geometry"));
            // The size is stored without the screen's factor. If the scaled size were saved, a
            // factor of 1.25 would turn 1100 into 1375 after one run and more after the next.
            QCOMPARE(savedGeometry.attribute(QStringLiteral("WIDTH")), QStringLiteral("1100"));
            QCOMPARE(savedGeometry.attribute(QStringLiteral("HEIGHT")), QStringLiteral("700"));
            const QDomElement savedSearch = saved.firstChildElement(QStringLiteral("SearchOptions"));
            QCOMPARE(savedSearch.attribute(QStringLiteral("CASESENSITIVE")), QStringLiteral("1"));
            QCOMPARE(savedSearch.attribute(QStringLiteral("SEARCHALLSCOPE")), QStringLiteral("1"));
            QStringList savedWords;
            // Siblings are visited in document order, so the comparison below also checks that the
            // history keeps its order.
            for (QDomElement w = savedSearch.firstChildElement(QStringLiteral("FindWords")).firstChildElement();
                 !w.isNull(); w = w.nextSiblingElement())
                savedWords << w.attribute(QStringLiteral("NAME"));
            QCOMPARE(savedWords, QStringList({QStringLiteral("Print"), QStringLiteral("End")}));
            QStringList savedRecent;
            for (QDomElement r = saved.firstChildElement(QStringLiteral("RecentFiles")).firstChildElement(); !r.isNull();
                 r = r.nextSiblingElement())
                savedRecent << r.attribute(QStringLiteral("FILENAME"));
            // The list holds exactly one entry: the seeded long.orv has left it, and short.orv has
            // not been added by being open.
            QCOMPARE(savedRecent, QStringList({recent}));
            const QDomElement savedEditors = saved.firstChildElement(QStringLiteral("EditorFiles"));
            // In the first round this is the file from the command line; in the second it must be
            // in front again because the settings say so.
            QCOMPARE(savedEditors.attribute(QStringLiteral("VISIBLEFILE")), second);
            const QDomElement savedFirst = savedEditors.firstChildElement(QStringLiteral("FILE0"));
            QCOMPARE(savedFirst.attribute(QStringLiteral("NAME")), first);
            const QDomElement savedCursor = savedFirst.firstChildElement(QStringLiteral("CURSOR"));
            QCOMPARE(savedCursor.attribute(QStringLiteral("CURSORLINE")), QStringLiteral("120"));
            QCOMPARE(savedCursor.attribute(QStringLiteral("CURSORPOSITION")), QStringLiteral("3"));
            QCOMPARE(savedCursor.attribute(QStringLiteral("SCROLLYPOSITION")), QStringLiteral("100"));
            QCOMPARE(savedEditors.firstChildElement(QStringLiteral("FILE1")).attribute(QStringLiteral("NAME")), second);
            // A third entry would mean that a file was opened twice, for example once from the
            // settings and once more from the command line.
            QVERIFY(savedEditors.firstChildElement(QStringLiteral("FILE2")).isNull());
        }
        XCloseDisplay(display);
    }

    void helpPrintsAndExits()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcess ide;
        // No window is expected, so the plain system environment will do, with the home and the
        // data folder redirected to keep the user's own out of the test.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        ide.setProcessEnvironment(environment);
        ide.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanIDE"), {QStringLiteral("--help")});
        // The program has to end by itself, as nobody closes it. This wait also fails if it could
        // not be started.
        QVERIFY(ide.waitForFinished(60000));
        QCOMPARE(ide.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ide.exitCode(), 0);
        const QByteArray out = ide.readAllStandardOutput();
        // The output is passed on as the failure message, so a wrong help text can be read in the
        // test log.
        QVERIFY2(out.contains("Usage:") && out.contains("--help"), out.constData());
    }

    // A second start with a file hands the file to the running instance and ends at once; the
    // first instance opens it, which moves its file-dialog folder to the file's folder, kept in
    // the settings it writes when it closes. The name is given relative to where the second
    // start runs, as a user types it. (Files still open when the window closes are not in the
    // recent-files list: that list names closed files.)
    void secondStartHandsItsFileOver()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString dataHome = home.filePath(QStringLiteral("data"));
        const QString settingsPath = settingsFileUnder(dataHome);
        // The second file gets a folder of its own. With both files in one folder, the saved path
        // could not tell which of them was opened last.
        const QString handedFolder = home.filePath(QStringLiteral("handed"));
        QVERIFY(QDir().mkpath(handedFolder));
        const QString first = home.filePath(QStringLiteral("first.orv"));
        const QString second = handedFolder + QStringLiteral("/second.orv");
        for (const QString &path : {first, second}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Print 1\r\n");
        }
        QDomDocument settings = SettingsStore::newDocument();
        settings.documentElement().appendChild(settings.createElement(QStringLiteral("Appearance")));
        QVERIFY(SettingsStore::saveDocument(settingsPath, settings));

        const QProcessEnvironment environment = windowedEnvironment(home, dataHome);
        QProcess ide;
        ide.setProcessEnvironment(environment);
        ide.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanIDE"), {first});
        QVERIFY2(ide.waitForStarted(30000), qPrintable(ide.errorString()));

        Display *display = XOpenDisplay(nullptr);
        QVERIFY(display);
        // The next start needs a running instance to hand its file to, so it waits until the first
        // one shows its window.
        const Window window = waitForWindow(display, QStringLiteral("OrvanIDE v6.2.0"));
        QVERIFY(window != 0);

        QProcess other;
        other.setProcessEnvironment(environment);
        // Only this process runs in the file's folder. The bare name second.orv therefore has to
        // be resolved against the second start's directory, not the first instance's, for the
        // expected folder to come out.
        other.setWorkingDirectory(handedFolder);
        other.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanIDE"), {QStringLiteral("second.orv")});
        QVERIFY(other.waitForFinished(60000));
        QCOMPARE(other.exitStatus(), QProcess::NormalExit);
        QCOMPARE(other.exitCode(), 0);
        // A folder handed over next is refused with a message box; the first instance handles
        // what it is handed in order, so once the box is up the second file has been opened.
        QProcess folder;
        folder.setProcessEnvironment(environment);
        folder.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanIDE"), {home.path()});
        QVERIFY(folder.waitForFinished(60000));
        QCOMPARE(folder.exitCode(), 0);
        Window box = 0;
        // The macro repeats the search until it finds a window or the time is up. The assignment
        // inside the condition keeps the window found, which is needed to close it.
        QTRY_VERIFY_WITH_TIMEOUT((box = findWindow(display, DefaultRootWindow(display), QStringLiteral("Error"))) != 0,
                                 60000);
        sendClose(display, box);
        // The main window gets its close request only once the box has gone, so the two closes
        // cannot run into each other.
        QTRY_VERIFY_WITH_TIMEOUT(findWindow(display, DefaultRootWindow(display), QStringLiteral("Error")) == 0, 60000);

        sendClose(display, window);
        QVERIFY(ide.waitForFinished(60000));
        XCloseDisplay(display);
        QCOMPARE(ide.exitCode(), 0);

        QDomDocument written;
        QVERIFY(SettingsStore::loadDocument(settingsPath, written));
        // The folder passed last was refused, so the path must still be that of second.orv, and
        // not the home folder, where first.orv lies.
        QCOMPARE(written.documentElement().firstChildElement(QStringLiteral("Paths")).attribute(QStringLiteral("EDITORFILEPATH")),
                 QDir::toNativeSeparators(handedFolder));
    }

    // A named pipe handed over held the running window in its open until some process wrote to
    // the pipe. It is refused unopened, with a message that names it, and the window goes on.
    void handedOverPipeIsRefused()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString dataHome = home.filePath(QStringLiteral("data"));
        QDomDocument settings = SettingsStore::newDocument();
        settings.documentElement().appendChild(settings.createElement(QStringLiteral("Appearance")));
        QVERIFY(SettingsStore::saveDocument(settingsFileUnder(dataHome), settings));
        const QString pipe = home.filePath(QStringLiteral("pipe.orv"));
        // Opening a pipe for reading blocks until there is a writer, and this test never provides
        // one. A window that opened it would hang, and the waits below would run out.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

        const QProcessEnvironment environment = windowedEnvironment(home, dataHome);
        QProcess ide;
        ide.setProcessEnvironment(environment);
        ide.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanIDE"), QStringList());
        QVERIFY2(ide.waitForStarted(30000), qPrintable(ide.errorString()));
        Display *display = XOpenDisplay(nullptr);
        QVERIFY(display);
        // A failed check returns from the test function at once; the guard closes the display on
        // those paths as well.
        const auto closeDisplay = qScopeGuard([display] { XCloseDisplay(display); });
        const Window window = waitForWindow(display, QStringLiteral("OrvanIDE v6.2.0"));
        QVERIFY(window != 0);

        QProcess other;
        other.setProcessEnvironment(environment);
        other.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanIDE"), {pipe});
        QVERIFY(other.waitForFinished(60000));
        QCOMPARE(other.exitCode(), 0);
        Window box = 0;
        QTRY_VERIFY_WITH_TIMEOUT((box = findWindow(display, DefaultRootWindow(display), QStringLiteral("Error"))) != 0,
                                 scaledTimeout(60000));
        // The box is photographed before it is closed, so the wording of the message can be looked
        // at afterwards; the test itself checks only the title.
        const QImage shot = settledShot(box);
        QVERIFY(!shot.isNull());
        QDir().mkpath(QStringLiteral(ORVAN_ARTIFACT_DIR));
        QVERIFY(shot.save(QStringLiteral(ORVAN_ARTIFACT_DIR "/orvanide-pipe-refused.png")));
        sendClose(display, box);
        QTRY_VERIFY_WITH_TIMEOUT(findWindow(display, DefaultRootWindow(display), QStringLiteral("Error")) == 0,
                                 scaledTimeout(60000));
        sendClose(display, window);
        // A window stuck in opening the pipe could not act on the close request, so a normal end
        // shows that it went on.
        QVERIFY(ide.waitForFinished(60000));
        QCOMPARE(ide.exitCode(), 0);
        // Refusing the pipe must not remove it. Asking whether it exists does not open it, so this
        // check cannot block.
        QVERIFY(QFileInfo(pipe).exists());
    }

    // A newcomer's first window has no settings file until it closes. A file opened from the
    // file manager meanwhile goes to that window without offering the take-over again.
    void newcomerSecondStartHandsItsFileOverWithoutAsking()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString dataHome = home.filePath(QStringLiteral("data"));
        const QString handed = home.filePath(QStringLiteral("handed.orv"));
        {
            QFile file(handed);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Print 1\r\n");
        }
        // No settings file is prepared, which is what brings up the take-over dialog at the first
        // start.
        const QProcessEnvironment environment = windowedEnvironment(home, dataHome);
        QProcess ide;
        ide.setProcessEnvironment(environment);
        ide.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanIDE"), QStringList());
        QVERIFY2(ide.waitForStarted(30000), qPrintable(ide.errorString()));
        Display *display = XOpenDisplay(nullptr);
        QVERIFY(display);
        const Window takeOver = waitForWindow(display, QStringLiteral("Take over settings"));
        QVERIFY(takeOver != 0);
        // Closing the dialog declines the offer, and the program goes on to its main window.
        sendClose(display, takeOver);
        const Window window = waitForWindow(display, QStringLiteral("OrvanIDE v6.2.0"));
        QVERIFY(window != 0);
        // The loop below looks for the same title on the whole display. A dialog left over from
        // the first instance would be taken for one of the second start.
        QVERIFY(waitUntilGone(display, QStringLiteral("Take over settings")));

        QProcess other;
        other.setProcessEnvironment(environment);
        other.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanIDE"), {handed});
        QVERIFY2(other.waitForStarted(30000), qPrintable(other.errorString()));
        const QDeadlineTimer deadline(60000);
        // A dialog would keep the second start running, and a single long wait would end in a bare
        // timeout. Looking for the dialog between short waits names the cause at once and closes
        // the dialog before failing.
        while (other.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            const Window asked = findWindow(display, DefaultRootWindow(display), QStringLiteral("Take over settings"));
            if (asked != 0) {
                sendClose(display, asked);
                QFAIL("the second start offered the take-over again");
            }
            // Waits at most 100 milliseconds before the next look and returns earlier if the
            // process ends.
            other.waitForFinished(100);
        }
        // Tells a process that ended from a loop that ran out of time; only then does the exit
        // code mean anything.
        QCOMPARE(other.state(), QProcess::NotRunning);
        QCOMPARE(other.exitCode(), 0);

        sendClose(display, window);
        QVERIFY(ide.waitForFinished(60000));
        XCloseDisplay(display);
        QCOMPARE(ide.exitCode(), 0);
        // The handed file was open when the window closed, so the settings list it among the editors.
        QDomDocument written;
        QVERIFY(SettingsStore::loadDocument(settingsFileUnder(dataHome), written));
        // Nothing else was opened, so the first entry has to be the handed file. A missing list
        // gives a null element, whose empty name fails the comparison.
        const QDomElement editor =
            written.documentElement().firstChildElement(QStringLiteral("EditorFiles")).firstChildElement();
        QCOMPARE(QFileInfo(editor.attribute(QStringLiteral("NAME"))).fileName(), QStringLiteral("handed.orv"));
    }

    // Without settings of its own the program first offers those of other versions; declining
    // starts it with the defaults.
    void firstStartOffersOtherVersions()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString dataHome = home.filePath(QStringLiteral("data"));
        const QString organisation = dataHome + '/' + AppConstants::organisationFolderName + '/';
        // The folder carries only the first three characters of the version: 6.2.0 gives 6.2. The
        // path is put together by hand here, next to the 6.1 folder that plays the other version.
        const QString settingsPath = organisation + AppConstants::applicationName + ' '
                                     + AppConstants::applicationVersion.left(3) + QStringLiteral("/ide.xml");
        QDomDocument older = SettingsStore::newDocument();
        QDomElement language = older.createElement(QStringLiteral("Language"));
        // German is chosen because it differs from the default: if the declined settings were used
        // after all, the language saved at the end would show it.
        language.setAttribute(QStringLiteral("LANGUAGE"), QStringLiteral("Deutsch"));
        older.documentElement().appendChild(language);
        older.documentElement().appendChild(older.createElement(QStringLiteral("Appearance")));
        older.documentElement().setAttribute(QStringLiteral("IDEVERSION"), QStringLiteral("6.1.0"));
        QVERIFY(SettingsStore::saveDocument(organisation + AppConstants::applicationName + QStringLiteral(" 6.1/ide.xml"),
                                            older));

        const QProcessEnvironment environment = windowedEnvironment(home, dataHome);
        QProcess ide;
        ide.setProcessEnvironment(environment);
        ide.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanIDE"), QStringList());
        QVERIFY2(ide.waitForStarted(30000), qPrintable(ide.errorString()));

        Display *display = XOpenDisplay(nullptr);
        QVERIFY(display);
        // The title is expected in English although the older settings say German, so a language
        // that is merely on offer must not affect the dialog.
        const Window dialog = waitForWindow(display, QStringLiteral("Take over settings"));
        QVERIFY(dialog != 0);
        QImage shot = settledShot(dialog);
        QVERIFY(!shot.isNull());
        QDir().mkpath(QStringLiteral(ORVAN_ARTIFACT_DIR));
        QVERIFY(shot.save(QStringLiteral(ORVAN_ARTIFACT_DIR "/orvanide-takeover.png")));
        // While the question is open, nothing may have been written for this version. A file
        // created too early would make the next start believe that the offer had been answered.
        QVERIFY(!QFile::exists(settingsPath));

        sendClose(display, dialog);
        const Window window = waitForWindow(display, QStringLiteral("OrvanIDE v6.2.0"));
        QVERIFY(window != 0);
        sendClose(display, window);
        QVERIFY(ide.waitForFinished(60000));
        XCloseDisplay(display);
        QCOMPARE(ide.exitCode(), 0);
        QDomDocument written;
        QVERIFY(SettingsStore::loadDocument(settingsPath, written));
        // The default language in the new file shows that closing the dialog took nothing over
        // from version 6.1.
        QCOMPARE(written.documentElement().firstChildElement(QStringLiteral("Language")).attribute(QStringLiteral("LANGUAGE")),
                 QStringLiteral("English"));
    }
    // A legacy file of this version that holds only the language: the program itself, started
    // from the build's program folder, offers the take-over in German and then opens its window.
    void germanStartFromLegacyLanguage()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString dataHome = home.filePath(QStringLiteral("data"));
        // This is the folder of the running version, not of another one as in
        // firstStartOffersOtherVersions. Only the file name ide.ini marks the settings as legacy.
        const QString settingsFolder = dataHome + '/' + AppConstants::organisationFolderName + '/'
                                       + AppConstants::applicationName + ' ' + AppConstants::applicationVersion.left(3) + '/';
        QDomDocument legacy = SettingsStore::newDocument();
        QDomElement language = legacy.createElement(QStringLiteral("Language"));
        language.setAttribute(QStringLiteral("LANGUAGE"), QStringLiteral("Deutsch"));
        legacy.documentElement().appendChild(language);
        QVERIFY(SettingsStore::saveDocument(settingsFolder + QStringLiteral("ide.ini"), legacy));

        QProcess ide;
        ide.setProcessEnvironment(windowedEnvironment(home, dataHome));
        ide.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanIDE"), QStringList());
        QVERIFY2(ide.waitForStarted(30000), qPrintable(ide.errorString()));

        Display *display = XOpenDisplay(nullptr);
        QVERIFY(display);
        // The German title shows that the language is read from the legacy file before the dialog
        // is built, although nothing has been taken over yet.
        const Window dialog = waitForWindow(display, QStringLiteral("Einstellungen übernehmen"));
        QVERIFY(dialog != 0);
        QImage shot = settledShot(dialog);
        QVERIFY(!shot.isNull());
        QDir().mkpath(QStringLiteral(ORVAN_ARTIFACT_DIR));
        QVERIFY(shot.save(QStringLiteral(ORVAN_ARTIFACT_DIR "/orvanide-takeover-german.png")));

        sendClose(display, dialog);
        // The main window's title is the same in both languages, so the search does not depend on
        // the translation; the picture taken next records the German window.
        const Window window = waitForWindow(display, QStringLiteral("OrvanIDE v6.2.0"));
        QVERIFY(window != 0);
        shot = settledShot(window);
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QStringLiteral(ORVAN_ARTIFACT_DIR "/orvanide-mainwindow-german.png")));
        sendClose(display, window);
        QVERIFY(ide.waitForFinished(60000));
        XCloseDisplay(display);
        QCOMPARE(ide.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ide.exitCode(), 0);
    }

    // F1 in the running environment starts the real help viewer with the word at the cursor as
    // its child; closing the environment ends the viewer with it.
    void contextHelpViewerEndsWithTheEnvironment()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString dataHome = home.filePath(QStringLiteral("data"));
        const QString source = home.filePath(QStringLiteral("main.orv"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Print counter\r\n");
        // The file object lives until the end of the test, so it is closed by hand to have the
        // text on disk before the program loads it.
        file.close();
        const QString settingsPath = settingsFileUnder(dataHome);
        QVERIFY(SettingsStore::saveDocument(settingsPath, SettingsStore::newDocument()));

        QProcessEnvironment environment = windowedEnvironment(home, dataHome);
        // These settings are for the help viewer, which as a child process inherits them: Qt Quick
        // draws in software and the web engine runs without GPU and sandbox, so the test does not
        // depend on the machine offering either.
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu --no-sandbox"));
        QProcess ide;
        ide.setProcessEnvironment(environment);
        ide.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanIDE"), {source});
        QVERIFY2(ide.waitForStarted(30000), qPrintable(ide.errorString()));
        Display *display = XOpenDisplay(nullptr);
        QVERIFY(display);
        const Window window = waitForWindow(display, QStringLiteral("OrvanIDE v6.2.0"));
        QVERIFY(window != 0);

        // The keyword goes to the viewer's standard input, never onto its command line.
        const QStringList expected{QStringLiteral("help/OrvanHelp")};
        // Zero stands for no viewer yet, as no child process has that id. The loop ends when a
        // child matches or after two minutes.
        qint64 viewer = 0;
        QDeadlineTimer deadline(120000);
        while (!viewer && !deadline.hasExpired()) {
            // The key is pressed again in every round, because a press that arrives before the
            // window is ready for keys has no effect.
            pressKey(display, window, XK_F1);
            QTest::qWait(500);
            const QMap<qint64, QStringList> children = childrenOf(ide.processId());
            for (auto it = children.cbegin(); it != children.cend(); ++it) {
                // The whole argument list has to match, so a viewer started with the keyword as an
                // argument would not count. A child that has not yet loaded its own program still
                // shows other arguments and is found in a later round.
                if (it.value() == expected)
                    viewer = it.key();
            }
        }
        // Collected for the failure message: if no viewer was found, it lists the children that
        // did run, with their arguments.
        QStringList seen;
        for (const QStringList &child : childrenOf(ide.processId()))
            seen << child.join(QLatin1Char(' '));
        QVERIFY2(viewer, qPrintable(seen.join(QLatin1Char('|'))));
        // Further presses go to the running viewer: the environment keeps one child viewer.
        pressKey(display, window, XK_F1);
        // A second viewer would need a moment to appear among the children, so the count is taken
        // after a short pause.
        QTest::qWait(200);
        int viewers = 0;
        // Here only the program name is compared, so a second viewer is counted whatever its
        // arguments. For a child with an empty command line, value(0) gives an empty string and no
        // out-of-range access.
        for (const QStringList &child : childrenOf(ide.processId()))
            viewers += child.value(0) == expected.at(0) ? 1 : 0;
        QCOMPARE(viewers, 1);

        sendClose(display, window);
        // The limit is longer than in the other tests, since the environment also has to end the
        // viewer before it is done.
        QVERIFY(ide.waitForFinished(90000));
        XCloseDisplay(display);
        QCOMPARE(ide.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ide.exitCode(), 0);
        // Signal 0 is not delivered; the call only reports whether the process can be signalled,
        // so a failure means that the viewer has gone. A viewer that had ended but was not yet
        // reaped would still count as present.
        QVERIFY(::kill(pid_t(viewer), 0) != 0);
    }
};

QTEST_MAIN(TestOrvanIDEProcess)
#include "tst_orvanideprocess.moc"
