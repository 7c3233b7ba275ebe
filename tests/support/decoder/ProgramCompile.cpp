/*
 * Compiles a source text in this process and turns the run file it yields into decoded
 * instructions that can be looked up by source line. The steps depend on each other: source and
 * makefile are written, the compiler job runs, the run file is parsed, and its code is decoded
 * with the installed records of the same generation. The first step that fails ends the run, so
 * later members of the result keep their defaults.
 */
#include "ProgramCompile.h"

#include "InstalledRecords.h"
#include "ModuleLayoutOptions.h"
#include "driver/OrvanCompiler.h"

#include <QDir>
#include <QFile>
#include <map>
#include <memory>

namespace {

// Indexed by generation minus 1, in step with the extensions below: generation 4 gives 'P' and
// .opr, generation 5 gives '4' and .o4r.
const char generationLetters[] = {'1', '2', '3', 'P', '4'};
const char *const runExtensions[] = {".ovr", ".o2r", ".o3r", ".opr", ".o4r"};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString systemFolder()
{
    return QStringLiteral(ORVAN_PROGRAM_DIR "/Bin");
}

// The installed records of each generation, read once per process.
const InstalledRecords *installedRecords(int generation, QString &reason)
{
    static std::map<int, std::unique_ptr<InstalledRecords>> loaded;
    // A failed load leaves the slot null, so the next call tries again. A loaded set stays in the
    // static map, which keeps the returned pointer valid for later compiles.
    auto &slot = loaded[generation];
    if (!slot) {
        auto records = std::make_unique<InstalledRecords>();
        if (!records->load(systemFolder(), generation, &reason))
            return nullptr;
        slot = std::move(records);
    }
    return slot.get();
}

QString runFileExtension(int generation)
{
    return QLatin1String(runExtensions[qBound(1, generation, 5) - 1]);
}

} // namespace

ProgramCompile ProgramCompile::run(const QString &folder, const QByteArray &source, const Settings &settings)
{
    ProgramCompile result;
    const QDir dir(folder);
    const QString runFile = dir.filePath(QStringLiteral("prog") + runFileExtension(settings.generation));
    // A run file left from an earlier compile in this folder could otherwise be read as the result
    // of this one.
    QFile::remove(runFile);
    const QString system = settings.systemFolder.isEmpty() ? systemFolder() : settings.systemFolder;
    const QByteArray makefile = "-n" + dir.filePath(QStringLiteral("prog.orv")).toLocal8Bit() + "\n-v2\n-m" + generationLetters[qBound(1, settings.generation, 5) - 1]
                                + "\n-B" + system.toLocal8Bit() + ";\n-D" ORVAN_PROGRAM_DIR "/Bin;\n-F65536\n-ME100\n-MW100\n-c\n"
                                + ModuleLayoutOptions::forGeneration(settings.generation);
    if (!writeFile(dir.filePath(QStringLiteral("prog.orv")), source) || !writeFile(dir.filePath(QStringLiteral("prog.omf")), makefile)) {
        result.failure = QStringLiteral("the program cannot be written");
        return result;
    }
    {
        OrvanCompiler job(dir.filePath(QStringLiteral("prog.omf")), nullptr, OrvanCompiler::englishLanguage);
        // The job is a stack object, so nothing else may delete it. Its block ends before the
        // result is used, and the lambdas that refer to the result go with it.
        job.setAutoDelete(false);
        QObject::connect(&job, &OrvanCompiler::signalCompileMessage, [&result](QString text, int number, QString, int line, int type) {
            if (type == 1 || type == 2)
                result.messages.append(QStringLiteral("%1: %2[%3] %4").arg(line).arg(type == 2 ? "Error" : "Warning").arg(number).arg(text));
        });
        QObject::connect(&job, &OrvanCompiler::signalFinished, [&result](int errors, int) { result.errors = errors; });
        job.run();
    }
    // The count starts at -1, so a job that never reports its end stops here too, with the failure
    // text still empty.
    if (result.errors != 0)
        return result;
    QFile file(runFile);
    if (!file.open(QIODevice::ReadOnly)) {
        result.failure = QStringLiteral("no run file");
        return result;
    }
    if (!result.file.read(file.readAll(), &result.failure))
        return result;
    QString reason;
    const InstalledRecords *records = installedRecords(settings.generation, reason);
    if (!records) {
        result.failure = reason;
        return result;
    }
    // Jump targets are checked only once decoding has succeeded; both steps report through the
    // same failure text.
    if (result.code.decode(result.file, *records, DecodedCode::Options(), &result.failure))
        result.code.targetsHold(&result.failure);
    return result;
}

bool ProgramCompile::sourceLineInstructions(int line, std::vector<const DecodedInstruction *> &instructions) const
{
    // The line table counts lines of the intermediate file; the program is one file.
    for (const RunFileImage::LineRecord &record : file.lines) {
        QByteArray name;
        int sourceLine = 0;
        // Kind 1 records are passed over because their value is a symbol slot, not a code address.
        // The first statement record that maps to the line wins; without one the caller's vector
        // stays untouched.
        if (record.kind == 0 && file.sourceLine(record.line, name, sourceLine) && sourceLine == line) {
            instructions = code.lineInstructions(record.line);
            return true;
        }
    }
    return false;
}
