#pragma once

#include "DecodedCode.h"
#include "RunFileImage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A program compiled in this process against the generated installation, its run file taken
// apart and its code decoded.
struct ProgramCompile
{
    struct Settings
    {
        int generation = 1;   // 1 to 5
        QString systemFolder; // where the system files lie; empty: the generated installation
    };

    QStringList messages; // errors and warnings as "line: Error[number] text" or "line: Warning[...] ..."
    int errors = -1;
    RunFileImage file;
    DecodedCode code;
    QString failure; // why the run file could not be read or decoded; empty when it was

    // Writes the source as prog.orv into the folder with its makefile and compiles it; with
    // 0 errors reads the run file and decodes its code with the installed records.
    static ProgramCompile run(const QString &folder, const QByteArray &source, const Settings &settings);

    // The instructions the code holds for a line of the source, a one-file program; false when the
    // line table has no record of it.
    bool sourceLineInstructions(int line, std::vector<const DecodedInstruction *> &instructions) const;
};
