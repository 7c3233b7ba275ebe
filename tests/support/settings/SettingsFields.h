/*
 * Compares two IdeSettings records field by field and returns one line for each difference, an
 * empty list when the compared fields all match. A field goes through check, which compares with
 * == and calls text to print both values only when they differ. The editor font goes through
 * sameFont instead. Only the fields listed in the body are compared, so a new member of the record
 * needs its own line here or a difference in it goes unnoticed.
 */
#pragma once

#include "app/settings/IdeSettings.h"

#include <QStringList>
#include <array>
#include <type_traits>

// The fields in which two settings records differ, each as "name: expected / actual", so that a
// comparison of whole records names what went wrong. Fonts compare by family and point size,
// the values the settings file keeps of them.
inline QStringList settingsDifferences(const IdeSettings &expected, const IdeSettings &actual)
{
    QStringList differences;
    // The branch is chosen at compile time by the value's type, so each field type compiles only
    // its own formatting. A type without a branch falls through to QString::number, which takes
    // numbers and prints a bool as 1 or 0.
    const auto text = [](const auto &value) -> QString {
        using Value = std::decay_t<decltype(value)>;
        // The quotes let an empty or blank string show up in the message.
        if constexpr (std::is_same_v<Value, QString>)
            return QLatin1Char('"') + value + QLatin1Char('"');
        else if constexpr (std::is_same_v<Value, QStringList>)
            return QLatin1Char('[') + value.join(QStringLiteral(", ")) + QLatin1Char(']');
        else if constexpr (std::is_same_v<Value, QChar>)
            return QStringLiteral("U+%1").arg(value.unicode(), 4, 16, QLatin1Char('0'));
        else if constexpr (std::is_same_v<Value, QFont>)
            return value.family() + QLatin1Char(' ') + QString::number(value.pointSize());
        else if constexpr (std::is_same_v<Value, SyntaxStyleList>) {
            QStringList entries;
            for (const SyntaxStyleEntry &e : value)
                entries << QStringLiteral("%1:%2/%3/%4").arg(e.styleId).arg(e.foreground, e.background).arg(e.fontStyle);
            return entries.join(QLatin1Char(' '));
        } else if constexpr (std::is_same_v<Value, std::array<PrintMargin, 4>>) {
            QStringList sets;
            for (const PrintMargin &m : value)
                sets << QStringLiteral("%1,%2,%3,%4").arg(m.left).arg(m.top).arg(m.right).arg(m.bottom);
            return sets.join(QLatin1Char(' '));
        } else {
            return QString::number(value);
        }
    };
    const auto check = [&](const char *name, const auto &a, const auto &b) {
        // The name and both values go into one arg() call, which fills the places in one pass, so
        // a "%2" inside a value is not taken for a place marker.
        if (!(a == b))
            differences << QStringLiteral("%1: %2 / %3").arg(QLatin1String(name), text(a), text(b));
    };
    // QFont's own == also looks at attributes such as weight and style, which would report fonts
    // as different though family and size agree.
    const auto sameFont = [](const QFont &a, const QFont &b) {
        return a.family() == b.family() && a.pointSize() == b.pointSize();
    };
// The # turns the member's name into the printed name, so the two cannot drift apart.
#define ORVAN_CHECK_FIELD(field) check(#field, expected.field, actual.field)
    ORVAN_CHECK_FIELD(optionsPageName);
    ORVAN_CHECK_FIELD(language);
    ORVAN_CHECK_FIELD(theme);
    ORVAN_CHECK_FIELD(tabSize);
    ORVAN_CHECK_FIELD(insertTab);
    ORVAN_CHECK_FIELD(syntaxHighlighting);
    ORVAN_CHECK_FIELD(showLineNumbers);
    ORVAN_CHECK_FIELD(showLineBreakCharacters);
    ORVAN_CHECK_FIELD(encoding);
    // The font cannot use the macro, because check would compare it with ==.
    if (!sameFont(expected.editorFont, actual.editorFont))
        differences << QStringLiteral("editorFont: %1 / %2").arg(text(expected.editorFont), text(actual.editorFont));
    ORVAN_CHECK_FIELD(syntaxStyles);
    ORVAN_CHECK_FIELD(wordMarkerColor);
    ORVAN_CHECK_FIELD(syntaxStylesDark);
    ORVAN_CHECK_FIELD(wordMarkerColorDark);
    ORVAN_CHECK_FIELD(autoIndent);
    ORVAN_CHECK_FIELD(autoRemoveTrailingSpaces);
    ORVAN_CHECK_FIELD(indentWidth);
    ORVAN_CHECK_FIELD(indentLineComments);
    ORVAN_CHECK_FIELD(indentBlockComments);
    ORVAN_CHECK_FIELD(indentPreprocessor);
    ORVAN_CHECK_FIELD(moduleName);
    ORVAN_CHECK_FIELD(ramSize);
    ORVAN_CHECK_FIELD(programFlashSize);
    ORVAN_CHECK_FIELD(dataFlashSize);
    ORVAN_CHECK_FIELD(moduleTypeChar);
    ORVAN_CHECK_FIELD(saveAllBeforeCompile);
    ORVAN_CHECK_FIELD(createDownloaderFile);
    ORVAN_CHECK_FIELD(createTessaroFile);
    ORVAN_CHECK_FIELD(maxErrors);
    ORVAN_CHECK_FIELD(maxWarnings);
    ORVAN_CHECK_FIELD(stopOnRuntimeError);
    ORVAN_CHECK_FIELD(refreshWatch);
    ORVAN_CHECK_FIELD(allowInterrupts);
    ORVAN_CHECK_FIELD(downloadSpeed);
    ORVAN_CHECK_FIELD(comPort);
    ORVAN_CHECK_FIELD(securityCode);
    ORVAN_CHECK_FIELD(includePaths);
    ORVAN_CHECK_FIELD(flashFilePaths);
    ORVAN_CHECK_FIELD(deviceDriverPaths);
    ORVAN_CHECK_FIELD(systemFilePaths);
    ORVAN_CHECK_FIELD(printLineNumbers);
    ORVAN_CHECK_FIELD(printHeader);
    ORVAN_CHECK_FIELD(printFooter);
    ORVAN_CHECK_FIELD(printMarginChoice);
    ORVAN_CHECK_FIELD(printMargins);
#undef ORVAN_CHECK_FIELD
    return differences;
}
