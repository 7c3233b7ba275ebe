#pragma once

#include <QByteArray>

// The compile stamp as the run-file writer records it: six digits each, DDMMYY and HHMMSS.
// It keeps its value from compile to compile of the process.
struct CompileStamp
{
    QByteArray date;
    QByteArray time;
};

void recordCompileStamp(const QByteArray &date, const QByteArray &time);
const CompileStamp &compileStamp();
