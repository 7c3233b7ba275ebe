#pragma once

#include <QByteArray>
#include <vector>

// A message of a converter: its id and extra text, reported by the caller at the DATA
// statement's line.
struct FilterMessage
{
    int id;
    QByteArray extra;
    int severity;
};

// What a converter made of its input: on success the converted bytes, and in any case the
// messages it has to report. Converters work on bytes in memory, so that every size that a
// file header claims is checked against the bytes that exist.
struct FilterResult
{
    bool ok = false;
    QByteArray output;
    std::vector<FilterMessage> messages;

    void report(int id, const QByteArray &extra, int severity = 0) { messages.push_back({id, extra, severity}); }
};
