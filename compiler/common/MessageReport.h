#pragma once

#include <QByteArray>
#include <QString>

struct IncludeFileRecord;

// A message: an id of the message table, or a direct text (which may be null or empty).
struct MessageRef
{
    int id = 0;
    const char *text = nullptr;
    bool isId = false;

    static MessageRef ofId(int id) { return {id, nullptr, true}; }
    static MessageRef ofText(const char *text) { return {0, text, false}; }
};

// Severity of a reported message; values other than these count as an error.
enum ReportSeverity : int {
    SeverityError = 0,
    SeverityFatal = 1,
    SeverityFatalAlso = 2,
    SeverityWarning = 4,
};

// What the report needs of the compile around it. The compile job installs them; without
// them a report only counts and decides whether the compile stops.
struct MessageReportHooks
{
    // type 1 is a warning, 2 an error.
    void (*emitMessage)(const QString &text, int number, const QString &file, int line, int type) = nullptr;
    // The current job's include-file table, or null.
    const IncludeFileRecord *(*fileTable)() = nullptr;
    const QByteArray *(*sourceStem)() = nullptr;
    bool (*breakRequested)() = nullptr;
    // Closes the output files and releases what the compile holds, before the report throws.
    void (*abortCompile)() = nullptr;
};
void installMessageReportHooks(const MessageReportHooks &hooks);

// Whether the user asked the compile to stop.
bool compileBreakRequested();

// Reports one message of the core. line is an intermediate-file line; 0 means the scanner's
// line, a negative value no line. Throws the int 1 when the compile must stop.
void reportMessage(const MessageRef *message, const MessageRef *extra, int line, int severity);

// The one way to report a message of the table: id with extra appended (a null extra adds
// nothing); line and severity as for reportMessage.
void reportMessageId(int id, const QByteArray &extra, int line, int severity = SeverityError);
// The same for a direct text that has no id.
void reportTextMessage(const QByteArray &text, const QByteArray &extra, int line, int severity = SeverityError);

// Maps an intermediate line to its file through the current job's include-file table; line
// becomes the line in that file. Null (line unchanged) without a table.
const IncludeFileRecord *mapLineToInclude(int &line);
