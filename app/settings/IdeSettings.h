#pragma once

#include "app/theme/SyntaxStyleEntry.h"

#include <QChar>
#include <QFont>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <array>

// One set of page margins for printing, in millimetres.
struct PrintMargin
{
    quint32 left = 0;
    quint32 top = 0;
    quint32 right = 0;
    quint32 bottom = 0;

    bool operator==(const PrintMargin &other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

// The environment's settings as every part of the main window reads them. Fields without an
// initial value of their own are given defaults by the main window before the file is read.
struct IdeSettings
{
    QModelIndex optionsPageIndex;
    QString optionsPageName;
    QString language;
    QString theme = QStringLiteral("System");
    int tabSize = 4;
    bool insertTab = false;
    bool syntaxHighlighting = true;
    bool showLineNumbers = true;
    bool showLineBreakCharacters = false;
    QString encoding = QStringLiteral("ISO 8859-1 (Latin1)");
    QFont editorFont;
    SyntaxStyleList syntaxStyles;
    QString wordMarkerColor = QStringLiteral("#00ff00");
    SyntaxStyleList syntaxStylesDark;
    QString wordMarkerColorDark = QStringLiteral("#3a5a8c");
    bool autoIndent = true;
    bool autoRemoveTrailingSpaces = false;
    int indentWidth = 4;
    bool indentLineComments = true;
    bool indentBlockComments = false;
    bool indentPreprocessor = false;
    QString moduleName;
    quint32 ramSize = 0;
    quint32 programFlashSize = 0;
    quint32 dataFlashSize = 0;
    QChar moduleTypeChar = QChar(0);
    bool saveAllBeforeCompile = false;
    bool createDownloaderFile = false;
    bool createTessaroFile = false;
    int maxErrors = 0;
    int maxWarnings = 0;
    bool stopOnRuntimeError = false;
    bool refreshWatch = false;
    bool allowInterrupts = false;
    int downloadSpeed = 0;
    QString comPort;
    QString securityCode;
    QStringList includePaths;
    QStringList flashFilePaths;
    QStringList deviceDriverPaths;
    QStringList systemFilePaths;
    bool printLineNumbers = true;
    int printHeader = 2;
    int printFooter = 2;
    int printMarginChoice = 0;
    std::array<PrintMargin, 4> printMargins{{{13, 13, 13, 13}, {19, 25, 19, 25}, {50, 25, 50, 25}, {0, 0, 0, 0}}};
};

// The defaults the main window gives before it reads the settings file: the fields that have
// no initial value of their own, and the editor, path and module choices of a fresh start.
void applyStartDefaults(IdeSettings &settings, const QString &comPort);

// Repairs what a settings file may hold out of range, in the order the window relies on.
void validateSettings(IdeSettings &settings);
// The name QTextCodec knows the "encoding" setting's choice by.
QString encodingCodecName(const QString &encoding);
// Entries with colours that no colour can be set from take the theme's default of their
// position; a font style outside 0 to 2 becomes 0.
void validateSyntaxStyles(SyntaxStyleList &styles, int themeId);
