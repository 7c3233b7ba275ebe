/*
 * Fills a settings structure with its start values and repairs values that are out of range or
 * unknown. validateSettings changes the structure in place and reports nothing, replacing only
 * what fails its check. Light and dark colours are kept side by side, with theme 0 supplying the
 * light defaults and theme 1 the dark ones.
 */
#include "app/settings/IdeSettings.h"

#include "app/settings/ConfiguredPaths.h"
#include "app/theme/Theme.h"

#include <QColor>

namespace {

// Both bounds are allowed. A value outside gets the replacement, not the nearest bound: a tab size
// of 40 becomes 4, not 32.
int inRangeOr(int value, int low, int high, int replacement)
{
    return value >= low && value <= high ? value : replacement;
}

bool isColourName(const QString &name)
{
    return QColor::isValidColor(name);
}

} // namespace

// Defaults are matched by position, so the order of the list has to be that of
// Theme::defaultSyntaxStyles. Entries beyond the defaults fall back to black on white, and a short
// list is not extended.
void validateSyntaxStyles(SyntaxStyleList &styles, int themeId)
{
    const SyntaxStyleList defaults = Theme::defaultSyntaxStyles(themeId);
    for (int i = 0; i < styles.size(); ++i) {
        SyntaxStyleEntry &entry = styles[i];
        if (!isColourName(entry.foreground))
            entry.foreground = i < defaults.size() ? defaults.at(i).foreground : QStringLiteral("#000000");
        if (!isColourName(entry.background))
            entry.background = i < defaults.size() ? defaults.at(i).background : QStringLiteral("#ffffff");
        if (entry.fontStyle < 0 || entry.fontStyle > 2)
            entry.fontStyle = 0;
    }
}

// Only the Latin1 display name differs from its codec name; other text passes unchanged. The
// literal must stay the same as the one validateSettings accepts.
QString encodingCodecName(const QString &encoding)
{
    return encoding == QLatin1String("ISO 8859-1 (Latin1)") ? QStringLiteral("ISO 8859-1") : encoding;
}

void validateSettings(IdeSettings &settings)
{
    settings.tabSize = inRangeOr(settings.tabSize, 1, 32, 4);
    settings.indentWidth = inRangeOr(settings.indentWidth, 1, 32, 4);
    settings.maxErrors = inRangeOr(settings.maxErrors, 1, 999, 20);
    settings.maxWarnings = inRangeOr(settings.maxWarnings, 1, 999, 20);
    // Qt reports a point size of -1 for a font sized in pixels, so such a font also gets 11
    // points.
    const int pointSize = settings.editorFont.pointSize();
    if (pointSize < 4 || pointSize > 72)
        settings.editorFont.setPointSize(11);
    if (settings.editorFont.family().isEmpty())
        settings.editorFont.setFamily(QStringLiteral("Courier New"));
    if (settings.encoding != QLatin1String("UTF-8") && settings.encoding != QLatin1String("ISO 8859-1 (Latin1)"))
        settings.encoding = QStringLiteral("ISO 8859-1 (Latin1)");
    if (settings.language != QLatin1String("Deutsch") && settings.language != QLatin1String("English"))
        settings.language = QStringLiteral("English");
    settings.theme = Theme::normalizedName(settings.theme);
    validateSyntaxStyles(settings.syntaxStyles, 0);
    validateSyntaxStyles(settings.syntaxStylesDark, 1);
    if (!isColourName(settings.wordMarkerColor))
        settings.wordMarkerColor = Theme::wordMarkerColorName(0);
    if (!isColourName(settings.wordMarkerColorDark))
        settings.wordMarkerColorDark = Theme::wordMarkerColorName(1);
}

// Only the fields named here are set: tab size, indent width, encoding and theme, for example,
// keep the values they had before the call.
void applyStartDefaults(IdeSettings &settings, const QString &comPort)
{
    settings.moduleName = QStringLiteral("KRW-1/4-PLUS");
    settings.ramSize = 131072;
    settings.programFlashSize = 1048576;
    settings.dataFlashSize = 1048576;
    settings.moduleTypeChar = QLatin1Char('p');
    settings.language = QStringLiteral("English");
    settings.syntaxStyles = Theme::defaultSyntaxStyles(0);
    settings.syntaxStylesDark = Theme::defaultSyntaxStyles(1);
    settings.wordMarkerColor = Theme::wordMarkerColorName(0);
    settings.wordMarkerColorDark = Theme::wordMarkerColorName(1);
    settings.editorFont = QFont(QStringLiteral("Courier New"), 11);
    settings.comPort = comPort;
    settings.downloadSpeed = 0;
    settings.stopOnRuntimeError = true;
    settings.refreshWatch = false;
    settings.saveAllBeforeCompile = true;
    settings.createDownloaderFile = true;
    settings.createTessaroFile = false;
    settings.maxErrors = 10;
    settings.maxWarnings = 20;
    settings.securityCode.clear();
    // The path lists keep "@RootDir" unexpanded, so that saving them does not tie the settings to
    // the present program folder.
    settings.includePaths = ConfiguredPaths::split(ConfiguredPaths::defaultIncludePaths);
    settings.flashFilePaths = ConfiguredPaths::split(ConfiguredPaths::defaultFlashFilePaths);
    settings.deviceDriverPaths = ConfiguredPaths::split(ConfiguredPaths::defaultDeviceDriverPaths);
    settings.systemFilePaths = ConfiguredPaths::split(ConfiguredPaths::defaultSystemFilePaths);
}
