#include "app/theme/Theme.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QtTest>

// Counts the StyleChange events that reach the object it is installed on, which shows whether a
// widget had to take on a new style.
class StyleChangeCounter : public QObject
{
public:
    int styleChanges = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++styleChanges;
        // Passing the event on to the base class, which returns false, lets the watched widget
        // still handle it; returning true here would swallow it and alter what is being measured.
        return QObject::eventFilter(watched, event);
    }
};

class TestTheme : public QObject
{
    Q_OBJECT
private:
    // Paints one element with whatever style the application has at that moment, so the caller
    // must set the theme first. The image is fixed at 24 by 24 pixels, and a rect beyond that is
    // clipped. No widget is passed, so the style has only the option to go by.
    static QImage drawPrimitive(QStyle::PrimitiveElement element, const QRect &rect, QStyle::State state = {})
    {
        QImage image(24, 24, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels; clearing it lets a test read alpha 0 as "nothing
        // was drawn here".
        image.fill(Qt::transparent);
        QStyleOption option;
        option.rect = rect;
        option.state = state;
        QPainter painter(&image);
        QApplication::style()->drawPrimitive(element, &option, &painter);
        return image;
    }

    // Looks for an exact match, alpha included: for an opaque colour, a pixel blended at a
    // smoothed edge does not count, only a fully covered one does. An image without pixels gives
    // false.
    static bool hasColour(const QImage &image, const QColor &colour)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == colour.rgba())
                    return true;
        return false;
    }

