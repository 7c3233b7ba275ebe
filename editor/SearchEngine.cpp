#include "editor/SearchEngine.h"

#include "editor/SearchFileChunks.h"
#include "editor/SearchFileReader.h"
#include "editor/SearchLineScan.h"
#include "editor/SearchText.h"
#include "platform/ProcessorCount.h"

#include <QMutexLocker>
#include <QTextCodec>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

using namespace SearchText;

namespace {

const int kLinesPerCheck = 256;
const int kMostWorkers = 2;
const qint64 kCharactersPerCheck = 262143;
// Bytes looked at for a NUL that marks a file as binary rather than source text; the first piece
// of a file holds them.
const qint64 kBinaryProbeSize = 65536;
static_assert(kBinaryProbeSize <= SearchFileChunks::kPieceSize, "the first piece shows whether a file is binary");
// How often the search thread reports progress while a long file is searched.
const std::chrono::milliseconds kProgressInterval(50);
// The largest file buffer, in bytes, and line, in characters, that a worker keeps for the next
// file.
const int kKeptBufferSize = 8 << 20;
const int kKeptLineSize = 1 << 20;

QTextCodec *codecFor(const QString &name)
{
    QTextCodec *codec = name.isEmpty() ? nullptr : QTextCodec::codecForName(name.toLatin1());
    // An unknown name is read as the default single-byte encoding, which decodes every byte.
    return codec ? codec : QTextCodec::codecForName("ISO 8859-1");
}

// Binary files are not sources; their lines would only flood the results with noise.
bool looksBinary(const char *data, qint64 size)
{
    return memchr(data, '\0', size_t(qMin(size, kBinaryProbeSize))) != nullptr;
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
    // More workers than processors to run them would only take turns on them. Beyond two, they
    // no longer shorten a search much but make it cost more processor time: they wait for each
    // other on the memory that the file system copies from, and each takes memory of its own.
    workers.setMaxThreadCount(qMin(kMostWorkers, usableProcessorCount()));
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
    emit signalFinished(results);
}

bool SearchEngine::readSourceBytes(const SearchFile &file, const QTextCodec &codec, QByteArray &bytes)
{
    if (!SearchFileReader::readWhole(file.path, bytes))
        return false;
    return !looksBinary(bytes.constData(), bytes.size()) || isWideEncoding(&codec);
}

SearchEngine::TextOfFile SearchEngine::searchFileText(const SearchFile &file, const QTextCodec &codec,
                                                      QByteArray &buffer)
{
    TextOfFile result;
    if (file.inEditor) {
        result.text = file.text;
        return result;
    }
    if (!readSourceBytes(file, codec, buffer)) {
        result.readable = false;
        return result;
    }
    result.text = codec.toUnicode(buffer);
    return result;
}

qint64 SearchEngine::searchFileWeight(const SearchFile &file, qint64 &regularSize)
{
    regularSize = -1;
    if (file.inEditor)
        return file.text.size() + 1;
    return SearchFileReader::sizeOf(file.path, regularSize) + 1;
}

// What the workers of one find all share. Each takes the next file of the request, searches it
// into its own slot and marks it finished, or cut short once the run is cancelled; the search
// thread hands the results over in the request's order, up to the first one cut short, as one
// search of the files one by one would, and reports the progress that the workers add up. The
// workers wake the search thread only when the last file is done or one is cut short: waking it
// for every file would cost more than many a file's search.
struct SearchEngine::FindAllRun
{
    enum State : char {
        Pending,
        Finished,
        CutShort
    };

    explicit FindAllRun(const SearchRequest &request)
        : request(request)
        , codec(*codecFor(request.codecName))
        , pattern(SearchBytePattern::forText(request.expression, request.caseSensitive, codec))
        , results(request.files.size())
        , states(size_t(request.files.size()), Pending)
        , regularSizes(new std::atomic<qint64>[size_t(request.files.size())])
    {
        for (int i = 0; i < request.files.size(); ++i)
            regularSizes[size_t(i)].store(kNotWeighed, std::memory_order_relaxed);
    }

    // Moves the results finished in order to `out`; true once the last or one cut short is out.
    bool handOver(QList<SearchFileResult> &out)
    {
        while (handedOver < results.size() && states[size_t(handedOver)] != Pending) {
            out.append(std::move(results[handedOver]));
            if (states[size_t(handedOver++)] == CutShort)
                return true;
        }
        return handedOver == results.size();
    }

