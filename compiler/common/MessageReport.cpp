/*
 * Resolves a message to text, file and line, passes it to the emit hook, counts it and decides
 * whether the compile goes on. The id and text variants both end in reportMessage(), which works
 * on the counts and limits in compilerState() and on the installed hooks. It returns only while no
 * limit is reached, the severity is not fatal and no break is requested; otherwise it throws, so a
 * caller's next statement may not run.
 */
#include "common/MessageReport.h"

#include "common/CommonState.h"
#include "common/CompilerState.h"
#include "common/IncludeFileRecord.h"
#include "common/MessageTable.h"
#include "common/SourceFileNames.h"

namespace {

void emitMessage(const QString &text, int number, const QString &file, int line, int type)
{
    const MessageReportHooks &hooks = commonState().hooks;
    if (hooks.emitMessage)
        hooks.emitMessage(text, number, file, line, type);
}

} // namespace

void installMessageReportHooks(const MessageReportHooks &installed)
{
    commonState().hooks = installed;
}

bool compileBreakRequested()
{
    const MessageReportHooks &hooks = commonState().hooks;
    return hooks.breakRequested && hooks.breakRequested();
}

void reportMessageId(int id, const QByteArray &extra, int line, int severity)
{
    const MessageRef message = MessageRef::ofId(id);
    const MessageRef extraText = MessageRef::ofText(extra.constData());
    reportMessage(&message, &extraText, line, severity);
}

void reportTextMessage(const QByteArray &text, const QByteArray &extra, int line, int severity)
{
    const MessageRef message = MessageRef::ofText(text.constData());
    const MessageRef extraText = MessageRef::ofText(extra.constData());
    reportMessage(&message, &extraText, line, severity);
}

const IncludeFileRecord *mapLineToInclude(int &line)
{
    const MessageReportHooks &hooks = commonState().hooks;
    const IncludeFileRecord *table = hooks.fileTable ? hooks.fileTable() : nullptr;
    if (!table || table[0].name[0] == '\0')
        return nullptr;
    const IncludeFileRecord *record = table;
    // The walk stops at the last named record, so a line beyond the final segment is still mapped
    // through that record.
    while (record->lastLine < line && record[1].name[0] != '\0')
        ++record;
    line = line - record->firstLine + record->lineOffset + 1;
    return record;
}

void reportMessage(const MessageRef *message, const MessageRef *extra, int line, int severity)
{
    CompilerState &state = compilerState();
    const MessageReportHooks &hooks = commonState().hooks;
    const QString text = QString::fromUtf8(messageText(message, 0)) + QString::fromUtf8(messageText(extra, 1));
    const int number = (message && message->isId) ? message->id : -1;

    if (line == 0)
        line = state.currentLine - 1;
    QString file;
    if (line > 0) {
        if (const IncludeFileRecord *record = mapLineToInclude(line))
            file = QString::fromLatin1(record->name);
    }
    // A message without a line, or a job without a table, is put down to the job's source name.
    if (file.isEmpty()) {
        if (const QByteArray *stem = hooks.sourceStem ? hooks.sourceStem() : nullptr)
            file = SourceFileNames::decodedName(*stem) + QStringLiteral(".orv");
    }
    // Comes after the mapping, which needs the negative value to tell that there is no line.
    if (line < 0)
        line = 0;

    const bool warning = severity == SeverityWarning;
    emitMessage(text, number, file, line, warning ? 1 : 2);
    if (warning) {
        ++state.warningCount;
    } else {
        ++state.errorCount;
        state.errorFlag = true;
    }

    // The counts already include this message: with a limit of 10, the tenth error stops the
    // compile.
    const bool errorLimitReached = state.errorCount >= state.errorLimit || state.errorCount >= state.errorLimitCopy;
    const bool warningLimitReached = state.warningCount >= state.warningLimit;
    const bool fatal = severity == SeverityFatal || severity == SeverityFatalAlso;
    if (errorLimitReached || warningLimitReached) {
        // The text ends the compile as an error line: it counts as one, so that the totals and
        // the outcome say what the lines said.
        if (warningLimitReached) {
            emitMessage(QString::fromUtf8(warningLimitMessage()), 0, file, line, 2);
            ++state.errorCount;
            state.errorFlag = true;
        }
    } else if (!fatal && !compileBreakRequested()) {
        return;
    }
    if (hooks.abortCompile)
        hooks.abortCompile();
    throw 1;
}