private slots:
    void names_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized");
        // Holds the theme number expected while the probe reports a light desktop; names() derives
        // the number for a dark desktop from the normalized name.
        QTest::addColumn<int>("themeWhenSystemLight");
        QTest::newRow("dark any case") << "dARK"
                                       << "Dark" << 1;
        QTest::newRow("light lower case") << "light"
                                          << "Light" << 0;
        QTest::newRow("system") << "System"
                                << "System" << 0;
        QTest::newRow("empty") << ""
                               << "System" << 0;
        QTest::newRow("other word") << "Blue"
                                    << "System" << 0;
    }

    void names()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        QFETCH(int, themeWhenSystemLight);
        Theme::setSystemPreferenceProbe([] { return false; });
        QCOMPARE(Theme::normalizedName(text), normalized);
        QCOMPARE(Theme::themeFromName(text), themeWhenSystemLight);
        Theme::setSystemPreferenceProbe([] { return true; });
        // With a dark desktop, only an explicit "Light" stays 0. For example, "Blue" normalizes to
        // "System", which was 0 under the light probe and becomes 1 here.
        QCOMPARE(Theme::themeFromName(text), normalized == QLatin1String("Light") ? 0 : 1);
        Theme::setSystemPreferenceProbe({});
        // A number that is no known theme is named as the light one.
        QCOMPARE(Theme::nameOf(7), QStringLiteral("Light"));
        QCOMPARE(Theme::nameOf(1), QStringLiteral("Dark"));
    }

    void darkAndBackRestoresStyleAndPalette()
    {
        // Read before the theme is set, because setTheme leaves a proxy as the application style;
        // the name is found again further down on that proxy's base style.
        const QString initialStyle = QApplication::style()->objectName();
        Theme::setTheme(0);
        const QPalette initial = Theme::initialPalette();
        QStyle *lightStyle = QApplication::style();

        Theme::setTheme(1);
        QVERIFY(Theme::isDark());
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x2b, 0x2b, 0x2b));
        QCOMPARE(QApplication::palette().color(QPalette::Disabled, QPalette::Text), QColor(0x6e, 0x6e, 0x6e));
        QCOMPARE(QApplication::palette().color(QPalette::Inactive, QPalette::Base), QColor(0x1e, 0x1e, 0x1e));
        // The dark style is a proxy around Fusion whatever style the program began with, so the
        // cast must succeed before baseStyle() can be asked for.
        auto *dark = qobject_cast<QProxyStyle *>(QApplication::style());
        QVERIFY(dark);
        QCOMPARE(dark->baseStyle()->objectName(), QStringLiteral("fusion"));
        QCOMPARE(Theme::editorColors().paper, QColor(0x1e, 0x1e, 0x1e));
        QCOMPARE(Theme::errorColor(), QColor(0xff, 0x6b, 0x6b));

        Theme::setTheme(0);
        auto *light = qobject_cast<QProxyStyle *>(QApplication::style());
        QVERIFY(light);
        QVERIFY(light != lightStyle);
        QCOMPARE(light->baseStyle()->objectName(), initialStyle);
        // Compares the entire palette, so one dark colour left behind in a single group or role is
        // enough to fail.
        QCOMPARE(QApplication::palette(), initial);
        QCOMPARE(Theme::editorColors().paper, QColor(0xff, 0xff, 0xff));
    }

    // Replacing the style polishes every widget again; only a change of darkness needs a new one.
    void styleIsReplacedOnlyWhenDarknessChanges_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("light again") << 0 << 0 << false;
        QTest::newRow("dark again") << 1 << 1 << false;
        QTest::newRow("light to dark") << 0 << 1 << true;
        QTest::newRow("dark to light") << 1 << 0 << true;
    }

    void styleIsReplacedOnlyWhenDarknessChanges()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, replaced);
        Theme::setTheme(from);
        // QPointer becomes null when its object is destroyed, and QApplication deletes the style
        // it replaces. A null pointer after setTheme therefore means a new style was set, a live
        // one that the old was kept.
        QPointer<QStyle> before = QApplication::style();
        QLabel styled(QStringLiteral("text"));
        styled.setStyleSheet(QStringLiteral("QLabel { color: palette(text); }"));
        // Polishing the label now keeps its first set-up out of the count, since the event filter
        // is installed only afterwards.
        styled.ensurePolished();
        StyleChangeCounter counter;
        styled.installEventFilter(&counter);

        Theme::setTheme(to);
        QCOMPARE(Theme::isDark(), to == 1);
        QVERIFY(qobject_cast<QProxyStyle *>(QApplication::style()));
        QCOMPARE(before.isNull(), replaced);
        QCOMPARE(counter.styleChanges > 0, replaced);
        // Holds for all four rows: a widget with a style sheet of its own must still follow the
        // application palette, also when the style was not replaced.
        QCOMPARE(styled.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
        Theme::setTheme(0);
    }

    void tabCloseButtonIsDrawnXInDarkOnly()
    {
        Theme::setTheme(1);
        const QRect rect(0, 0, 24, 24);
        const QImage idle = drawPrimitive(QStyle::PE_IndicatorTabClose, rect);
        // The same element and rect with only the hover state added, so a difference in colour can
        // come from nothing else: 0xa0 grey when idle, 0xdc when hovered.
        const QImage hovered = drawPrimitive(QStyle::PE_IndicatorTabClose, rect, QStyle::State_MouseOver);
        // The X of both diagonals passes through the centre; the corners outside the inset stay empty.
        QCOMPARE(qAlpha(idle.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(idle.pixel(12, 0)), 0);
        QVERIFY(hasColour(idle, QColor(0xa0, 0xa0, 0xa0)));
        QVERIFY(!hasColour(idle, QColor(0xdc, 0xdc, 0xdc)));
        QVERIFY(hasColour(hovered, QColor(0xdc, 0xdc, 0xdc)));
        Theme::setTheme(0);
        // In light the base style draws the button its own way, so the dark theme's idle grey must
        // not appear.
        const QImage base = drawPrimitive(QStyle::PE_IndicatorTabClose, rect);
        QVERIFY(!hasColour(base, QColor(0xa0, 0xa0, 0xa0)));
    }

    void menuSeparatorsShowALine_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("light") << 0;
        QTest::newRow("dark") << 1;
    }

    // Each separator of a menu is a line that stands out from the menu's background, not a gap.
    void menuSeparatorsShowALine()
    {
        QFETCH(int, theme);
        Theme::setTheme(theme);
        QMenu menu;
        menu.addAction(QStringLiteral("&New file"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("&Save file"));
        menu.addAction(QStringLiteral("Save &all files"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("&Quit"));
        // popup() returns at once, whereas exec() would block the test until the menu closed.
        menu.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QImage image = menu.grab().toImage();
        // Action geometry is in logical pixels but the grabbed image is in device pixels. At a
        // ratio of 2, a row at y = 30 is read at 60 in the image.
        const qreal scale = image.devicePixelRatio();
        int separators = 0;
        for (QAction *action : menu.actions()) {
            if (!action->isSeparator())
                continue;
            ++separators;
            const QRect geometry = menu.actionGeometry(action);
            // The top row of the separator's own area serves as background; the line is expected
            // further down in the same column.
            const QRgb background = image.pixel(int(geometry.center().x() * scale), int(geometry.top() * scale));
            int strongest = 0;
            for (int y = geometry.top(); y <= geometry.bottom(); ++y) {
                const QRgb pixel = image.pixel(int(geometry.center().x() * scale), int(y * scale));
                strongest = qMax(strongest, qAbs(qGray(pixel) - qGray(background)));
            }
            // Contrast is a difference of grey values from 0 to 255: on a background of 240, a
            // line of 200 gives 40 and passes, while 201 gives 39 and fails.
            QVERIFY2(strongest >= 40, qPrintable(QStringLiteral("separator %1: contrast %2").arg(separators).arg(strongest)));
        }
        // Without this count the test would pass even if the loop had met no separator at all.
        QCOMPARE(separators, 2);
        Theme::setTheme(0);
    }

    void dockHandleDots()
    {
        const QColor dot = Theme::disabledTextColor();
        // A handle 24 wide and 6 high has room for the dots; the one only 1 pixel wide must be
        // left without them.
        QVERIFY(hasColour(drawPrimitive(QStyle::PE_IndicatorDockWidgetResizeHandle, QRect(0, 8, 24, 6)), dot));
        QVERIFY(!hasColour(drawPrimitive(QStyle::PE_IndicatorDockWidgetResizeHandle, QRect(8, 0, 1, 24)), dot));
    }

    void followSystemFiresOncePerRealChange()
    {
        bool desktopDark = false;
        // The probe refers to a local variable, so assigning desktopDark changes the answer at
        // once, and the probe has to be taken away before the function returns.
        Theme::setSystemPreferenceProbe([&desktopDark] { return desktopDark; });
        QSignalSpy changed(Theme::notifier(), &Theme::Notifier::signalSystemAppearanceChanged);
        QPalette desktop = QApplication::palette();
        // Plays a desktop that sets a new palette. One colour moves a little on each call,
        // building on the last, so the palette differs while the light or dark preference stays
        // whatever desktopDark says.
        auto desktopChangesPalette = [&desktop] {
            desktop.setColor(QPalette::ToolTipBase, desktop.color(QPalette::ToolTipBase).lighter(101));
            QApplication::setPalette(desktop);
        };

        desktopDark = true;
        desktopChangesPalette();
        QCOMPARE(changed.count(), 0); // not following yet

        Theme::setFollowSystem(true);
        desktopChangesPalette();
        QCOMPARE(changed.count(), 0); // the preference was already dark when following began
        desktopDark = false;
        desktopChangesPalette();
        QCOMPARE(changed.count(), 1);
        // Another palette with the same preference must not signal again: the signal follows the
        // preference, not the palette.
        desktopChangesPalette();
        QCOMPARE(changed.count(), 1);
        desktopDark = true;
        desktopChangesPalette();
        QCOMPARE(changed.count(), 2);

        // Palettes the theme sets are its own, whatever the desktop says meanwhile.
        desktopDark = false;
        Theme::setTheme(1);
        Theme::setTheme(0);
        QCOMPARE(changed.count(), 2);

        Theme::setFollowSystem(false);
        // The last signal was for a dark desktop and the probe now says light, so this change
        // would be a candidate for a signal if following were still on.
        desktopChangesPalette();
        QCOMPARE(changed.count(), 2);
        Theme::setSystemPreferenceProbe({});
    }

    void lightenedPixmap()
    {
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(0, 0, 0, 255));
        image.setPixel(1, 0, qRgba(10, 20, 30, 0));
        const QImage result = Theme::lightenedPixmap(QPixmap::fromImage(image)).toImage().convertToFormat(QImage::Format_ARGB32);
        // Opaque black becomes 0xbf, 191 of 255, about three quarters of the way to white, with
        // alpha unchanged. The second pixel checks that full transparency survives too.
        QCOMPARE(QColor::fromRgba(result.pixel(0, 0)).name(QColor::HexArgb), QStringLiteral("#ffbfbfbf"));
        QCOMPARE(qAlpha(result.pixel(1, 0)), 0);
        QVERIFY(Theme::lightenedPixmap(QPixmap()).isNull());
    }

    void iconCache()
    {
        QTemporaryDir dir;
        const QString small = dir.filePath(QStringLiteral("a16.png"));
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        QVERIFY(pixmap.save(small));
        const QIcon first = Theme::icon(small, QString());
        QCOMPARE(first.availableSizes().size(), 1);
        // Equal cache keys mean that both icons share the same data, so the second call was served
        // from the cache.
        QCOMPARE(Theme::icon(small, QString()).cacheKey(), first.cacheKey());
        QVERIFY(Theme::icon(dir.filePath(QStringLiteral("none.png")), dir.filePath(QStringLiteral("no.png"))).isNull());
        Theme::setTheme(0);
        // Setting a theme empties the icon cache, so the same path now yields a newly built icon.
        QVERIFY(Theme::icon(small, QString()).cacheKey() != first.cacheKey());
    }

    // The program's images are read once and kept; they come out as the general pixmap load reads them.
    void programImagesLoadAsRead()
    {
        // Registers the images explicitly, which Qt requires when resources are linked in from a
        // static library.
        Q_INIT_RESOURCE(orvanide);
        QStringList images;
        for (QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            images << it.next();
        // Guards the loop below, which would pass without comparing anything if the search found
        // no images.
        QVERIFY(images.size() > 100);
        for (const QString &image : images) {
            QPixmap read;
            QVERIFY2(read.load(image), qPrintable(image));
            QCOMPARE(Theme::loadPixmap(image).toImage(), read.toImage());
            QCOMPARE(Theme::loadPixmap(image).cacheKey(), Theme::loadPixmap(image).cacheKey());
        }
        QVERIFY(Theme::loadPixmap(QStringLiteral(":/icons/16x16/no-such-image.png")).isNull());
    }

    // A file outside the program may change between two loads; the second load shows the change.
    void fileImagesFollowTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("image.png"));
        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::red);
        QVERIFY(pixmap.save(path));
        QCOMPARE(Theme::loadPixmap(path).toImage().pixelColor(0, 0), QColor(Qt::red));
        QFile::remove(path);
        // Both size and colour differ from the first picture, so a kept copy could not be mistaken
        // for the new one.
        pixmap = QPixmap(8, 8);
        pixmap.fill(Qt::blue);
        QVERIFY(pixmap.save(path));
        const QPixmap changed = Theme::loadPixmap(path);
        QCOMPARE(changed.size(), QSize(8, 8));
        QCOMPARE(changed.toImage().pixelColor(0, 0), QColor(Qt::blue));
        QFile::remove(path);
        QVERIFY(Theme::loadPixmap(path).isNull());
    }

    void defaultSyntaxStyles()
    {
        const SyntaxStyleList light = Theme::defaultSyntaxStyles(0);
        const SyntaxStyleList dark = Theme::defaultSyntaxStyles(1);
        QCOMPARE(light.size(), 12);
        QCOMPARE(dark.size(), 12);
        for (int i = 0; i < 12; ++i) {
            // The style number equals its place in the list, so a reordered or missing entry shows
            // up here.
            QCOMPARE(light.at(i).styleId, i);
            // Backgrounds are compared as text, so the spelling counts: eight digits in light, six
            // in dark.
            QCOMPARE(light.at(i).background, QStringLiteral("#ffffffff"));
            QCOMPARE(dark.at(i).background, QStringLiteral("#1e1e1e"));
        }
        QCOMPARE(light.at(3).name, QStringLiteral("Comments"));
        QCOMPARE(light.at(3).fontStyle, 2);
        // The same red that errorColor() gives in the dark theme.
        QCOMPARE(dark.at(10).foreground, QStringLiteral("#ff6b6b"));
        QCOMPARE(Theme::focusFrameStyleSheet(QStringLiteral("QLineEdit")),
                 QStringLiteral("QLineEdit:focus { border: 1px solid #7a7a7a; }"));
    }
};

// Creates a QApplication before the tests run; the widgets, styles and pixmaps used here need one.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
