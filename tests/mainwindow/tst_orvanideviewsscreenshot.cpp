/*
 * Writes two source files to a temporary home, opens both in the main window and moves one tab
 * into the other view, so that both views show text at once. It then polls the real screen until
 * the pixels show painted content, compares the two areas and saves pictures. A properties dialog
 * on the second file follows, checked against that file's size on disk. The steps build on one
 * another, so a failed check ends the whole run.
 */
#include "IsolatedHome.h"
#include "ScreenPictures.h"
#include "dialogs/FilePropertiesDialog.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

// The two editor views and the file properties as a person sees them, on a real X server; the
// pictures are kept as artefacts.
class TestOrvanIDEViewsScreenshot : public QObject
{
    Q_OBJECT
private:
private slots:
    void twoViewsAndFileProperties()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // Must come before the window is constructed, so that a home looked up at start-up is
        // already the temporary one.
        useIsolatedHome(home);
        QStringList paths;
        for (const char *name : {"left.orv", "right.orv"}) {
            paths << home.filePath(QLatin1String(name));
            QFile file(paths.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (int i = 0; i < 20; ++i)
                file.write(QByteArray("Print \"") + name + "\", " + QByteArray::number(i) + "  ' line\r\n");
        }

        OrvanIDE window{QString()};
        window.resize(1100, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.loadFile(paths.at(0), 0));
        QVERIFY(window.loadFile(paths.at(1), 0));
        auto *first = window.findChild<EditorTabWidget *>(QStringLiteral("editorsTabWidget"));
        auto *second = window.findChild<EditorTabWidget *>(QStringLiteral("secondEditorsTabWidget"));
        // The check below does not wait, so the move itself has to show the second view.
        window.moveTab(first, 1, second, -1);
        QVERIFY(second->isVisible());

        // Each view shows its own text once painted.
        QImage shot;
        // Being exposed does not mean being painted, so the screen is grabbed again until both
        // areas hold more than 20 colours.
        QTRY_VERIFY_WITH_TIMEOUT(colourCount(grabAreaFromScreen(window, *first)) > 20 && colourCount(grabAreaFromScreen(window, *second)) > 20,
                                 30000);
        QVERIFY(grabAreaFromScreen(window, *first) != grabAreaFromScreen(window, *second));
        shot = grabFromScreen(window);
        keepScreenshot(shot, QStringLiteral("orvanide-two-views.png"));

        FilePropertiesDialog properties(paths.at(1), &window);
        properties.show();
        QVERIFY(QTest::qWaitForWindowExposed(&properties));
        QTRY_VERIFY_WITH_TIMEOUT(colourCount(grabFromScreen(properties)) > 10, 30000);
        keepScreenshot(grabFromScreen(properties), QStringLiteral("file-properties.png"));
        // For right.orv this is 610: ten lines of 30 bytes and ten of 31, as the number gains a
        // digit.
        QVERIFY(properties.value(QStringLiteral("size")).contains(QString::number(QFileInfo(paths.at(1)).size())));
    }
};

QTEST_MAIN(TestOrvanIDEViewsScreenshot)
#include "tst_orvanideviewsscreenshot.moc"
