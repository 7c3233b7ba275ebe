#pragma once

#include "WindowTestFiles.h"
#include "app/SettingsStore.h"
#include "app/settings/IdeSettings.h"
#include "app/settings/SettingsDocument.h"
#include "app/settings/WorkspaceSettings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// What the compile tests of the window put on disk: the settings file the window reads at its
// start, and the programs it compiles.
namespace CompileTestFiles {

// Compiles with the system files and drivers of the built installation, for a first-generation
// module with 128 KB RAM and 1 MB program flash, no question before compiling and no download file.
inline IdeSettings compileSettings()
{
    IdeSettings settings;
    applyStartDefaults(settings, QString());
    settings.moduleTypeChar = QLatin1Char('T');
    settings.ramSize = 131072;
    settings.programFlashSize = 1048576;
    settings.saveAllBeforeCompile = false;
    settings.createDownloaderFile = false;
    settings.systemFilePaths = QStringList{QStringLiteral(ORVAN_PROGRAM_DIR "/Bin")};
    settings.deviceDriverPaths = QStringList{QStringLiteral(ORVAN_PROGRAM_DIR "/Bin")};
    settings.includePaths = QStringList{QStringLiteral("@RootDir/no-includes-here")};
    settings.flashFilePaths = QStringList{QStringLiteral("@RootDir/no-flash-files-here")};
    return settings;
}

// Writes the settings file the next window reads; false when it cannot be written.
inline bool seed(const IdeSettings &settings)
{
    QDir().mkpath(QFileInfo(SettingsStore::xmlFilePath()).absolutePath());
    return SettingsStore::saveDocument(SettingsStore::xmlFilePath(), SettingsDocument::build(settings, WorkspaceSettings()));
}

// The settings without their "Communications" section: the port is the one a fresh start takes.
inline bool seedWithoutPort(const IdeSettings &settings)
{
    QDir().mkpath(QFileInfo(SettingsStore::xmlFilePath()).absolutePath());
    QDomDocument document = SettingsDocument::build(settings, WorkspaceSettings());
    QDomElement root = document.documentElement();
    root.removeChild(root.firstChildElement(QStringLiteral("Communications")));
    return SettingsStore::saveDocument(SettingsStore::xmlFilePath(), document);
}

using WindowTestFiles::read;
using WindowTestFiles::write;

// A program with a compile error in line 5 of the source and in line 3 of its include file.
inline QByteArray programWithErrors()
{
    return "' two mistakes, one here and one in the include file\n"
           "TASK MAIN\n"
           "  LONG count\n"
           "#include \"err.inc\"\n"
           "  count = = 2\n"
           "  WAIT_DURATION 250\n"
           "END\n";
}

inline QByteArray includeWithError()
{
    return "  ' the include file\n"
           "  count = 1\n"
           "  count = * 3\n";
}

// A program of the given number of lines that compiles without a message.
inline QByteArray longProgram(int lines)
{
    QByteArray text = "TASK MAIN\n  LONG count\n";
    for (int i = 3; i < lines; ++i)
        text += "  count = count + 1\n";
    return text + "END\n";
}

} // namespace CompileTestFiles
