#pragma once

#include <QString>
#include <QStringList>

// Fixed values shared by every part of the environment, so that for example the version
// stamped into the settings file and the version of the application object are one value.
namespace AppConstants {

extern const QString applicationVersion;
extern const QString applicationName;
extern const QString organisationFolderName;
extern const QString settingsFileName;
extern const QString keywordTableFileName;
extern const QString themeNameLight;
extern const QString themeNameDark;
extern const QString themeNameSystem;
extern const QStringList windowAndFileSections;
extern const QStringList connectionSections;

// The user's data folder without any per-application subfolder (XDG data folder).
QString userDataFolder();
// userDataFolder + "/Dunvik Technology/OrvanIDE 6.2/"; ends with a separator so that file
// names are appended directly. Computed once per process.
QString settingsFolder();

} // namespace AppConstants
