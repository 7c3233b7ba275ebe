#include "editor/SearchEngine.h"

#include "editor/SearchLineScan.h"
#include "editor/SearchText.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTextCodec>

#include <cstring>
#include <limits>

using namespace SearchText;

namespace {

const int kLinesPerCheck = 256;
const qint64 kCharactersPerCheck = 262143;
// Bytes looked at for a NUL that marks a file as binary rather than source text.
const qint64 kBinaryProbeSize = 65536;

QTextCodec *codecFor(const QString &name)
{
    QTextCodec *codec = name.isEmpty() ? nullptr : QTextCodec::codecForName(name.toLatin1());
    // An unknown name is read as the default single-byte encoding, which decodes every byte.
    return codec ? codec : QTextCodec::codecForName("ISO 8859-1");
}

bool isWideEncoding(const QTextCodec *codec)
{
    const QByteArray name = codec->name().toUpper();
    return name.startsWith("UTF-16") || name.startsWith("UTF-32");
}

} // namespace

SearchEngine::SearchEngine(QObject *parent)
    : QObject(parent)
{
    registerSearchMetaTypes();
}

void SearchEngine::cancel(quint64 runId)
{
    QMutexLocker lock(&mutex);
    cancelledRunId = runId;
}

bool SearchEngine::isCancelled(quint64 runId)
{
    QMutexLocker lock(&mutex);
    return runId == cancelledRunId;
}

void SearchEngine::startProgress(quint64 runId, qint64 units)
{
    currentRunId = runId;
    total = units > 0 ? units : 1;
    processed = 0;
    lastPercent = -1;
}

void SearchEngine::addProgress(qint64 units)
{
    processed += units;
    const int percent = static_cast<int>(processed * 100 / total);
    if (percent != lastPercent) {
        lastPercent = percent;
        emit signalProgress(currentRunId, percent);
    }
}

void SearchEngine::slotSearch(SearchRequest request)
{
    SearchResultSet results;
    results.runId = request.runId;
    results.expression = request.expression;
    results.scope = request.scope;
    results.mode = request.mode;
    results.caseSensitive = request.caseSensitive;
    results.wholeWords = request.wholeWords;
    results.startTime = QDateTime::currentDateTime();
    if (!request.expression.isEmpty() && !request.files.isEmpty()) {
        if (request.mode == SearchRequest::FindNext)
            findNextAcrossFiles(request, results);
        else
            findAll(request, results);
    }
    // The buffer may have grown to the largest file; it is not kept for the next request.
    buffer.clear();
    emit signalFinished(results);
}

bool SearchEngine::readSourceBytes(const SearchFile &file, const QTextCodec &codec, QByteArray &bytes)
{
    QFile disk(file.path);
    if (!disk.open(QIODevice::ReadOnly) || QFileInfo(file.path).isDir())
        return false;
    // One read into a buffer kept from file to file; a fresh buffer costs a page fault per page.
    const qint64 size = disk.size();
    if (size > std::numeric_limits<int>::max() - 1)
        return false;
    bytes.resize(static_cast<int>(size));
    const qint64 read = disk.read(bytes.data(), size);
    if (read < 0)
        return false;
    bytes.resize(static_cast<int>(read));
    if (!disk.atEnd())
        bytes += disk.readAll();
    // Binary files are not sources; their lines would only flood the results with noise.
    const size_t probe = static_cast<size_t>(qMin<qint64>(bytes.size(), kBinaryProbeSize));
    return isWideEncoding(&codec) || !memchr(bytes.constData(), '\0', probe);
}

SearchEngine::TextOfFile SearchEngine::searchFileText(const SearchFile &file, const QString &codecName)
{
    TextOfFile result;
    if (file.inEditor) {
        result.text = file.text;
        return result;
    }
    QTextCodec *codec = codecFor(codecName);
    QByteArray bytes;
    if (!readSourceBytes(file, *codec, bytes)) {
        result.readable = false;
        return result;
    }
    result.text = codec->toUnicode(bytes);
    return result;
}

