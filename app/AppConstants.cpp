/*
 * Holds the fixed names and the version, and builds the versioned settings path from them.
 * settingsFolder extends the result of userDataFolder with the organisation, the application name
 * and a shortened version. The constants are constructed during static initialisation, so
 * settingsFolder must not be called from a static initialiser in another file, where they may not
 * exist yet.
 */
#include "app/AppConstants.h"

#include <QDir>
#include <QStandardPaths>

namespace AppConstants {

const QString applicationVersion = QStringLiteral("6.2.0");
const QString applicationName = QStringLiteral("OrvanIDE");
const QString organisationFolderName = QStringLiteral("Dunvik Technology");
const QString settingsFileName = QStringLiteral("ide.xml");
const QString keywordTableFileName = QStringLiteral("keywords.csv");
const QString themeNameLight = QStringLiteral("Light");
const QString themeNameDark = QStringLiteral("Dark");
const QString themeNameSystem = QStringLiteral("System");
const QStringList windowAndFileSections = {QStringLiteral("Geometry"), QStringLiteral("RecentFiles"),
                                           QStringLiteral("EditorFiles"), QStringLiteral("Paths"),
                                           QStringLiteral("BreakpointsList")};
const QStringList connectionSections = {QStringLiteral("Communications")};

QString userDataFolder()
{
    // The generic location never carries the application's or organisation's name, so the
    // folder is the same before and after the application object is set up.
    return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString settingsFolder()
{
    // left(3) cuts "6.2.0" to "6.2", so versions that differ only in the last number share a
    // folder. It counts characters, not dots.
    static const QString folder = userDataFolder() + QDir::separator() + organisationFolderName
                                  + QDir::separator() + applicationName + QLatin1Char(' ') + applicationVersion.left(3)
                                  + QDir::separator();
    return folder;
}

} // namespace AppConstants
