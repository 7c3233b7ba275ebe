// Watch expressions come from the user's keyboard and settings: the input is an expression,
// parsed against tables with arrays of up to eight dimensions, strings and blocks, and every
// value the parser asks for is fed back, taken from the input bytes.
#include "WatchProgramFixture.h"
#include "module/WatchExpressionParser.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTemporaryDir folder;
    static QString source;
    static WatchExpressionParser *tables = [] {
        auto *parser = new WatchExpressionParser;
        QString program;
        ModuleInfo module;
        module.typeChar = QLatin1Char('P');
        module.ramSize = 0x100000;
        module.flashSize = 0x400000;
        module.flashSectorSize = 0x10000;
        if (!WatchProgramFixture::write(folder.path(), &program, &source) || parser->load(program, module) != 0)
            abort();
        return parser;
    }();
    static WatchExpressionParser withoutTables;

    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString expression = QString::fromUtf8(bytes);
    for (WatchExpressionParser *parser : {tables, &withoutTables}) {
        parser->parse(expression, source, 1, bytes.size() % 2 == 1);
        int result = parser->run();
        for (int fed = 0; (result == 2 || result == 4 || result == 5) && fed < 64; ++fed) {
            double value = 0;
            const size_t at = (size_t(fed) * sizeof value) % (size + 1);
            std::memcpy(&value, bytes.leftJustified(int(at + sizeof value), '\0').constData() + at, sizeof value);
            result = parser->feedValue(value, fed & 3);
        }
        parser->numericResult();
        parser->valueInfo();
        parser->symbolName();
    }
    return 0;
}
