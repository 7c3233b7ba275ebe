#include "app/AppConstants.h"
#include "app/SettingsStore.h"
#include "app/theme/Theme.h"
#include "dialogs/GlobalSettingsDialog.h"

#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/keysym.h>

// OrvanIDE as a user runs it, on a real X server: the options dialog is opened from the menu,
// the font size and the tab width are typed into their pages and taken with OK; they reach the
// settings file when the program closes and are still there after it started and closed again.
// Where the dialog's widgets lie is learnt from a copy of the dialog laid out in this process at
// the size the program's dialog has, since both use the same style and fonts.
class TestOrvanIDEOptionsProcess : public QObject
{
    Q_OBJECT
private:
    Display *m_display = nullptr;

    static QString settingsFileUnder(const QString &dataHome)
    {
        return dataHome + '/' + AppConstants::organisationFolderName + '/' + AppConstants::applicationName + ' '
               + AppConstants::applicationVersion.left(3) + QStringLiteral("/ide.xml");
    }

    QString windowName(Window window) const
    {
        const Atom netName = XInternAtom(m_display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        QString name;
        if (XGetWindowProperty(m_display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data)
                == Success
            && data) {
            name = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
            XFree(data);
        }
        return name;
    }

    Window findWindow(Window parent, const QString &title) const
    {
        Window root = 0;
        Window up = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, parent, &root, &up, &children, &count))
            return 0;
        Window found = 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (windowName(children[i]) == title && XGetWindowAttributes(m_display, children[i], &attributes)
                && attributes.map_state == IsViewable)
                found = children[i];
            else
                found = findWindow(children[i], title);
        }
        if (children)
            XFree(children);
        return found;
    }

    // The shown top-level window with this title once it appears; 0 when it never does.
    Window waitForWindow(const QString &title) const
    {
        QDeadlineTimer deadline(60000);
        Window window = 0;
        while ((window = findWindow(DefaultRootWindow(m_display), title)) == 0 && !deadline.hasExpired())
            QTest::qWait(50);
        return window;
    }

    bool waitUntilGone(const QString &title) const
    {
        QDeadlineTimer deadline(60000);
        while (findWindow(DefaultRootWindow(m_display), title) != 0) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(50);
        }
        return true;
    }

    void sendClose(Window window) const
    {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XFlush(m_display);
    }

    // A left click at a point of the window, as the X server delivers it.
    void click(Window window, const QPoint &point) const
    {
        int rootX = 0;
        int rootY = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), point.x(), point.y(), &rootX, &rootY, &child);
        XEvent event = {};
        event.xbutton.display = m_display;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow(m_display);
        event.xbutton.time = CurrentTime;
        event.xbutton.x = point.x();
        event.xbutton.y = point.y();
        event.xbutton.x_root = rootX;
        event.xbutton.y_root = rootY;
        event.xbutton.same_screen = True;
        event.xbutton.button = Button1;
        event.xbutton.type = ButtonPress;
        XSendEvent(m_display, window, True, ButtonPressMask, &event);
        event.xbutton.type = ButtonRelease;
        event.xbutton.state = Button1Mask;
        XSendEvent(m_display, window, True, ButtonReleaseMask, &event);
        XFlush(m_display);
    }

    void pressKey(Window window, KeySym key, unsigned int state = 0) const
    {
        XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
        XEvent event = {};
        event.xkey.display = m_display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(m_display);
        event.xkey.time = CurrentTime;
        event.xkey.x = 1;
        event.xkey.y = 1;
        event.xkey.state = state;
        event.xkey.same_screen = True;
        event.xkey.keycode = XKeysymToKeycode(m_display, key);
        for (const int type : {KeyPress, KeyRelease}) {
            event.xkey.type = type;
            XSendEvent(m_display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        }
        XFlush(m_display);
    }

    // Replaces the text of the field that has the focus.
    void typeOver(Window window, const QByteArray &digits) const
    {
        pressKey(window, XK_a, ControlMask);
        for (const char digit : digits)
            pressKey(window, XK_0 + KeySym(digit - '0'));
    }

    static QPoint centreIn(QWidget &dialog, QWidget *widget)
    {
        return widget->mapTo(&dialog, widget->rect().center());
    }

    static QPoint categoryIn(GlobalSettingsDialog &dialog, const QString &name)
    {
        auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        const QModelIndex hit = tree->model()
                                    ->match(tree->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                            Qt::MatchRecursive | Qt::MatchExactly)
                                    .value(0);
        return tree->viewport()->mapTo(&dialog, tree->visualRect(hit).center());
    }

    // The layout of a page of the copy, as the program's dialog lays it out at its size.
    static void showPage(GlobalSettingsDialog &copy, const char *page)
    {
        auto *pages = copy.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
        pages->setCurrentWidget(pages->findChild<QWidget *>(QLatin1String(page)));
        QApplication::processEvents();
    }

    struct Run
    {
        QProcess process;
        Window window = 0;
    };

    void start(Run &run, const QTemporaryDir &home, const QString &dataHome)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        run.process.setProcessEnvironment(environment);
        run.process.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanIDE"), QStringList());
        QVERIFY2(run.process.waitForStarted(30000), qPrintable(run.process.errorString()));
        run.window = waitForWindow(QStringLiteral("OrvanIDE v6.2.0"));
        QVERIFY(run.window != 0);
    }

    static int colourCount(const QImage &image)
    {
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        }
        return colours.size();
    }

    // The window's picture once it shows more than its background.
    static QImage settledShot(Window window)
    {
        QImage shot;
        QDeadlineTimer deadline(60000);
        do {
            shot = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
            if (colourCount(shot) > 20)
                break;
            QTest::qWait(50);
        } while (!deadline.hasExpired());
        return shot;
    }

    void closeAndCheck(Run &run, const QString &settingsPath, const QString &shot)
    {
        const QImage picture = settledShot(run.window);
        QDir().mkpath(QStringLiteral(ORVAN_ARTIFACT_DIR));
        QVERIFY(picture.save(QStringLiteral(ORVAN_ARTIFACT_DIR "/") + shot));
        sendClose(run.window);
        QVERIFY(run.process.waitForFinished(60000));
        QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process.exitCode(), 0);
        QDomDocument written;
        QVERIFY(SettingsStore::loadDocument(settingsPath, written));
        const QDomElement options = written.documentElement().firstChildElement(QStringLiteral("EditorOptions"));
        QCOMPARE(options.firstChildElement(QStringLiteral("tabsize")).text(), QStringLiteral("8"));
        QCOMPARE(options.firstChildElement(QStringLiteral("EditorFont")).attribute(QStringLiteral("FONTSIZE")),
                 QStringLiteral("14"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        m_display = XOpenDisplay(nullptr);
        QVERIFY(m_display);
        // The copy of the dialog reads the device-type table from the current folder, as the
        // program does from its own.
        QVERIFY(QDir::setCurrent(QStringLiteral(ORVAN_PROGRAM_DIR)));
        // The program's theme, and so its style, is the light one the settings below name.
        Theme::setTheme(0);
        Theme::apply();
    }

    void cleanupTestCase()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    void fontAndTabWidthSurviveARestart()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString dataHome = home.filePath(QStringLiteral("data"));
        const QString settingsPath = settingsFileUnder(dataHome);
        const QString source = home.filePath(QStringLiteral("shown.orv"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Dim counter\r\n\tcounter = counter + 1\r\nEnd\r\n");
        file.close();
        QDomDocument settings = SettingsStore::newDocument();
        QDomElement appearance = settings.createElement(QStringLiteral("Appearance"));
        appearance.setAttribute(QStringLiteral("THEME"), QStringLiteral("Light"));
        settings.documentElement().appendChild(appearance);
        QDomElement editors = settings.createElement(QStringLiteral("EditorFiles"));
        QDomElement opened = settings.createElement(QStringLiteral("FILE0"));
        opened.setAttribute(QStringLiteral("NAME"), source);
        opened.setAttribute(QStringLiteral("VIEW"), 1);
        editors.appendChild(opened);
        settings.documentElement().appendChild(editors);
        QVERIFY(SettingsStore::saveDocument(settingsPath, settings));

        Run first;
        start(first, home, dataHome);
        settledShot(first.window);
        // The menu bar starts at the window's corner: the first menu opens, the arrow keys walk
        // to "Settings", whose first entry is "Options".
        Window options = 0;
        QDeadlineTimer deadline(60000);
        while (!options && !deadline.hasExpired()) {
            click(first.window, QPoint(12, 8));
            for (int i = 0; i < 6; ++i)
                pressKey(first.window, XK_Right);
            pressKey(first.window, XK_Down);
            pressKey(first.window, XK_Return);
            QDeadlineTimer opening(5000);
            while (!(options = findWindow(DefaultRootWindow(m_display), QStringLiteral("Options"))) && !opening.hasExpired())
                QTest::qWait(50);
            if (!options) {
                pressKey(first.window, XK_Escape);
                pressKey(first.window, XK_Escape);
            }
        }
        QVERIFY(options != 0);
        XWindowAttributes attributes;
        QTRY_VERIFY_WITH_TIMEOUT(XGetWindowAttributes(m_display, options, &attributes) && attributes.map_state == IsViewable,
                                 60000);

        IdeSettings copySettings;
        applyStartDefaults(copySettings, QString());
        copySettings.theme = QStringLiteral("Light");
        GlobalSettingsDialog copy(nullptr, &copySettings);
        copy.setAttribute(Qt::WA_DontShowOnScreen);
        // The two processes may differ by a few pixels in what the layout needs (fonts found by
        // another environment); the copy takes the program's size all the same, and the points
        // aimed at are the centres of widgets far larger than that difference.
        copy.layout()->setSizeConstraint(QLayout::SetNoConstraint);
        copy.setMinimumSize(0, 0);
        copy.show();
        copy.resize(attributes.width, attributes.height);
        QApplication::processEvents();
        QCOMPARE(copy.size(), QSize(attributes.width, attributes.height));
        const QSize needed = copy.minimumSizeHint();
        QVERIFY2(qAbs(needed.width() - attributes.width) <= 24 && qAbs(needed.height() - attributes.height) <= 24,
                 qPrintable(QStringLiteral("%1x%2").arg(needed.width()).arg(needed.height())));

        click(options, categoryIn(copy, QStringLiteral("Fonts")));
        showPage(copy, "fontsPage");
        auto *size = copy.findChild<QSpinBox *>(QStringLiteral("fontSizeSpinBox"));
        click(options, centreIn(copy, size));
        typeOver(options, "14");
        click(options, categoryIn(copy, QStringLiteral("Editor")));
        showPage(copy, "editorPage");
        click(options, centreIn(copy, copy.findChild<QLineEdit *>(QStringLiteral("tabSizeLineEdit"))));
        typeOver(options, "8");
        auto *buttons = copy.findChild<QDialogButtonBox *>(QStringLiteral("mainButtonsButtonBox"));
        click(options, centreIn(copy, buttons->button(QDialogButtonBox::Ok)));
        QVERIFY(waitUntilGone(QStringLiteral("Options")));
        closeAndCheck(first, settingsPath, QStringLiteral("orvanide-options-applied.png"));

        Run second;
        start(second, home, dataHome);
        closeAndCheck(second, settingsPath, QStringLiteral("orvanide-options-restarted.png"));
    }
};

QTEST_MAIN(TestOrvanIDEOptionsProcess)
#include "tst_orvanideoptionsprocess.moc"
