/*
 * Writes the installation's files into a program folder. System files and drivers are built in
 * memory for each generation, sealed and saved under the names ModuleGenerations gives; the
 * instruction list is plain text from the keyword table and the function names. The first failure
 * ends a writer with a message, and files saved before it stay.
 */
#include "installation/generator/InstallationWriter.h"

#include "compiler/common/Arena.h"
#include "compiler/frontend/KeywordTable.h"
#include "compiler/frontend/TokenCodes.h"
#include "compiler/sysfiles/InstalledFile.h"
#include "compiler/sysfiles/InstructionListFile.h"
#include "compiler/sysfiles/ModuleGeneration.h"
#include "installation/generator/DriverFileBuilder.h"
#include "installation/generator/SystemFileBuilder.h"

#include <QDir>
#include <QSaveFile>

namespace InstallationWriter {

namespace {

// QSaveFile writes to a temporary file and replaces the target only in commit, so a failed write
// leaves an existing file as it was.
bool writeFile(const QString &path, const QByteArray &bytes, QString &error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

bool writeSystemFiles(const QString &programDirectory, const QVector<BuiltinFunctionSpec> &functions, QString &error)
{
    const QDir folder(QDir(programDirectory).filePath(QLatin1String(systemFolder)));
    // mkpath also succeeds when the folder exists, so a repeated run replaces the files in place.
    if (!QDir().mkpath(folder.path())) {
        error = QStringLiteral("cannot create %1").arg(folder.path());
        return false;
    }
    for (int g = ModuleGenerations::first; g <= ModuleGenerations::last; ++g) {
        SystemFileSpec spec(g);
        spec.functions = functions;
        const ModuleGenerations::SystemFileNames names = ModuleGenerations::systemFileNames(g);
        if (!writeFile(folder.filePath(QString::fromLatin1(names.systemImage)), InstalledFile::seal(SystemFileBuilder::systemImage(spec)), error)
            || !writeFile(folder.filePath(QString::fromLatin1(names.secondSystemCode)), InstalledFile::seal(SystemFileBuilder::secondSystemCodeFile(spec)), error)
            || !writeFile(folder.filePath(QString::fromLatin1(names.headerInfo)), InstalledFile::seal(SystemFileBuilder::headerInfoFile(spec)), error))
            return false;
    }
    return true;
}

const QList<QByteArray> &driverNames()
{
    static const QList<QByteArray> names = {"UART"};
    return names;
}

bool writeDriverFiles(const QString &programDirectory, QString &error)
{
    const QDir folder(QDir(programDirectory).filePath(QLatin1String(driverFolder)));
    if (!QDir().mkpath(folder.path())) {
        error = QStringLiteral("cannot create %1").arg(folder.path());
        return false;
    }
    for (int g = ModuleGenerations::first; g <= ModuleGenerations::last; ++g) {
        for (const QByteArray &name : driverNames()) {
            const QString file = QString::fromLatin1(name + ModuleGenerations::extensions(g).driver);
            if (!writeFile(folder.filePath(file), DriverFileBuilder::driverFile(DriverFileSpec(g)), error))
                return false;
        }
    }
    return true;
}

// Fills the keyword table inside a local arena and reads the spellings back by token code.
// Afterwards the current arena is null, not the one set before the call, so a caller that uses an
// arena must set it again.
QList<QByteArray> keywordNames()
{
    Arena arena(32768);
    setCurrentArena(&arena);
    registerKeywords();
    QList<QByteArray> names;
    for (int code = kFirstTokenCode; code <= kLastTokenCode; ++code) {
        const QByteArray name(tokenName(code));
        // The QByteArray outlives the arena. The uchar cast keeps a byte above 127 from becoming
        // negative and then a huge code point.
        if (name != "??" && QChar::isLetter(uchar(name[0])) && !names.contains(name))
            names.append(name);
    }
    // Unset before the local arena goes away, or the current arena would point to a dead object.
    setCurrentArena(nullptr);
    arena.releaseAll();
    return names;
}

// Function names are put in upper case and are not compared with the keywords, so a word in both
// appears twice. The program folder must exist already, since nothing here creates it.
bool writeInstructionList(const QString &programDirectory, const QVector<BuiltinFunctionSpec> &functions, QString &error)
{
    QList<QByteArray> names = keywordNames();
    for (const BuiltinFunctionSpec &function : functions) {
        if (!function.name.isEmpty() && QChar::isLetter(uchar(function.name[0])))
            names.append(function.name.toUpper());
    }
    return writeFile(QDir(programDirectory).filePath(QLatin1String(instructionListFileName)), names.join("\r\n") + "\r\n", error);
}

} // namespace InstallationWriter
