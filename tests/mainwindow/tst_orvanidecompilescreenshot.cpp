#include "CompileTestFiles.h"
#include "IsolatedHome.h"
#include "ScreenPictures.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"
#include "views/OrvanViewCompileLog.h"

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace CompileTestFiles;

// The window after a compile with errors as a person sees it on a real X server: the compile
// log below the editor and the error markers in its margin. The picture is kept as an artefact.
class TestOrvanIDECompileScreenshot : public QObject
{
    Q_OBJECT
private:
    // The error icon is the one red thing in an editor's margin.
    static int redPixels(const QImage &image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour(image.pixel(x, y));
                count += colour.red() > 160 && colour.green() < 90 && colour.blue() < 90;
            }
        }
        return count;
    }

private slots:
    void windowAfterACompileWithErrors()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        useIsolatedHome(home);
        QVERIFY(seed(compileSettings()));
        const QString source = write(home.filePath(QStringLiteral("main.orv")), programWithErrors());
        QVERIFY(!write(home.filePath(QStringLiteral("err.inc")), includeWithError()).isEmpty());

        OrvanIDE window{QString()};
        window.resize(1100, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.loadFile(source, 0));
        QSignalSpy failed(&window, &OrvanIDE::signalCompileFailed);
        window.findChild<QAction *>(QStringLiteral("actionCompile_without_module"))->trigger();
        QVERIFY(failed.wait(120000));

        auto *log = window.findChild<OrvanViewCompileLog *>();
        QVERIFY(log && log->isVisible());
        OrvanEditor *editor = window.currentEditor();
        QCOMPARE(editor->markerFindNext(0, 1 << OrvanEditor::ErrorMarker), 4);
        // The log shows its rows and the editor its text and the error icon in its margin once
        // both are painted.
        const auto painted = [&] {
            log->viewport()->repaint();
            editor->viewport()->repaint();
            return colourCount(grabAreaFromScreen(window, *log)) > 8 && colourCount(grabAreaFromScreen(window, *editor)) > 20
                   && redPixels(grabAreaFromScreen(window, *editor).copy(0, 0, editor->marginWidth(0) + editor->marginWidth(1), editor->height())) > 20;
        };
        QTRY_VERIFY_WITH_TIMEOUT(painted(), 30000);
        keepScreenshot(grabFromScreen(window), QStringLiteral("orvanide-compile-errors.png"));
    }
};

QTEST_MAIN(TestOrvanIDECompileScreenshot)
#include "tst_orvanidecompilescreenshot.moc"
