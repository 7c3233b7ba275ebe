// The input is a source file; the same bytes are also on disk as "inc.inc" and "sub/inc.inc"
// so that includes, include cycles and project paths are reached.
#include "LeakChecksPaused.h"
#include "preprocessor/Preprocessor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardItem>
#include <QTemporaryDir>
#include <cstdint>

namespace {

// The script library keeps a few bytes for good on its first use; they are not the
// preprocessor's, so that first use happens outside the leak check.
bool warmUpScriptEngine()
{
    [[maybe_unused]] LeakChecksPaused paused;
    return MacroTable::evaluateScript(QStringLiteral("1+2")) == QLatin1String("3");
}

void writeFile(const QString &path, const uint8_t *data, size_t size)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char *>(data), qint64(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The script engine that folds macro values needs an application object.
    static int argc = 1;
    static char name[] = "fuzz_preprocessor";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const bool scriptReady = warmUpScriptEngine();
    if (!scriptReady)
        __builtin_trap();
    static QTemporaryDir dir;
    static const bool ready = QDir(dir.path()).mkpath(QStringLiteral("sub"));
    if (!ready)
        return 0;
    const QString source = dir.filePath(QStringLiteral("fuzz.orv"));
    writeFile(source, data, size);
    writeFile(dir.filePath(QStringLiteral("inc.inc")), data, size);
    writeFile(dir.filePath(QStringLiteral("sub/inc.inc")), data, size);

    Preprocessor preprocessor(nullptr, 10, QString(), nullptr, 31);
    int messages = 0;
    int errorMessages = 0;
    QObject::connect(&preprocessor, &Preprocessor::signalPreprocessorMessage,
                     [&](const QString &, int, const QString &, int line, int type) {
                         ++messages;
                         errorMessages += type == 2 ? 1 : 0;
                         if (type != 3 && line < 0)
                             __builtin_trap();
                     });
    int warnings = 0;
    const int errors = preprocessor.preprocess(source, 10, &warnings);
    // One error ends the run; the warning limit may add its own.
    if (errors != errorMessages || errors > 2 || warnings > 10)
        __builtin_trap();
    const std::vector<IncludeFileRecord> table = preprocessor.exportFileTable();
    if (table.empty() || table.back().name[0] != '\0')
        __builtin_trap();
    for (const IncludeFileRecord &record : table) {
        if (record.name[sizeof record.name - 1] != '\0')
            __builtin_trap();
    }
    delete preprocessor.takeRootItem();
    QFile::remove(dir.filePath(QStringLiteral("fuzz.oip")));
    return 0;
}
