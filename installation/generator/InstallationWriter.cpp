#include "InstallationWriter.h"

#include "InstalledFile.h"
#include "ModuleGeneration.h"
#include "SystemFileBuilder.h"

#include <QDir>
#include <QSaveFile>

namespace InstallationWriter {

namespace {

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

bool writeInstructionList(const QString &programDirectory, const QVector<BuiltinFunctionSpec> &functions, QString &error)
{
    QByteArray text;
    for (const BuiltinFunctionSpec &function : functions) {
        if (!function.name.isEmpty() && QChar::isLetter(uchar(function.name[0])))
            text += function.name.toUpper() + "\r\n";
    }
    return writeFile(QDir(programDirectory).filePath(QLatin1String(instructionListName)), text, error);
}

} // namespace InstallationWriter
