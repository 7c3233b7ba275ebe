#pragma once

#include "ModuleLayoutOptions.h"
#include "driver/OrvanCompiler.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QStringList>

// Compiles a program with a compile job in a folder, with the generated system files and the
// drivers of a folder, and collects the numbered errors and warnings.
struct DriverCompile
{
    struct Message
    {
        int number;
        int type; // 1 warning, 2 error
        QString text;
    };

    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // letter: the makefile's generation letter; options: further makefile lines; systemFolder:
    // where the system files are.
    static QList<Message> run(const QString &folder, const QString &letter, const QByteArray &program,
                              const QString &driverFolder, const QByteArray &options = QByteArray(),
                              const QString &systemFolder = QStringLiteral(ORVAN_PROGRAM_DIR "/Bin"))
    {
        OrvanCompiler job(writeProgram(folder, letter, program, driverFolder, options, systemFolder), nullptr,
                          OrvanCompiler::englishLanguage);
        job.setAutoDelete(false);
        QList<Message> messages;
        QObject::connect(&job, &OrvanCompiler::signalCompileMessage, [&messages](QString text, int number, QString, int, int type) {
            if (type == 1 || type == 2)
                messages.append({number, type, text});
        });
        job.run();
        return messages;
    }

    // Writes the program and its makefile into the folder; returns the makefile's path.
    static QString writeProgram(const QString &folder, const QString &letter, const QByteArray &program,
                                const QString &driverFolder, const QByteArray &options = QByteArray(),
                                const QString &systemFolder = QStringLiteral(ORVAN_PROGRAM_DIR "/Bin"))
    {
        const QDir dir(folder);
        writeFile(dir.filePath("prog.orv"), program);
        const QString makefile = dir.filePath("prog.omf");
        writeFile(makefile, ("-n" + dir.filePath("prog.orv") + "\n-m" + letter + "\n-F4096\n-B" + systemFolder + ";\n-D"
                             + driverFolder + "\n")
                                    .toLocal8Bit()
                                + ModuleLayoutOptions::forLetter(letter) + options);
        return makefile;
    }

    static QList<int> numbers(const QList<Message> &messages)
    {
        QList<int> result;
        for (const Message &message : messages)
            result << message.number;
        return result;
    }
};
