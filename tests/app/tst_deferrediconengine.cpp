/*
 * Compares icons built on DeferredIconEngine, and the standard icons that ThemedStyle returns,
 * pixel by pixel with reference icons made by Qt itself. For the engine the reference is a plain
 * QIcon given both pixmaps at once; for the style it is a separate Fusion instance. Other tests
 * rewrite or leave out image files on disk to show when a file is read and what a failed read
 * does. The last one checks that the bundled images really have the sizes their folder names
 * promise.
 */
#include "app/theme/DeferredIconEngine.h"
#include "app/theme/ThemedStyle.h"

#include <QApplication>
#include <QDirIterator>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QIcon deferredIcon(const QString &small, const QString &large)
{
    // The QIcon takes ownership of the engine. The sizes are stated here by the caller, so they
    // must be the true sizes of the two files: 16 pixels for the first, 24 for the second.
    return QIcon(new DeferredIconEngine({{small, QSize(16, 16)}, {large, QSize(24, 24)}}));
}

// What the icon has to match: one given both images at once.
QIcon eagerIcon(const QString &small, const QString &large)
{
    QIcon icon;
    icon.addPixmap(QPixmap(small), QIcon::Normal, QIcon::Off);
    icon.addPixmap(QPixmap(large), QIcon::Normal, QIcon::Off);
    return icon;
}

QImage argb(const QPixmap &pixmap)
{
    // QImage comparison fails when the formats differ, so both sides are brought to one format and
    // only the pixels decide.
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage painted(const QIcon &icon, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    // The canvas is larger than most of the tested rectangles, so painting outside the target
    // shows up as a difference. With the offset (3, 5) used below, a 32x32 icon ends inside the 40
    // pixels, while a 48x48 one is clipped at the edge.
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, rect, Qt::AlignCenter, mode, state);
    return image;
}

