// The input is an intermediate file: both passes of the front end run over it.
#include "common/Arena.h"
#include "common/CommonState.h"
#include "common/CompilerState.h"
#include "common/MessageTable.h"
#include "frontend/DeclarationScan.h"
#include "frontend/FrontendState.h"
#include "frontend/ParserStacks.h"
#include "frontend/Scanner.h"

#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool tableReady = (initMessageTable(), true);
    (void)tableReady;
    resetCommonState();
    resetFrontendState();
    Arena arena(32768);
    setCurrentArena(&arena);
    try {
        initCompilerCore();
        initCharClasses();
        openSourceData(QByteArray(reinterpret_cast<const char *>(data), int(size)));
        runFirstPass();
        initParserStacks();
        runParser();
    } catch (int) {
        // The message report ended the compile.
    }
    setCurrentArena(nullptr);
    return 0;
}
