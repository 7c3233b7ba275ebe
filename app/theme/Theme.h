#pragma once

#include "app/theme/EditorColors.h"
#include "app/theme/SyntaxStyleEntry.h"

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QPalette>
#include <QPixmap>
#include <functional>

class QWidget;

// The light (0) and dark (1) appearance of the environment and the one source of the colours
// its own widgets use. GUI thread only.
namespace Theme {

class Notifier : public QObject
{
    Q_OBJECT
signals:
    void signalSystemAppearanceChanged();
};

int current();
bool isDark();
QString nameOf(int themeId);
QString normalizedName(const QString &text);
int themeFromName(const QString &text);

bool systemPrefersDark();
// Replaces how the desktop's preference is read (tests inject it); an empty function restores
// the desktop probe.
void setSystemPreferenceProbe(std::function<bool()> probe);
void setFollowSystem(bool on);
bool followsSystem();
Notifier *notifier();

void setTheme(int themeId);
void apply();
void applyTitleBar(QWidget *window);
QPalette palette();
QPalette initialPalette();
QString initialStyleName();

EditorColors editorColors();
SyntaxStyleList defaultSyntaxStyles(int themeId);
QString wordMarkerColorName(int themeId);
QString focusFrameStyleSheet(const QString &widgetClassName);

QColor windowColor();
QColor baseColor();
QColor alternateBaseColor();
QColor lightColor();
QColor focusBorderColor();
QColor textColor();
QColor midTextColor();
QColor disabledTextColor();
QColor linkColor();
QColor highlightColor();
QColor highlightedTextColor();
QColor errorColor();
QColor warningColor();
QColor okColor();
QColor sectorErasedColor();
QColor sectorNotErasedColor();
QColor sectorUnknownColor();

QPixmap loadPixmap(const QString &path);
QIcon icon(const QString &path16, const QString &path24);
QPixmap lightenedPixmap(const QPixmap &pixmap);

} // namespace Theme