qint64 SearchEngine::searchFileWeight(const SearchFile &file)
{
    if (file.inEditor)
        return file.text.size() + 1;
    return QFileInfo(file.path).size() + 1;
}

void SearchEngine::findAll(const SearchRequest &request, SearchResultSet &results)
{
    qint64 sum = 0;
    for (const SearchFile &file : request.files)
        sum += searchFileWeight(file);
    startProgress(request.runId, sum);
    addProgress(0);
    qint64 done = 0;
    for (const SearchFile &file : request.files) {
        results.files.append(searchFile(request, file));
        if (isCancelled(request.runId)) {
            results.cancelled = true;
            return;
        }
        done += searchFileWeight(file);
        processed = done;
        addProgress(0);
    }
}

SearchFileResult SearchEngine::searchFile(const SearchRequest &request, const SearchFile &file)
{
    SearchFileResult result;
    result.path = file.path;
    result.editorTabIndex = file.editorTabIndex;
    if (!file.inEditor) {
        const QTextCodec *codec = codecFor(request.codecName);
        const std::optional<SearchBytePattern> pattern =
            SearchBytePattern::forText(request.expression, request.caseSensitive, *codec);
        if (pattern) {
            if (readSourceBytes(file, *codec, buffer))
                searchFileBytes(request, *codec, *pattern, result);
            else
                result.unreadable = true;
            return result;
        }
    }
    const TextOfFile source = searchFileText(file, request.codecName);
    if (!source.readable) {
        result.unreadable = true;
        return result;
    }
    const QVector<QStringView> lines = splitIntoLines(source.text);
    qint64 counter = 0;
    for (int lineNumber = 0; lineNumber < lines.size(); ++lineNumber) {
        if (lineNumber % kLinesPerCheck == 0 || counter > kCharactersPerCheck) {
            addProgress(counter);
            counter = 0;
            if (isCancelled(request.runId))
                return result;
        }
        const QStringView line = lines.at(lineNumber);
        counter += line.size() + 1;
        if (!addHits(request, line, lineNumber, result))
            return result;
    }
    return result;
}

void SearchEngine::searchFileBytes(const SearchRequest &request, const QTextCodec &codec,
                                   const SearchBytePattern &pattern, SearchFileResult &result)
{
    SearchLineScan scan(buffer, codec, pattern);
    qsizetype reported = 0;
    while (!scan.atEnd()) {
        addProgress(scan.bytesDone() - reported);
        reported = scan.bytesDone();
        if (isCancelled(request.runId))
            return;
        const qsizetype limit = reported + kCharactersPerCheck + 1;
        while (scan.findLine(limit)) {
            if (!addHits(request, scan.lineText(), scan.lineNumber(), result))
                return;
        }
    }
}

bool SearchEngine::addHits(const SearchRequest &request, QStringView line, int lineNumber, SearchFileResult &result)
{
    const QVector<int> found =
        findOccurrencesInLine(line, request.expression, request.caseSensitive, request.wholeWords);
    for (int index : found) {
        ++result.hitCount;
        if (request.mode != SearchRequest::Count)
            result.hits.append({lineNumber, index, request.expression.size(), hitLineText(line)});
        if (result.hitCount >= kMaxHitsPerFile) {
            result.tooManyHits = true;
            return false;
        }
    }
    return true;
}