    const SearchRequest &request;
    // Taken once for all files: looking a codec up by name locks a mutex of the whole program.
    const QTextCodec &codec;
    const std::optional<SearchBytePattern> pattern;
    QVector<SearchFileResult> results;
    std::vector<State> states; // guarded by lock
    int handedOver = 0;
    int done = 0;    // guarded by lock
    int working = 0; // workers that may still touch the run; guarded by lock
    // What the weighing found of each file: the size of a regular file, or below 0; a worker
    // that finds it need not look at the file again.
    static const qint64 kNotWeighed = -2;
    std::unique_ptr<std::atomic<qint64>[]> regularSizes;
    std::atomic<int> next{0};
    std::atomic<qint64> searched{0};
    std::mutex lock;
    std::condition_variable changed;
};

void SearchEngine::findAll(const SearchRequest &request, SearchResultSet &results)
{
    FindAllRun run(request);
    const int workerCount = qBound(1, workers.maxThreadCount(), request.files.size());
    run.working = workerCount;
    for (int i = 0; i < workerCount; ++i)
        workers.start([this, &run] { searchFilesOfRun(run); });
    // Weighed while the workers search: one look at every file before the first search would
    // keep them all waiting. The workers count the files as they read them, so a file changed
    // in between may move their sum past this total until the end.
    qint64 sum = 0;
    for (int i = 0; i < request.files.size(); ++i) {
        qint64 regularSize;
        sum += searchFileWeight(request.files.at(i), regularSize);
        run.regularSizes[size_t(i)].store(regularSize, std::memory_order_relaxed);
    }
    startProgress(request.runId, sum);
    addProgress(0);

    bool ended = false;
    {
        std::unique_lock<std::mutex> guard(run.lock);
        while (!ended && !isCancelled(request.runId)) {
            ended = run.handOver(results.files);
            processed = ended ? total : qMin<qint64>(run.searched, total);
            addProgress(0);
            if (!ended)
                run.changed.wait_for(guard, kProgressInterval);
        }
    }
    // Once cancelled, every worker ends its file cut short or whole and takes no other. The pool
    // is not waited for: that would end its threads, and the next run would start them again.
    {
        std::unique_lock<std::mutex> guard(run.lock);
        run.changed.wait(guard, [&run] { return run.working == 0; });
    }
    if (!ended)
        run.handOver(results.files);
    results.cancelled = isCancelled(request.runId);
}

void SearchEngine::searchFilesOfRun(FindAllRun &run)
{
    // Kept from run to run of the thread, so that its memory is not faulted in again for every
    // file and every run; a buffer that grew for a huge file is given back.
    thread_local Scratch scratch;
    const int count = run.request.files.size();
    bool cancelled = false;
    for (int index = run.next++; index < count && !cancelled; index = run.next++) {
        const SearchFile &file = run.request.files.at(index);
        qint64 reported = 0;
        const ProgressSink progress = [&run, &reported](qint64 units) {
            reported += units;
            run.searched += units;
        };
        const qint64 regularSize = run.regularSizes[size_t(index)].load(std::memory_order_relaxed);
        SearchFileResult result =
            searchFile(run.request, file, regularSize, run.codec, run.pattern, scratch, progress);
        run.searched += scratch.weight - reported;
        if (scratch.bytes.capacity() > kKeptBufferSize)
            scratch.bytes = QByteArray();
        if (scratch.line.capacity() > kKeptLineSize)
            scratch.line = QString();
        cancelled = isCancelled(run.request.runId);
        bool last;
        {
            std::lock_guard<std::mutex> guard(run.lock);
            run.results[index] = std::move(result);
            run.states[size_t(index)] = cancelled ? FindAllRun::CutShort : FindAllRun::Finished;
            last = ++run.done == count;
        }
        if (last || cancelled)
            run.changed.notify_one();
    }
    // Notified under the lock: once the search thread has it again, this thread is done with the
    // run, which ends with the search thread's call.
    std::lock_guard<std::mutex> guard(run.lock);
    if (--run.working == 0)
        run.changed.notify_one();
}

SearchFileResult SearchEngine::searchFile(const SearchRequest &request, const SearchFile &file, qint64 regularSize,
                                          const QTextCodec &codec, const std::optional<SearchBytePattern> &pattern,
                                          Scratch &scratch, const ProgressSink &progress)
{
    SearchFileResult result;
    result.path = file.path;
    result.editorTabIndex = file.editorTabIndex;
    if (!file.inEditor && pattern) {
        searchFileBytes(request, file, regularSize, scratch, codec, *pattern, progress, result);
        return result;
    }
    const TextOfFile source = searchFileText(file, codec, scratch.bytes);
    scratch.weight = file.inEditor ? file.text.size() + 1 : scratch.bytes.size() + 1;
    if (!source.readable) {
        result.unreadable = true;
        return result;
    }
    const QVector<QStringView> lines = splitIntoLines(source.text);
    qint64 counter = 0;
    for (int lineNumber = 0; lineNumber < lines.size(); ++lineNumber) {
        if (lineNumber % kLinesPerCheck == 0 || counter > kCharactersPerCheck) {
            progress(counter);
            counter = 0;
            if (isCancelled(request.runId))
                return result;
        }
        const QStringView line = lines.at(lineNumber);
        counter += line.size() + 1;
        if (!addHits(request, line, lineNumber, scratch.found, result))
            return result;
    }
    return result;
}

void SearchEngine::searchFileBytes(const SearchRequest &request, const SearchFile &file, qint64 regularSize,
                                   Scratch &scratch, const QTextCodec &codec, const SearchBytePattern &pattern,
                                   const ProgressSink &progress, SearchFileResult &result)
{
    SearchFileChunks &pieces = scratch.pieces;
    if (!pieces.open(file.path, regularSize)) {
        result.unreadable = true;
        scratch.weight = 1;
        return;
    }
    const Reading reading = searchPieces(request, scratch, codec, pattern, progress, result);
    pieces.close();
    pieces.trim();
    result.unreadable = reading == Reading::Binary;
    if (reading == Reading::Failed) {
        // As a file that could not be read at all: what was found before is no result.
        result.hits.clear();
        result.hitCount = 0;
        result.tooManyHits = false;
        result.unreadable = true;
    }
    // What the progress was told of a file that failed midway stays told.
    scratch.weight = qMax(pieces.bytesRead(), pieces.sizeAtOpen()) + 1;
}

SearchEngine::Reading SearchEngine::searchPieces(const SearchRequest &request, Scratch &scratch,
                                                 const QTextCodec &codec, const SearchBytePattern &pattern,
                                                 const ProgressSink &progress, SearchFileResult &result)
{
    SearchFileChunks &pieces = scratch.pieces;
    SearchLineScan scan(codec, pattern);
    qint64 reported = 0;
    for (bool first = true;; first = false) {
        if (!pieces.readNext(first ? 0 : scan.carry()))
            return Reading::Failed;
        // Only single-byte and UTF-8 files come in pieces: for them a NUL is no part of a text.
        if (first && looksBinary(pieces.data(), pieces.size()))
            return Reading::Binary;
        progress(pieces.bytesRead() - reported);
        reported = pieces.bytesRead();
        if (isCancelled(request.runId))
            return Reading::Stopped;
        scan.setPiece(pieces.data(), pieces.size(), pieces.atEnd());
        while (true) {
            const qsizetype limit = scan.piecePosition() + kCharactersPerCheck + 1;
            while (scan.findLine(limit)) {
                scan.lineText(scratch.line);
                if (!addHits(request, scratch.line, scan.lineNumber(), scratch.found, result))
                    return Reading::Stopped;
            }
            if (scan.pieceDone())
                break;
            if (isCancelled(request.runId))
                return Reading::Stopped;
        }
        if (pieces.atEnd())
            return Reading::Whole;
    }
}

bool SearchEngine::addHits(const SearchRequest &request, QStringView line, int lineNumber, QVector<int> &found,
                           SearchFileResult &result)
{
    findOccurrencesInLine(line, request.expression, request.caseSensitive, request.wholeWords, found);
    // The hits of one line share its text.
    QString text;
    bool hasText = false;
    for (int index : qAsConst(found)) {
        ++result.hitCount;
        if (request.mode != SearchRequest::Count) {
            if (!hasText) {
                text = hitLineText(line);
                hasText = true;
            }
            result.hits.append({lineNumber, index, request.expression.size(), text});
        }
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
    for (int i = 0; i < count && start < 0 && request.currentEditorId != 0; ++i) {
        if (request.files.at(i).editorId == request.currentEditorId)
            start = i;
    }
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

    QByteArray buffer;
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
        if (findInFile(request, file, fromLine, fromIndex, toLine, toIndex, hit, unreadable, buffer)) {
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
                              int startIndex, int endLine, int endIndex, SearchHit &hit, bool &unreadable,
                              QByteArray &buffer)
{
    const TextOfFile source = searchFileText(file, *codecFor(request.codecName), buffer);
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
