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
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

// X11 names clash with the widget headers above: it comes after them.
#include "XWindows.h"

#include <X11/keysym.h>

using namespace XWindows;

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

    // Replaces the text of the field that has the focus.
    void typeOver(Window window, const QByteArray &digits) const
    {
        pressKey(m_display, window, XK_a, ControlMask);
        for (const char digit : digits)
            pressKey(m_display, window, XK_0 + KeySym(digit - '0'));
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
        run.process.setProcessEnvironment(windowedEnvironment(home, dataHome));
        run.process.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanIDE"), QStringList());
        QVERIFY2(run.process.waitForStarted(30000), qPrintable(run.process.errorString()));
        run.window = waitForWindow(m_display, QStringLiteral("OrvanIDE v6.2.0"), Mapped::Viewable);
        QVERIFY(run.window != 0);
    }

    void closeAndCheck(Run &run, const QString &settingsPath, const QString &shot)
    {
        const QImage picture = settledShot(run.window);
        keepScreenshot(picture, shot);
        sendClose(m_display, run.window);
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
                pressKey(m_display, first.window, XK_Right);
            pressKey(m_display, first.window, XK_Down);
            pressKey(m_display, first.window, XK_Return);
            QDeadlineTimer opening(5000);
            while (!(options = findWindow(m_display, DefaultRootWindow(m_display), QStringLiteral("Options"), Mapped::Viewable)) && !opening.hasExpired())
                QTest::qWait(50);
            if (!options) {
                pressKey(m_display, first.window, XK_Escape);
                pressKey(m_display, first.window, XK_Escape);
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
        QVERIFY(waitUntilGone(m_display, QStringLiteral("Options")));
        closeAndCheck(first, settingsPath, QStringLiteral("orvanide-options-applied.png"));

        Run second;
        start(second, home, dataHome);
        closeAndCheck(second, settingsPath, QStringLiteral("orvanide-options-restarted.png"));
    }
};

QTEST_MAIN(TestOrvanIDEOptionsProcess)
#include "tst_orvanideoptionsprocess.moc"
