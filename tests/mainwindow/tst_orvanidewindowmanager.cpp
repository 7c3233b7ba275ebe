#include "EntitySettings.h"
#include "WindowTestFiles.h"
#include "XWindows.h"
#include "app/SettingsStore.h"

#include <QDir>
#include <QProcess>
#include <QTranslator>
#include <QWidget>

#include <X11/keysym.h>

using namespace XWindows;

// OrvanIDE in its own process on a real X server, with a window manager that frames its
// windows, places them and moves the focus between programs, as on a user's desktop: the window
// comes back where it was, a damaged settings file survives, and the reload question is readable.
class TestOrvanIDEWindowManager : public QObject
{
    Q_OBJECT
private:
    QProcess m_windowManager;
    Display *m_display = nullptr;

    // The program with a home of its own; the settings file is under dataHome.
    struct Start
    {
        QTemporaryDir home;
        QString dataHome;
        QString settingsPath;
        Start()
        {
            QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            dataHome = home.filePath(QStringLiteral("data"));
            settingsPath = settingsFileUnder(dataHome);
        }
    };

    // Where the window's own area (inside the frame) lies on the screen.
    static QRect placeOnScreen(Display *display, Window window)
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes))
            return QRect();
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return QRect(x, y, attributes.width, attributes.height);
    }

    static void writeSettings(const QString &path, const QString &language, const QRect &geometry)
    {
        QDomDocument settings = SettingsStore::newDocument();
        QDomElement section = settings.createElement(QStringLiteral("Language"));
        section.setAttribute(QStringLiteral("LANGUAGE"), language);
        settings.documentElement().appendChild(section);
        if (geometry.isValid()) {
            QDomElement place = settings.createElement(QStringLiteral("Geometry"));
            place.setAttribute(QStringLiteral("XPOS"), geometry.x());
            place.setAttribute(QStringLiteral("YPOS"), geometry.y());
            place.setAttribute(QStringLiteral("WIDTH"), geometry.width());
            place.setAttribute(QStringLiteral("HEIGHT"), geometry.height());
            place.setAttribute(QStringLiteral("MAXIMIZED"), 0);
            settings.documentElement().appendChild(place);
        }
        QVERIFY(SettingsStore::saveDocument(path, settings));
    }

    static QRect savedGeometry(const QString &path)
    {
        QDomDocument written;
        if (!SettingsStore::loadDocument(path, written))
            return QRect();
        const QDomElement g = written.documentElement().firstChildElement(QStringLiteral("Geometry"));
        return QRect(g.attribute(QStringLiteral("XPOS")).toInt(), g.attribute(QStringLiteral("YPOS")).toInt(),
                     g.attribute(QStringLiteral("WIDTH")).toInt(), g.attribute(QStringLiteral("HEIGHT")).toInt());
    }

    // The open menus: shown windows that lie over the others without a frame of the window
    // manager.
    static QList<Window> openMenus(Display *display)
    {
        QList<Window> menus;
        Window root = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            return menus;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.override_redirect
                && attributes.map_state == IsViewable && attributes.width > 40 && attributes.height > 20)
                menus << children[i];
        }
        if (children)
            XFree(children);
        return menus;
    }

    static void saveShot(const QImage &shot, const QString &name)
    {
        QVERIFY(!shot.isNull());
        keepScreenshot(shot, name);
    }

    // Starts the program and waits for its main window to be shown; 0 when it never is.
    Window startIde(QProcess &ide, const Start &start, const QStringList &arguments)
    {
        ide.setProcessEnvironment(windowedEnvironment(start.home, start.dataHome));
        ide.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanIDE"), arguments);
        if (!ide.waitForStarted(30000))
            return 0;
        const Window window = waitForWindow(m_display, QStringLiteral("OrvanIDE v6.2.0"));
        if (!window)
            return 0;
        XWindowAttributes attributes;
        QDeadlineTimer deadline(60000);
        while (!(XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable)) {
            if (deadline.hasExpired())
                return 0;
            QTest::qWait(50);
        }
        return window;
    }

    // The most memory the process has held so far; 0 when that cannot be read.
    static qint64 peakMemoryKilobytes(qint64 pid)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
        return 0;
    }

    void closeIde(QProcess &ide, Window window)
    {
        sendClose(m_display, window);
        QVERIFY(ide.waitForFinished(60000));
        QCOMPARE(ide.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ide.exitCode(), 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        m_display = XOpenDisplay(nullptr);
        QVERIFY(m_display);
        QVERIFY2(!windowManagerRuns(m_display), "the test brings its own window manager");
        m_windowManager.setProgram(QStringLiteral(ORVAN_OPENBOX));
        m_windowManager.start();
        QVERIFY2(m_windowManager.waitForStarted(30000), "tools/install-packages installs openbox");
        QTRY_VERIFY_WITH_TIMEOUT(windowManagerRuns(m_display), 60000);
    }

    void cleanupTestCase()
    {
        endWindowManager(m_display, m_windowManager);
    }

    // Ten starts, each closed by the window manager, leave the window where the first one put it.
    // A window stored with its bottom edge below the screen comes back on it.
    void tenRestartsKeepThePlace()
    {
        Start start;
        QVERIFY(start.home.isValid());
        const QRect stored(120, 90, 760, 520);
        writeSettings(start.settingsPath, QStringLiteral("English"), stored);
        QRect first;
        QImage shot;
        for (int run = 1; run <= 10; ++run) {
            QProcess ide;
            const Window window = startIde(ide, start, {});
            QVERIFY2(window, qPrintable(QStringLiteral("start %1").arg(run)));
            const QRect place = placeOnScreen(m_display, window);
            if (run == 1)
                first = place;
            QVERIFY2(place == first, qPrintable(QStringLiteral("start %1: %2,%3 instead of %4,%5")
                                                    .arg(run)
                                                    .arg(place.x())
                                                    .arg(place.y())
                                                    .arg(first.x())
                                                    .arg(first.y())));
            if (run == 10)
                shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            closeIde(ide, window);
            QCOMPARE(savedGeometry(start.settingsPath), stored);
        }
        saveShot(shot, QStringLiteral("orvanide-after-ten-restarts.png"));

        const QRect screen = QGuiApplication::primaryScreen()->availableVirtualGeometry();
        writeSettings(start.settingsPath, QStringLiteral("English"),
                      QRect(120, screen.bottom() - 200, stored.width(), stored.height()));
        QProcess ide;
        const Window window = startIde(ide, start, {});
        QVERIFY(window);
        const QRect place = placeOnScreen(m_display, window);
        const QRect root = placeOnScreen(m_display, DefaultRootWindow(m_display));
        QVERIFY2(place.bottom() <= root.bottom(),
                 qPrintable(QStringLiteral("bottom edge %1 below %2").arg(place.bottom()).arg(root.bottom())));
        closeIde(ide, window);
    }

    void menusOpenWithAltAndTheirLetter_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QString>("picture");
        QTest::newRow("English") << "English"
                                 << "fesvdoth"
                                 << "orvanide-menus-mnemonics.png";
        QTest::newRow("German") << "Deutsch"
                                << "dbsagoeh"
                                << "orvanide-menus-mnemonics-german.png";
    }

    // Alt and the underlined letter of a menu title open that menu from the keyboard, each menu of
    // the bar in turn; Escape closes it again. The picture shows every menu with its mnemonics.
    void menusOpenWithAltAndTheirLetter()
    {
        QFETCH(QString, language);
        QFETCH(QString, letters);
        QFETCH(QString, picture);
        Start start;
        QVERIFY(start.home.isValid());
        writeSettings(start.settingsPath, language, QRect(40, 40, 900, 600));
        QProcess ide;
        const Window window = startIde(ide, start, {});
        QVERIFY(window);
        activate(m_display, window);
        const QRect screen = placeOnScreen(m_display, DefaultRootWindow(m_display));
        QList<QImage> shots;
        for (const QChar letter : letters) {
            QTRY_VERIFY_WITH_TIMEOUT(openMenus(m_display).isEmpty(), 30000);
            pressKey(m_display, window, KeySym(letter.unicode()), Mod1Mask);
            QList<Window> menus;
            QTRY_VERIFY2_WITH_TIMEOUT(!(menus = openMenus(m_display)).isEmpty(),
                                      qPrintable(QStringLiteral("Alt+%1 opens no menu").arg(letter)), 30000);
            const QRect main = placeOnScreen(m_display, window);
            const QRect area = (placeOnScreen(m_display, menus.first()) | QRect(main.left(), main.top(), 1, 1))
                                   .adjusted(-4, -4, 4, 4)
                               & screen;
            QImage shot;
            QTRY_VERIFY_WITH_TIMEOUT(
                colourCount(shot = QGuiApplication::primaryScreen()
                                       ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                       .toImage())
                    > 8,
                30000);
            shots << shot;
            pressKey(m_display, window, XK_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(openMenus(m_display).isEmpty(), 30000);
            // The menu bar keeps the keyboard after a menu closed; a second Escape gives it back.
            pressKey(m_display, window, XK_Escape);
        }
        saveShot(oneUnderAnother({sideBySide(shots.mid(0, 4)), sideBySide(shots.mid(4))}), picture);
        closeIde(ide, window);
    }

    void damagedSettingsAreKeptAndReported_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::addColumn<QString>("picture");
        // Empty: the sound settings file cut off.
        QTest::newRow("cut off") << QByteArray() << "orvanide-damaged-settings.png";
        // 30,000 nested elements overflowed the stack of the XML parser at every start.
        QTest::newRow("nested 30000 deep") << "<MainWindow>" + QByteArray("<a>").repeated(30000)
                                                  + QByteArray("</a>").repeated(30000) + "</MainWindow>"
                                           << "orvanide-nested-settings.png";
        // Expanded, its entity was 3 billion characters: every start ended in std::bad_alloc.
        QTest::newRow("one entity used a million times") << entitySettings(1000000) << "orvanide-entity-settings.png";
    }

    // The damaged settings file is kept beside the new one and reported; the program starts with
    // its defaults, in the memory of any start, and writes sound settings when it closes.
    void damagedSettingsAreKeptAndReported()
    {
        QFETCH(QByteArray, damaged);
        QFETCH(QString, picture);
        Start start;
        QVERIFY(start.home.isValid());
        writeSettings(start.settingsPath, QStringLiteral("English"), QRect(40, 60, 800, 560));
        QFile file(start.settingsPath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (damaged.isEmpty())
            damaged = file.readAll().left(120);
        QVERIFY(file.resize(0));
        QCOMPARE(file.write(damaged), qint64(damaged.size()));
        file.close();

        QProcess ide;
        const Window window = startIde(ide, start, {});
        QVERIFY(window);
        const QString kept = start.settingsPath + QStringLiteral(".damaged");
        QCOMPARE(WindowTestFiles::read(kept), damaged);
        const qint64 peak = peakMemoryKilobytes(ide.processId());
        QVERIFY2(peak > 0 && peak < 1024 * 1024, qPrintable(QString::number(peak)));
        saveShot(settledShot(window), picture);
        closeIde(ide, window);

        const QString errors = QString::fromLocal8Bit(ide.readAllStandardError());
        QVERIFY2(errors.contains(start.settingsPath) && errors.contains(kept), qPrintable(errors));
        QCOMPARE(WindowTestFiles::read(kept), damaged);
        QVERIFY(SettingsStore::fileHoldsSettings(start.settingsPath));
    }

    void reloadQuestionShowsEveryWord_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("picture");
        QTest::newRow("English") << "English"
                                 << "orvanide-reload-question.png";
        QTest::newRow("German") << "Deutsch"
                                << "orvanide-reload-question-german.png";
    }

    // A file removed while the program was in the background is asked about when it comes to the
    // front again; the picture shows the question as the user sees it. Keeping the file and
    // saving it on closing writes it back.
    void reloadQuestionShowsEveryWord()
    {
        QFETCH(QString, language);
        QFETCH(QString, picture);
        Start start;
        QVERIFY(start.home.isValid());
        writeSettings(start.settingsPath, language, QRect(80, 60, 900, 600));
        const QString source = start.home.filePath(QStringLiteral("conveyor_belt_controller.orv"));
        QVERIFY(!WindowTestFiles::write(source, "Print 1\r\n").isEmpty());
        QTranslator german;
        QVERIFY(german.load(QStringLiteral(ORVAN_PROGRAM_DIR "/translations/de")));
        auto text = [&](const char *context, const char *english) {
            const QString translated = german.translate(context, english);
            return language == QLatin1String("Deutsch") && !translated.isEmpty() ? translated
                                                                                 : QString::fromUtf8(english);
        };
        const QString title = text("OrvanIDE", "%1 file(s) can't be found").arg(1);

        QProcess ide;
        const Window window = startIde(ide, start, {source});
        QVERIFY(window);
        QVERIFY(QFile::remove(source));
        // Another program takes the focus, then the environment gets it back.
        QWidget other;
        other.setWindowTitle(QStringLiteral("another program"));
        other.resize(200, 100);
        other.show();
        Window question = 0;
        QDeadlineTimer deadline(120000);
        while (!question && !deadline.hasExpired()) {
            activate(m_display, Window(other.winId()));
            QTest::qWait(300);
            activate(m_display, window);
            QTest::qWait(300);
            question = findWindow(m_display, DefaultRootWindow(m_display), title);
        }
        QVERIFY2(question, qPrintable(title));
        saveShot(settledShot(question), picture);
        // The question's area holds its text and its four buttons side by side.
        const QRect area = placeOnScreen(m_display, question);
        QVERIFY2(area.width() >= 300 && area.height() >= 120,
                 qPrintable(QStringLiteral("%1x%2").arg(area.width()).arg(area.height())));

        // Yes keeps the file in the editor, now unsaved.
        pressKey(m_display, question, XK_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!findWindow(m_display, DefaultRootWindow(m_display), title), 60000);
        sendClose(m_display, window);
        const QString closing = text("SaveFilesOnCloseDialog", "Closing files");
        Window save = 0;
        QTRY_VERIFY_WITH_TIMEOUT((save = findWindow(m_display, DefaultRootWindow(m_display), closing)) != 0, 60000);
        // Its first button saves the files selected, all of them at first.
        pressKey(m_display, save, XK_Return);
        QVERIFY(ide.waitForFinished(60000));
        QCOMPARE(ide.exitCode(), 0);
        QCOMPARE(WindowTestFiles::read(source), QByteArray("Print 1\r\n"));
    }
};

QTEST_MAIN(TestOrvanIDEWindowManager)
#include "tst_orvanidewindowmanager.moc"