QImage filled(int size, QColor colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

// The action icons read each size when it is first shown, and show what an icon given all its
// images at once shows.
class TestDeferredIconEngine : public QObject
{
    Q_OBJECT
private slots:
    // Registers the compiled-in resources before the first test, since the :icons paths below
    // resolve only after that.
    void initTestCase() { Q_INIT_RESOURCE(orvanide); }

    void looksLikeTheIconWithAllImages_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("state");
        // The sizes lie below, on, between and above the two stored sizes of 16 and 24, and some
        // are not square. Eleven sizes, four modes and two states give 88 rows, each with fresh
        // icons.
        const QList<QSize> sizes = {{8, 8}, {12, 12}, {16, 16}, {17, 17}, {20, 20}, {24, 24}, {32, 32}, {48, 48}, {16, 24}, {24, 16}, {30, 10}};
        const QList<QIcon::Mode> modes = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
        for (const QSize &size : sizes) {
            for (QIcon::Mode mode : modes) {
                for (QIcon::State state : {QIcon::Off, QIcon::On}) {
                    QTest::addRow("%dx%d mode %d state %d", size.width(), size.height(), int(mode), int(state))
                        << size << int(mode) << int(state);
                }
            }
        }
    }

    void looksLikeTheIconWithAllImages()
    {
        QFETCH(QSize, size);
        QFETCH(int, mode);
        QFETCH(int, state);
        const QString small = QStringLiteral(":icons/16x16/save.png");
        const QString large = QStringLiteral(":icons/24x24/save.png");
        const QIcon expected = eagerIcon(small, large);
        const QIcon actual = deferredIcon(small, large);
        const auto iconMode = QIcon::Mode(mode);
        const auto iconState = QIcon::State(state);

        QVERIFY(!actual.isNull());
        // Both size questions come before the first pixmap request, so the answers cannot depend
        // on a pixmap having been fetched earlier.
        QCOMPARE(actual.actualSize(size, iconMode, iconState), expected.actualSize(size, iconMode, iconState));
        QCOMPARE(actual.availableSizes(iconMode, iconState), expected.availableSizes(iconMode, iconState));
        const QImage image = argb(actual.pixmap(size, iconMode, iconState));
        QVERIFY(!image.isNull());
        QCOMPARE(image, argb(expected.pixmap(size, iconMode, iconState)));
        const QRect rect(QPoint(3, 5), size);
        QCOMPARE(painted(actual, rect, iconMode, iconState), painted(expected, rect, iconMode, iconState));
        // A copy changed on its own keeps what was read and reads the rest.
        QIcon copy = actual;
        // The copy shares its engine with the first icon until detach, which makes QIcon clone the
        // engine. The request for 16x16 then goes to the clone, whatever size this row has loaded
        // so far.
        copy.detach();
        QCOMPARE(argb(copy.pixmap(QSize(16, 16), iconMode, iconState)),
                 argb(expected.pixmap(QSize(16, 16), iconMode, iconState)));
    }

    void readsEachImageWhenFirstAskedFor()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString small = folder.filePath(QStringLiteral("small.png"));
        const QString large = folder.filePath(QStringLiteral("large.png"));
        QVERIFY(filled(16, Qt::red).save(small));
        QVERIFY(filled(24, Qt::blue).save(large));
        const QIcon icon = deferredIcon(small, large);
        // Asking for 24x24 loads the large file only, which sets up the difference that the
        // changed files bring out below.
        QCOMPARE(argb(icon.pixmap(24, 24)), filled(24, Qt::blue));

        // Both files change on disk: the large image was read, the small one was not yet.
        QVERIFY(filled(16, Qt::green).save(small));
        QVERIFY(filled(24, Qt::yellow).save(large));
        // Green shows that the small file is opened only at this request; had it been read along
        // with the large one, it would still be red. Blue in the next check shows that the large
        // image is kept after its first reading, as a second reading would give yellow.
        QCOMPARE(argb(icon.pixmap(16, 16)), filled(16, Qt::green));
        QCOMPARE(argb(icon.pixmap(24, 24)), filled(24, Qt::blue));
    }

    void anImageThatCannotBeReadLeavesTheOther()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString large = folder.filePath(QStringLiteral("large.png"));
        QVERIFY(filled(24, Qt::blue).save(large));
        const QIcon icon = deferredIcon(folder.filePath(QStringLiteral("missing.png")), large);
        // With no 16 pixel image to be had, the request is met by scaling the blue 24 pixel image
        // down to 16.
        QCOMPARE(argb(icon.pixmap(16, 16)), argb(QPixmap::fromImage(filled(24, Qt::blue)).scaled(16, 16)));
        // The size declared for the missing file is no longer listed, so a failed image does not
        // count as available.
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(24, 24)});
    }

    // The extension buttons of the menu bar and the tool bars show Fusion's own arrows.
    void extensionArrowsAreFusions_data()
    {
        QTest::addColumn<int>("pixmap");
        QTest::addColumn<bool>("withOption");
        QTest::addColumn<int>("direction");
        for (QStyle::StandardPixmap pixmap :
             {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
            for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                for (bool withOption : {false, true}) {
                    QTest::addRow("%s %s %s",
                                  pixmap == QStyle::SP_ToolBarHorizontalExtensionButton ? "horizontal" : "vertical",
                                  direction == Qt::LeftToRight ? "left to right" : "right to left",
                                  withOption ? "option" : "application")
                        << int(pixmap) << withOption << int(direction);
                }
            }
        }
    }

    void extensionArrowsAreFusions()
    {
        QFETCH(int, pixmap);
        QFETCH(bool, withOption);
        QFETCH(int, direction);
        const auto standardPixmap = QStyle::StandardPixmap(pixmap);
        const auto layoutDirection = Qt::LayoutDirection(direction);
        QStyleOption option;
        option.direction = layoutDirection;
        // The direction under test comes from one source at a time. In the row "right to left
        // option" the application stays left to right, so only the option can turn the arrow; in
        // the "application" rows no option is passed and the application's direction decides.
        QGuiApplication::setLayoutDirection(withOption ? Qt::LeftToRight : layoutDirection);
        ThemedStyle themed(QStyleFactory::create(QStringLiteral("Fusion")));
        // The factory hands ownership to the caller, hence the scoped pointer for the reference
        // style.
        const QScopedPointer<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        const QIcon actual = themed.standardIcon(standardPixmap, withOption ? &option : nullptr);
        const QIcon expected = fusion->standardIcon(standardPixmap, withOption ? &option : nullptr);
        // Put back before the first comparison, because a failing QCOMPARE returns from the
        // function at once and would leave the direction changed for later rows.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);

        QCOMPARE(actual.availableSizes(), expected.availableSizes());
        // Without this, two empty icons would agree in every comparison and the row would pass
        // having checked nothing.
        QVERIFY(!expected.availableSizes().isEmpty());
        for (const QSize &size : QList<QSize>{{5, 5}, {8, 8}, {10, 10}, {16, 16}, {20, 20}, {32, 32}, {64, 64}}) {
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                QCOMPARE(actual.actualSize(size, mode), expected.actualSize(size, mode));
                QCOMPARE(argb(actual.pixmap(size, mode)), argb(expected.pixmap(size, mode)));
            }
        }
    }

    // The dock title buttons keep Fusion's images, asked for as often as the docks like.
    void dockTitleButtonsAreFusions_data()
    {
        QTest::addColumn<int>("pixmap");
        QTest::newRow("float") << int(QStyle::SP_TitleBarNormalButton);
        QTest::newRow("close") << int(QStyle::SP_TitleBarCloseButton);
        QTest::newRow("dock close") << int(QStyle::SP_DockWidgetCloseButton);
    }

    void dockTitleButtonsAreFusions()
    {
        QFETCH(int, pixmap);
        const auto standardPixmap = QStyle::StandardPixmap(pixmap);
        ThemedStyle themed(QStyleFactory::create(QStringLiteral("Fusion")));
        const QScopedPointer<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        const QIcon expected = fusion->standardIcon(standardPixmap);
        // The second round repeats the request on the same style object, so an icon that is right
        // only the first time is caught.
        for (int ask = 0; ask < 2; ++ask) {
            const QIcon actual = themed.standardIcon(standardPixmap);
            QCOMPARE(actual.availableSizes(), expected.availableSizes());
            for (const QSize &size : QList<QSize>{{10, 10}, {16, 16}})
                QCOMPARE(argb(actual.pixmap(size)), argb(expected.pixmap(size)));
        }
    }

    // The action icons name the size of each image by its folder rather than reading it.
    void everyImageHasTheSizeOfItsFolder_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("16") << 16;
        QTest::newRow("24") << 24;
    }

    void everyImageHasTheSizeOfItsFolder()
    {
        QFETCH(int, size);
        int images = 0;
        // Both places of %1 take the same number, so 16 gives the folder :icons/16x16. The count
        // goes up in the loop's step, after the image has passed its size check.
        for (QDirIterator it(QStringLiteral(":icons/%1x%1").arg(size), {QStringLiteral("*.png")}); it.hasNext(); ++images) {
            const QString path = it.next();
            QCOMPARE(QImage(path).size(), QSize(size, size));
        }
        // A missing or empty folder would skip the loop and pass unnoticed; the lower bound turns
        // that into a failure.
        QVERIFY(images > 50);
    }
};

QTEST_MAIN(TestDeferredIconEngine)
#include "tst_deferrediconengine.moc"