void SearchEngine::findNextAcrossFiles(const SearchRequest &request, SearchResultSet &results)
{
    const int count = request.files.size();
    int start = -1;
    for (int i = 0; i < count && start < 0; ++i) {
        if (request.files.at(i).path.compare(request.currentFile, Qt::CaseInsensitive) == 0)
            start = i;
    }
    const int step = request.forward ? 1 : -1;
    int visits = count;
    if (start >= 0 && !request.wrapAround)
        visits = request.forward ? count - start : start + 1;
    else if (start >= 0)
        visits = count + 1;
    const int first = start >= 0 ? start : (request.forward ? 0 : count - 1);
    startProgress(request.runId, count);

    for (int k = 1; k <= visits; ++k) {
        if (isCancelled(request.runId)) {
            results.cancelled = true;
            return;
        }
        const int position = ((first + (k - 1) * step) % count + count) % count;
        const SearchFile &file = request.files.at(position);
        int fromLine = -1, fromIndex = 0, toLine = -1, toIndex = 0;
        if (start >= 0 && k == 1) {
            fromLine = request.startLine;
            fromIndex = request.startIndex;
        } else if (start >= 0 && request.wrapAround && k == count + 1) {
            toLine = request.startLine;
            toIndex = request.startIndex;
        }
        SearchHit hit;
        bool unreadable = false;
        if (findInFile(request, file, fromLine, fromIndex, toLine, toIndex, hit, unreadable)) {
            SearchFileResult found;
            found.path = file.path;
            found.editorTabIndex = file.editorTabIndex;
            found.hitCount = 1;
            found.hits.append(hit);
            results.files.append(found);
            return;
        }
        if (unreadable) {
            SearchFileResult failed;
            failed.path = file.path;
            failed.editorTabIndex = file.editorTabIndex;
            failed.unreadable = true;
            results.files.append(failed);
        }
        if (isCancelled(request.runId)) {
            results.cancelled = true;
            return;
        }
        processed = k;
        addProgress(0);
    }
}

bool SearchEngine::findInFile(const SearchRequest &request, const SearchFile &file, int startLine,
                              int startIndex, int endLine, int endIndex, SearchHit &hit, bool &unreadable)
{
    const TextOfFile source = searchFileText(file, request.codecName);
    if (!source.readable) {
        unreadable = true;
        return false;
    }
    const QVector<QStringView> lines = splitIntoLines(source.text);
    const int lastLine = lines.size() - 1;
    const bool hasStart = startLine >= 0;
    const bool hasEnd = endLine >= 0;
    const auto accept = [&](int lineNumber, int index) {
        hit = {lineNumber, index, request.expression.size(), hitLineText(lines.at(lineNumber))};
        return true;
    };
    const auto occurrences = [&](int lineNumber) {
        return findOccurrencesInLine(lines.at(lineNumber), request.expression, request.caseSensitive,
                                     request.wholeWords);
    };

    if (request.forward) {
        const int firstLine = hasStart ? qMin(startLine, lastLine) : 0;
        const int stopLine = hasEnd ? qMin(lastLine, endLine) : lastLine;
        for (int lineNumber = firstLine; lineNumber <= stopLine; ++lineNumber) {
            if (lineNumber % kLinesPerCheck == 0 && isCancelled(request.runId))
                return false;
            int candidate = -1;
            for (int index : occurrences(lineNumber)) {
                if (hasStart && lineNumber == firstLine && index < startIndex)
                    continue;
                candidate = index;
                break;
            }
            if (candidate < 0)
                continue;
            if (hasEnd && lineNumber == endLine && candidate >= endIndex)
                continue;
            return accept(lineNumber, candidate);
        }
        return false;
    }

    const int firstLine = hasStart ? qMin(startLine, lastLine) : lastLine;
    const int stopLine = hasEnd ? endLine : 0;
    for (int lineNumber = firstLine; lineNumber >= stopLine; --lineNumber) {
        if (lineNumber % kLinesPerCheck == 0 && isCancelled(request.runId))
            return false;
        int candidate = -1;
        for (int index : occurrences(lineNumber)) {
            if (hasStart && lineNumber == firstLine && index >= startIndex)
                break;
            candidate = index;
        }
        if (candidate < 0)
            continue;
        if (hasEnd && lineNumber == endLine && candidate < endIndex)
            continue;
        return accept(lineNumber, candidate);
    }
    return false;
}
