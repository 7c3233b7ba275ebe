#include "frontend/ScannerFreshLine.h"

#include "frontend/ScannerDetail.h"

#include "common/CompilerState.h"
#include "frontend/PlainLineFilter.h"
#include "frontend/TokenCodes.h"

using namespace ScannerDetail;

const char *freshLine(int &length)
{
    const ScannerState &s = sc();
    // Right after a line end the window holds the CR it passes between lines and the line's
    // first byte.
    const bool fresh = s.tokenCode == SP_LF && !s.endOfFile && s.current == '\r' && s.readPosition == 1;
    if (!fresh || s.lineWasSplit || s.lineFeedIsInserted)
        return nullptr;
    const char *line = s.line();
    // The first byte has been checked already: a quote there has turned the string state.
    const bool stringOpenBefore = s.inString != (line[0] == '"');
    if (stringOpenBefore)
        return nullptr;
    length = s.lineLength;
    return line;
}

void skipFreshLine()
{
    ScannerState &s = sc();
    // Its strings closed and a comment ends with the line: nothing is open after its line end.
    s.inString = false;
    s.inComment = false;
    // The window as when its line end becomes the current character, then passed.
    s.readPosition = s.lineLength;
    s.current = '\n';
    startNextLine(s);
    advanceChar();
    ++compilerState().currentLine;
}

void passPlainLinesAhead(const PlainLineFilter &filter)
{
    ScannerState &s = sc();
    if (!s.source && s.text.isNull())
        return;
    // Only whole lines in memory: the chunk ends in a zero byte, where the filter stops.
    const char *const chunk = s.chunk.constData();
    const qint64 size = s.chunk.size();
    const qint64 offset = s.sourcePosition - s.chunkStart;
    int passed = 0;
    if (offset < size)
        s.sourcePosition += filter.plainLinesLength(chunk + offset, int(size - offset), ScannerState::kMaxLine, passed);
    compilerState().linesRead += passed;
    compilerState().currentLine += passed;
}
