#pragma once

#include "editor/SearchBytePattern.h"
#include "editor/SearchFileChunks.h"
#include "editor/SearchRequest.h"
#include "editor/SearchResultSet.h"

#include <QMutex>
#include <QObject>
#include <QThreadPool>

#include <functional>

class QTextCodec;

// Finds a literal text in a set of sources on the thread it lives in. Requests run one after
// another; cancel() may be called from any thread and is seen after each file and, within a
// file, every 256 lines or after more than 262,143 characters (bytes, in a file searched
// without decoding it). Find all and count read and search their files on worker threads,
// several at a time, and hand the results over in the order of the request's files.
class SearchEngine : public QObject
{
    Q_OBJECT
public:
    static const int kMaxHitsPerFile = 10000;

    explicit SearchEngine(QObject *parent = nullptr);

    void cancel(quint64 runId);

signals:
    void signalProgress(qulonglong runId, int percent);
    void signalFinished(SearchResultSet results);

public slots:
    void slotSearch(SearchRequest request);

private:
    struct TextOfFile
    {
        QString text;
        bool readable = true;
    };
    struct FindAllRun;
    // What a worker keeps from file to file: the bytes of the file, whole or in pieces, the text
    // of a line and the places found in it, and the weight of the file last searched.
    struct Scratch
    {
        QByteArray bytes;
        SearchFileChunks pieces;
        QString line;
        QVector<int> found;
        qint64 weight = 0;
    };
    // How the pieces of a file were searched.
    enum class Reading {
        Whole,
        Stopped,
        Binary,
        Failed
    };
    // Takes units of progress within a file, from the thread that searches it.
    using ProgressSink = std::function<void(qint64)>;

    bool isCancelled(quint64 runId);
    void addProgress(qint64 units);
    void startProgress(quint64 runId, qint64 total);
    void findAll(const SearchRequest &request, SearchResultSet &results);
    void searchFilesOfRun(FindAllRun &run);
    // regularSize: the size of a regular file on disk as it was weighed, below 0 when not known.
    SearchFileResult searchFile(const SearchRequest &request, const SearchFile &file, qint64 regularSize,
                                const QTextCodec &codec, const std::optional<SearchBytePattern> &pattern,
                                Scratch &scratch, const ProgressSink &progress);
    void findNextAcrossFiles(const SearchRequest &request, SearchResultSet &results);
    // A start or end line below 0 means the file's edge in the search direction; the file's
    // bytes are read into buffer.
    bool findInFile(const SearchRequest &request, const SearchFile &file, int startLine, int startIndex,
                    int endLine, int endIndex, SearchHit &hit, bool &unreadable, QByteArray &buffer);
    void searchFileBytes(const SearchRequest &request, const SearchFile &file, qint64 regularSize, Scratch &scratch,
                         const QTextCodec &codec, const SearchBytePattern &pattern, const ProgressSink &progress,
                         SearchFileResult &result);
    Reading searchPieces(const SearchRequest &request, Scratch &scratch, const QTextCodec &codec,
                         const SearchBytePattern &pattern, const ProgressSink &progress, SearchFileResult &result);
    // Adds the hits of a line, finding them into found; false once the file has too many.
    static bool addHits(const SearchRequest &request, QStringView line, int lineNumber, QVector<int> &found,
                        SearchFileResult &result);
    static bool readSourceBytes(const SearchFile &file, const QTextCodec &codec, QByteArray &bytes);
    // The file's bytes are read into buffer.
    static TextOfFile searchFileText(const SearchFile &file, const QTextCodec &codec, QByteArray &buffer);
    // regularSize: the size of a regular file on disk, else -1.
    static qint64 searchFileWeight(const SearchFile &file, qint64 &regularSize);

    // Threads that read and search the files of a find all; they stay a while between requests.
    QThreadPool workers;
    QMutex mutex;
    quint64 cancelledRunId = 0;
    quint64 currentRunId = 0;
    qint64 processed = 0;
    qint64 total = 1;
    int lastPercent = -1;
};
