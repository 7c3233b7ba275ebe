/*
 * Keeps the theme and everything derived from it in one State and applies it to the whole
 * application. setTheme stores the id, empties the icon cache and calls apply, which installs a
 * style, sets the palette and polishes widgets with style sheets again. The colour functions look
 * at the current theme at each call, so a colour kept by a caller goes stale when the theme
 * changes. A changed desktop preference is only reported through the notifier; switching the theme
 * is left to whoever listens.
 */
#include "app/theme/Theme.h"

#include "app/AppConstants.h"
#include "app/theme/DeferredIconEngine.h"
#include "app/theme/PreparedImage.h"
#include "app/theme/SystemThemeWatcher.h"
#include "app/theme/ThemedStyle.h"
#include "app/theme/WindowWatcher.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace Theme {
namespace {

struct State
{
    // 1 is the dark theme; any other value is treated as light.
    int current = 0;
    QString initialStyleName;
    QPalette initialPalette;
    bool initialPaletteCaptured = false;
    bool followSystem = false;
    bool lastSystemPreference = false;
    // True only while apply sets the palette, so that SystemThemeWatcher can tell the theme's own
    // change from the desktop's.
    bool settingPalette = false;
    bool windowWatcherInstalled = false;
    QPalette desktopPalette;
    bool desktopPaletteKnown = false;
    std::function<bool()> probe;
    // Emptied at each setTheme, unlike resourcePixmaps, whose images are the same in both themes.
    QHash<QString, QIcon> iconCache;
    QHash<QString, QPixmap> resourcePixmaps;
    SystemThemeWatcher *systemWatcher = nullptr;
    // The application owns its style and deletes it when another is set; the guarded pointer then
    // becomes null instead of dangling.
    QPointer<QStyle> installedStyle;
    bool installedStyleDark = false;
};

// Created at the first call, so it does not depend on the order in which static objects are set
// up.
State &state()
{
    static State s;
    return s;
}

bool desktopPaletteIsDark()
{
    State &s = state();
    // The palette the desktop announced last counts most, then the one captured at the start. The
    // application's present palette comes last, since it may be the theme's own.
    const QPalette palette = s.desktopPaletteKnown      ? s.desktopPalette
                             : s.initialPaletteCaptured ? s.initialPalette
                                                        : QGuiApplication::palette();
    // A window colour of #2b2b2b has lightness 43 and counts as dark, #f0f0f0 has 240 and counts
    // as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor pick(const char *light, const char *dark)
{
    return QColor(isDark() ? dark : light);
}

// Only the first call captures anything. It must come before the theme sets a palette, or the
// light theme would later bring back dark colours as the initial ones.
void captureInitialPalette()
{
    State &s = state();
    if (!s.initialPaletteCaptured) {
        s.initialPalette = QApplication::palette();
        s.initialPaletteCaptured = true;
    }
}

} // namespace

namespace detail {

bool settingPalette()
{
    return state().settingPalette;
}

void checkSystemPreference()
{
    State &s = state();
    // The palette is remembered even when the preference turns out unchanged. This must not run
    // while the theme sets its own palette, which would then pass for the desktop's.
    s.desktopPalette = QApplication::palette();
    s.desktopPaletteKnown = true;
    const bool prefersDark = systemPrefersDark();
    // Compared with the last known answer, so a change from one light palette to another sends no
    // signal.
    if (prefersDark != s.lastSystemPreference) {
        s.lastSystemPreference = prefersDark;
        emit notifier()->signalSystemAppearanceChanged();
    }
}

} // namespace detail

int current()
{
    return state().current;
}

bool isDark()
{
    return state().current == 1;
}

QString nameOf(int themeId)
{
    return themeId == 1 ? AppConstants::themeNameDark : AppConstants::themeNameLight;
}

// Matches without regard to case and gives the constant's own spelling; any text that names
// neither light nor dark becomes the system theme.
QString normalizedName(const QString &text)
{
    if (text.compare(AppConstants::themeNameLight, Qt::CaseInsensitive) == 0)
        return AppConstants::themeNameLight;
    if (text.compare(AppConstants::themeNameDark, Qt::CaseInsensitive) == 0)
        return AppConstants::themeNameDark;
    return AppConstants::themeNameSystem;
}

// For any other name the desktop's preference decides at the moment of the call. The returned id
// does not follow later changes.
int themeFromName(const QString &text)
{
    if (text.compare(AppConstants::themeNameLight, Qt::CaseInsensitive) == 0)
        return 0;
    if (text.compare(AppConstants::themeNameDark, Qt::CaseInsensitive) == 0)
        return 1;
    return systemPrefersDark() ? 1 : 0;
}

bool systemPrefersDark()
{
    const State &s = state();
    return s.probe ? s.probe() : desktopPaletteIsDark();
}

// While a probe is set it replaces the palette reading altogether; an empty function brings that
// reading back.
void setSystemPreferenceProbe(std::function<bool()> probe)
{
    state().probe = std::move(probe);
}

void setFollowSystem(bool on)
{
    State &s = state();
    if (on == s.followSystem)
        return;
    s.followSystem = on;
    // Taken afresh at each switch, so a change that happened while nobody followed the desktop is
    // not reported later as new.
    s.lastSystemPreference = systemPrefersDark();
    if (!qApp)
        return;
    if (on) {
        // One watcher is created and kept; switching off only removes it as a filter, and
        // switching on again reuses it.
        if (!s.systemWatcher)
            s.systemWatcher = new SystemThemeWatcher;
        qApp->installEventFilter(s.systemWatcher);
    } else if (s.systemWatcher) {
        qApp->removeEventFilter(s.systemWatcher);
    }
}

bool followsSystem()
{
    return state().followSystem;
}

// Never deleted, so it can be connected to before the application exists and stays valid until the
// process ends.
Notifier *notifier()
{
    static Notifier *one = new Notifier;
    return one;
}

void setTheme(int themeId)
{
    State &s = state();
    s.current = themeId;
    s.iconCache.clear();
    apply();
}

// The order matters: the style's original name is noted before the style is replaced, and the
// initial palette is captured before the theme's is set. Without an application nothing happens,
// though setTheme has already stored the id.
void apply()
{
    State &s = state();
    if (!qApp)
        return;
    // Noted once, while the style is still the application's first one. The light theme later
    // creates its base style from this name.
    if (s.initialStyleName.isEmpty() && QApplication::style())
        s.initialStyleName = QApplication::style()->objectName();
    // The style in place was made for a theme as dark as this one: a new one of the same kind
    // would only polish every widget again.
    const bool styleInPlace =
        s.installedStyle && s.installedStyle == QApplication::style() && s.installedStyleDark == isDark();
    if (!styleInPlace) {
        // The dark theme uses Fusion, which draws from the palette. If no style can be created for
        // a name, the one in place stays.
        QStyle *base = isDark()                        ? QStyleFactory::create(QStringLiteral("Fusion"))
                       : !s.initialStyleName.isEmpty() ? QStyleFactory::create(s.initialStyleName)
                                                       : nullptr;
        if (base) {
            s.installedStyle = new ThemedStyle(base);
            s.installedStyleDark = isDark();
            QApplication::setStyle(s.installedStyle);
        }
    }
    captureInitialPalette();
    const QPalette before = QApplication::palette();
    // Setting the palette sends the change event at once, before setPalette returns, so the flag
    // needs to cover just this call.
    s.settingPalette = true;
    QApplication::setPalette(palette());
    s.settingPalette = false;
    // A widget with a style sheet keeps the palette it was polished with; polished again, it
    // takes the new one, so open windows change with the theme, not only the ones opened later.
    if (!styleInPlace || QApplication::palette() != before) {
        const QWidgetList widgets = QApplication::allWidgets();
        for (QWidget *widget : widgets) {
            // Setting the same text again looks idle, but it makes Qt polish the widget anew.
            if (!widget->styleSheet().isEmpty())
                widget->setStyleSheet(widget->styleSheet());
        }
    }
    // One watcher serves for the whole run; a second would handle each event twice.
    if (!s.windowWatcherInstalled) {
        s.windowWatcherInstalled = true;
        qApp->installEventFilter(new WindowWatcher(qApp));
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        applyTitleBar(window);
}

void applyTitleBar(QWidget *window)
{
    // Title bars belong to the window manager on this platform; the theme has no say in them.
    Q_UNUSED(window);
}

// The light theme is the captured initial palette, untouched. The dark one starts from it too, so
// roles not listed below keep their initial colours.
QPalette palette()
{
    captureInitialPalette();
    QPalette result = state().initialPalette;
    if (!isDark())
        return result;
    // Darker by 120 divides the colour's value by 1.2, here from 222 to 185, so visited links stay
    // in the same hue.
    const QColor linkVisited = QColor(0xa0, 0xb9, 0xde).darker(120);
    const struct
    {
        QPalette::ColorRole role;
        QColor color;
    } roles[] = {
        {QPalette::Window, QColor(0x2b, 0x2b, 0x2b)},
        {QPalette::WindowText, QColor(0xdc, 0xdc, 0xdc)},
        {QPalette::Base, QColor(0x1e, 0x1e, 0x1e)},
        {QPalette::AlternateBase, QColor(0x26, 0x26, 0x26)},
        {QPalette::Text, QColor(0xdc, 0xdc, 0xdc)},
        {QPalette::Button, QColor(0x2b, 0x2b, 0x2b)},
        {QPalette::ButtonText, QColor(0xdc, 0xdc, 0xdc)},
        {QPalette::BrightText, QColor(0xff, 0xff, 0xff)},
        {QPalette::Light, QColor(0x3c, 0x3c, 0x3c)},
        {QPalette::Midlight, QColor(0x3c, 0x3c, 0x3c)},
        {QPalette::Dark, QColor(0x15, 0x15, 0x15)},
        {QPalette::Mid, QColor(0x20, 0x20, 0x20)},
        {QPalette::Shadow, QColor(0x10, 0x10, 0x10)},
        {QPalette::Highlight, QColor(0x3a, 0x5a, 0x8c)},
        {QPalette::HighlightedText, QColor(0xff, 0xff, 0xff)},
        {QPalette::Link, QColor(0xa0, 0xb9, 0xde)},
        {QPalette::LinkVisited, linkVisited},
        {QPalette::ToolTipBase, QColor(0x2b, 0x2b, 0x2b)},
        {QPalette::ToolTipText, QColor(0xdc, 0xdc, 0xdc)},
    };
    for (const auto &entry : roles)
        result.setColor(QPalette::All, entry.role, entry.color);
    const QColor disabled(0x6e, 0x6e, 0x6e);
    // Must follow the loop above, which sets each role for all groups and would overwrite the
    // disabled text colours.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::HighlightedText})
        result.setColor(QPalette::Disabled, role, disabled);
    return result;
}

QPalette initialPalette()
{
    captureInitialPalette();
    return state().initialPalette;
}

QString initialStyleName()
{
    return state().initialStyleName;
}

// The light theme returns EditorColors as it is constructed. In the dark one, paper, text and
// selection repeat the Base, Text and Highlight colours of palette, so a change there belongs here
// too.
EditorColors editorColors()
{
    EditorColors colors;
    if (!isDark())
        return colors;
    colors.marginsBackground = QColor(0x2b, 0x2b, 0x2b);
    colors.marginsForeground = QColor(0xa0, 0xa0, 0xa0);
    colors.caretLineBackground = QColor(0x26, 0x26, 0x26);
    colors.selectionBackground = QColor(0x3a, 0x5a, 0x8c);
    colors.selectionForeground = QColor(0xff, 0xff, 0xff);
    colors.caretForeground = QColor(0xdc, 0xdc, 0xdc);
    colors.paper = QColor(0x1e, 0x1e, 0x1e);
    colors.text = QColor(0xdc, 0xdc, 0xdc);
    colors.breakpointMarker = QColor(0xff, 0x55, 0x55);
    colors.inactiveBreakpointBackground = QColor(0x1e, 0x1e, 0x1e);
    colors.instructionPointerBackground = QColor(0x7b, 0xc4, 0x7b);
    colors.instructionPointerForeground = QColor(0x1e, 0x1e, 0x1e);
    colors.instructionPointerLine = QColor(0x23, 0x4a, 0x23);
    colors.matchedBraceBackground = QColor(0x7b, 0xc4, 0x7b);
    colors.unmatchedBraceForeground = QColor(0xff, 0xc2, 0x66);
    colors.unmatchedBraceBackground = QColor(0xff, 0x6b, 0x6b);
    return colors;
}

// Takes the theme as an argument instead of asking for the current one, so the styles of either
// theme can be had at any time.
SyntaxStyleList defaultSyntaxStyles(int themeId)
{
    struct Row
    {
        const char *name;
        const char *light;
        const char *dark;
        int fontStyle;
    };
    // A row's place is its style id, from 0 for Default through 3 for Comments to 11 for Special
    // characters. Inserting or moving a row shifts the ids after it.
    static const Row rows[] = {
        {QT_TRANSLATE_NOOP("QObject", "Default"), "#000000", "#dcdcdc", 0},
        {QT_TRANSLATE_NOOP("QObject", "Functions"), "#aa0000", "#e08b7c", 1},
        {QT_TRANSLATE_NOOP("QObject", "Instructions"), "#000000", "#dcdcdc", 1},
        {QT_TRANSLATE_NOOP("QObject", "Comments"), "#0000ff", "#7f9fd4", 2},
        {QT_TRANSLATE_NOOP("QObject", "Preprocessor"), "#00aa00", "#7bc47b", 0},
        {QT_TRANSLATE_NOOP("QObject", "Strings"), "#0055ff", "#6fb0ff", 0},
        {QT_TRANSLATE_NOOP("QObject", "Decimal"), "#3a00ff", "#9d8cff", 0},
        {QT_TRANSLATE_NOOP("QObject", "Hexadecimal"), "#3a7f7f", "#6fc0c0", 0},
        {QT_TRANSLATE_NOOP("QObject", "Binary"), "#ff00ff", "#e88ce8", 0},
        {QT_TRANSLATE_NOOP("QObject", "Octal"), "#950000", "#cf8a8a", 0},
        {QT_TRANSLATE_NOOP("QObject", "Invalid number"), "#ff0000", "#ff6b6b", 0},
        {QT_TRANSLATE_NOOP("QObject", "Special characters"), "#7f007f", "#c07ac0", 0},
    };
    SyntaxStyleList list;
    int id = 0;
    for (const Row &row : rows) {
        SyntaxStyleEntry entry;
        entry.styleId = id++;
        // Translated at each call, so the names come in the language loaded by then; the context
        // matches the one the rows are marked with.
        entry.name = QObject::tr(row.name);
        entry.foreground = QString::fromLatin1(themeId == 1 ? row.dark : row.light);
        entry.fontStyle = row.fontStyle;
        // The light value carries alpha first, fully opaque white; the dark one equals the
        // editor's paper colour.
        entry.background = themeId == 1 ? QStringLiteral("#1e1e1e") : QStringLiteral("#ffffffff");
        list.append(entry);
    }
    return list;
}

QString wordMarkerColorName(int themeId)
{
    return themeId == 1 ? QStringLiteral("#3a5a8c") : QStringLiteral("#00ff00");
}

// The colour is written into the text: in the light theme QLineEdit gives "QLineEdit:focus {
// border: 1px solid #7a7a7a; }". After a theme change the sheet has to be built and set again.
QString focusFrameStyleSheet(const QString &widgetClassName)
{
    return QStringLiteral("%1:focus { border: 1px solid %2; }").arg(widgetClassName, focusBorderColor().name());
}

// The light colours from here on are fixed, while the light palette is whatever the application
// started with, so the two can differ. In the dark theme the window, base, text, link and
// highlight colours equal those in palette and must be changed in both places.
QColor windowColor()
{
    return pick("#f0f0f0", "#2b2b2b");
}
QColor baseColor()
{
    return pick("#ffffff", "#1e1e1e");
}
QColor alternateBaseColor()
{
    return pick("#f0f0f0", "#262626");
}
QColor lightColor()
{
    return pick("#d8d8d8", "#3c3c3c");
}
QColor focusBorderColor()
{
    return pick("#7a7a7a", "#5a5a5a");
}
QColor textColor()
{
    return pick("#000000", "#dcdcdc");
}
QColor midTextColor()
{
    return pick("#777777", "#a0a0a0");
}
QColor disabledTextColor()
{
    return pick("#a0a0a0", "#6e6e6e");
}
QColor linkColor()
{
    return pick("#0000ff", "#a0b9de");
}
QColor highlightColor()
{
    return pick("#cde8ff", "#3a5a8c");
}
QColor highlightedTextColor()
{
    return pick("#000000", "#ffffff");
}
QColor errorColor()
{
    return pick("#ff0000", "#ff6b6b");
}
QColor warningColor()
{
    return pick("#b58900", "#ffc266");
}
QColor okColor()
{
    return pick("#008000", "#7bc47b");
}
QColor sectorErasedColor()
{
    return pick("#6aa84f", "#7fbf62");
}
QColor sectorNotErasedColor()
{
    return pick("#cc4125", "#e0603f");
}
QColor sectorUnknownColor()
{
    return pick("#bebebe", "#707070");
}

QPixmap loadPixmap(const QString &path)
{
    // Only paths starting with a colon, Qt's mark for resources, are cached; a file on disk may
    // change and is read at each call.
    if (!path.startsWith(QLatin1Char(':'))) {
        QPixmap pixmap;
        pixmap.load(path);
        return pixmap;
    }
    // The program's own images cannot change while it runs, so each is read once and kept by
    // name; the general pixmap cache would key it by file time, asking the time zone each time.
    State &s = state();
    const auto cached = s.resourcePixmaps.constFind(path);
    if (cached != s.resourcePixmaps.constEnd())
        return *cached;
    QImage prepared = PreparedImage::read(path);
    QPixmap pixmap;
    if (!prepared.isNull()) {
        pixmap = QPixmap::fromImage(std::move(prepared));
    } else {
        // Named, the format spares the reader asking every image plugin whether it knows the data.
        QImageReader reader(path, path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? QByteArrayLiteral("png")
                                                                                            : QByteArray());
        pixmap = QPixmap::fromImageReader(&reader);
    }
    // A null pixmap is kept as well, so an image that cannot be read is tried only once.
    s.resourcePixmaps.insert(path, pixmap);
    return pixmap;
}

// Returns one shared icon for each pair of paths, with path24 optional. Which way it is built
// depends on the folder names alone, since the deferred engine must know the sizes without opening
// the files.
QIcon icon(const QString &path16, const QString &path24)
{
    State &s = state();
    const QString key = path16 + QLatin1Char('|') + path24;
    const auto cached = s.iconCache.constFind(key);
    if (cached != s.iconCache.constEnd())
        return *cached;
    QIcon result;
    // The program's own images, whose folders name their sizes, are read when first shown: most
    // of these icons sit in context menus.
    if (path16.startsWith(QLatin1String(":icons/16x16/"))
        && (path24.isEmpty() || path24.startsWith(QLatin1String(":icons/24x24/")))) {
        QVector<DeferredIconEngine::File> files{{path16, QSize(16, 16)}};
        if (!path24.isEmpty())
            files.append({path24, QSize(24, 24)});
        result = QIcon(new DeferredIconEngine(files));
        s.iconCache.insert(key, result);
        return result;
    }
    const QPixmap small = loadPixmap(path16);
    // An unreadable image is left out; if none can be read, an empty icon is cached and returned.
    if (!small.isNull())
        result.addPixmap(small, QIcon::Normal, QIcon::Off);
    if (!path24.isEmpty()) {
        const QPixmap large = loadPixmap(path24);
        if (!large.isNull())
            result.addPixmap(large, QIcon::Normal, QIcon::Off);
    }
    s.iconCache.insert(key, result);
    return result;
}

QPixmap lightenedPixmap(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return pixmap;
    // The loop needs plain 32-bit pixels whose colours are not multiplied by alpha.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            if (alpha == 0)
                continue;
            const QColor hsl = QColor(line[x]).toHsl();
            // Greys have no hue and report -1, which fromHslF does not accept.
            const qreal hue = qMax<qreal>(hsl.hslHueF(), 0);
            // Saturation grows by half up to the limit: 0.4 becomes 0.6, 0.8 becomes 1. Lightness
            // is raised to at least 0.75, so 0.3 becomes 0.75 and 0.9 stays; black turns into a
            // light grey.
            const qreal saturation = qMin<qreal>(hsl.hslSaturationF() * 1.5, 1);
            const qreal lightness = qMax<qreal>(hsl.lightnessF(), 0.75);
            const QColor lightened = QColor::fromHslF(hue, saturation, lightness);
            line[x] = qRgba(lightened.red(), lightened.green(), lightened.blue(), alpha);
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    // Keeps the result at the logical size of the original on screens with a higher pixel ratio.
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    return result;
}

} // namespace Theme
