#pragma once

#include "module/ModuleInfo.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

struct ControlState;
struct IdeSettings;

// The makefile written beside the source before every compile: the source, the module's type
// and memory layout, the search folders and the output choices, one option a line. The same step
// refreshes the system-file and device-driver folder lists that the compile checks.
class MakefileWriter
{
public:
    MakefileWriter(const IdeSettings &settings, ControlState &control);

    // The existing folders of a stored list, "@RootDir" expanded, each in native form followed by
    // ";", in the list's order; entries that are no folder are dropped, and so are those that
    // no makefile line can hold.
    static QString folderListText(const QStringList &paths);
    // Whether the name can stand in a makefile line: a line end, a carriage return or another
    // control character in it would end the line or change what the compiler reads.
    static bool fitsInLine(const QString &name);
    // The source path with its ".orv" suffix (any letter case) replaced by ".omf"; a ".orv" inside
    // a folder name stays.
    static QString makefilePath(const QString &sourcePath);
    // The module letter of the makefile for the environment's device generation (1 to 5): the
    // compiler numbers the generations its own way and reads them from this letter.
    static QChar moduleLetter(int deviceGeneration);

    // Recomputes the control state's deviceDriverPaths and systemFilePaths.
    void resolveSystemPaths();
    // The module described by the compiler options of the settings, with the fixed memory layout
    // of its type.
    ModuleInfo moduleInfoFromCompilerOptions() const;
    // The makefile's lines for the source (in native form) and the module, after resolving the
    // system paths.
    QByteArray makefileText(const QString &sourcePath, const ModuleInfo &module);
    // Writes the makefile of the source as a new file that takes the name's place: a symbolic
    // link there is replaced, never followed. False with the reason in error when it cannot be
    // written (also for a source name that no line can hold, or a folder, a named pipe or a
    // device of the makefile's name), which leaves what was there before untouched.
    bool writeMakeFile(const QString &sourcePath, const ModuleInfo &module, QString &error);

private:
    const IdeSettings &m_settings;
    ControlState &m_control;
};
