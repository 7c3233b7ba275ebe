#include "IsolatedHome.h"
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
    static QImage grab(QWidget &widget)
    {
        return widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    static QImage grabArea(QWidget &window, QWidget &part)
    {
        return grab(window).copy(QRect(part.mapTo(&window, QPoint(0, 0)), part.size()));
    }

    static int colourCount(const QImage &image)
    {
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2)
                colours.insert(image.pixel(x, y));
        }
        return colours.size();
    }

    static void keep(const QImage &image, const QString &name)
    {
        QDir().mkpath(QStringLiteral(ORVAN_ARTIFACT_DIR));
        const QString path = QStringLiteral(ORVAN_ARTIFACT_DIR "/") + name;
        QVERIFY2(image.save(path), qPrintable(path));
    }

private slots:
    void twoViewsAndFileProperties()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        QTemporaryDir home;
        QVERIFY(home.isValid());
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
        window.moveTab(first, 1, second, -1);
        QVERIFY(second->isVisible());

        // Each view shows its own text once painted.
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT(colourCount(grabArea(window, *first)) > 20 && colourCount(grabArea(window, *second)) > 20,
                                 30000);
        QVERIFY(grabArea(window, *first) != grabArea(window, *second));
        shot = grab(window);
        keep(shot, QStringLiteral("orvanide-two-views.png"));

        FilePropertiesDialog properties(paths.at(1), &window);
        properties.show();
        QVERIFY(QTest::qWaitForWindowExposed(&properties));
        QTRY_VERIFY_WITH_TIMEOUT(colourCount(grab(properties)) > 10, 30000);
        keep(grab(properties), QStringLiteral("file-properties.png"));
        QVERIFY(properties.value(QStringLiteral("size")).contains(QString::number(QFileInfo(paths.at(1)).size())));
    }
};

QTEST_MAIN(TestOrvanIDEViewsScreenshot)
#include "tst_orvanideviewsscreenshot.moc"
