#pragma once

#include <QByteArray>

#include <optional>

class QString;
class QTextCodec;

// Bytes that every occurrence of a literal text holds in a single-byte or UTF-8 file, so that a
// file is searched without decoding it. A place found may still be no occurrence (a case-blind
// search matches only a part of the text); the caller decodes its line and checks it.
class SearchBytePattern
{
public:
    // Empty when the encoding or the text gives no such bytes.
    static std::optional<SearchBytePattern> forText(const QString &expression, bool caseSensitive,
                                                    const QTextCodec &codec);

    int size() const { return bytes.size(); }
    // Start of the first place at or after from that begins before limit, or -1.
    qsizetype find(const char *data, qsizetype size, qsizetype from, qsizetype limit) const;

private:
    SearchBytePattern(const QByteArray &bytes, bool asciiCaseBlind);

    QByteArray bytes;
    bool asciiCaseBlind;
};
