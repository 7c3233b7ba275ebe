#pragma once

#include "preprocessor/IncludeFileTable.h"
#include "preprocessor/IncludeFileTree.h"
#include "preprocessor/IntermediateFile.h"
#include "preprocessor/MacroTable.h"
#include "preprocessor/PreprocessorLineReader.h"

#include <QObject>
#include <QRunnable>
#include <QStringList>
#include <memory>
#include <string_view>
#include <vector>

class QStandardItem;

// Turns one Orvan-BASIC source and the files it includes into the intermediate file: obeys
// the "#" directives, removes comments, replaces macros and emits exactly one intermediate line
// for every line it reads, so that the include-file table can trace each line back. The compile
// job calls preprocess on its own thread; the project view runs the object on the thread pool
// to get the include tree.
class Preprocessor : public QObject, public QRunnable
{
    Q_OBJECT
public:
    // A preprocessor that hands its include tree over: run stores the root item in the slot.
    // With a slot it only builds the tree and writes no intermediate file, so that it may run
    // beside a compile of the same source.
    Preprocessor(char *breakFlag, int warningLimit, const QString &sourceFile, QStandardItem **rootItemOut,
                 int language);
    // A preprocessor of a compile, which keeps its include tree to itself.
    Preprocessor(char *breakFlag, int warningLimit, const QString &sourceFile, int language);
    ~Preprocessor() override;

    void setIncludePaths(const QStringList &paths);
    // A compile reads the intermediate file under the name of its own that the run wrote it
    // to, and decides itself what becomes of the file: a run for it does not place the file
    // beside the source, so that compiles of one source at the same time never share it.
    void setIntermediateFileKeptPrivate(bool keptPrivate) { m_intermediateKeptPrivate = keptPrivate; }
    // A compile that keeps no intermediate file reads the text from memory: the run writes no
    // file unless the text is too large for memory, when it becomes the private file. Implies
    // a private file.
    void setIntermediateTextInMemory(bool inMemory) { m_intermediateInMemory = inMemory; }
    // The private intermediate file of the last run, when it succeeded and wrote one; empty
    // otherwise.
    QString privateIntermediatePath() const { return m_privateIntermediatePath; }
    // The module generation whose symbol is defined; 1 unless set. A compile sets its own, so
    // that no run reads the options of another.
    void setGeneration(int generation) { m_generation = generation; }
    // The intermediate text of the last run, when it succeeded and kept the text in memory,
    // handed over; null otherwise.
    QByteArray takeIntermediateText() { return std::move(m_intermediateText); }
    // Returns the number of errors; stores the number of warnings through warningsOut.
    int preprocess(const QString &sourceFile, int warningLimit, int *warningsOut);
    void run() override;

    // The include tree, owned by the caller from now on; null when there is none.
    QStandardItem *takeRootItem();
    // The include-file table of the last run, ended by a record with an empty name.
    std::vector<IncludeFileRecord> exportFileTable() const;
    // The folders the run searched: the source's, then the dynamic project paths, the project
    // paths and the include paths.
    QStringList searchPathList() const;
    QStringList directiveKeywords() const { return m_directiveKeywords; }
    QString projectModel() const { return m_projectModel; }

signals:
    void signalPreprocessorFinished(int errCnt, int warningCnt);
    void signalPreprocessorMessage(QString msg, int errNo, QString file, int line, int type);

private:
    struct FileState
    {
        QString path;
        int lineIndex = -1;
        bool stringFlag = false;
        std::unique_ptr<PreprocessorLineReader> reader;
    };
    struct ConditionEntry
    {
        bool matched;
        bool active;
        bool elseSeen;
        QString path;
        int lineIndex;
    };
    struct CommentEntry
    {
        QString path;
        int lineIndex;
    };

    bool failed() const;
    QString errorStatus(const QString &text) const;
    void reportError(const QString &text, int number);
    void reportWarning(const QString &text);
    void reportProgress(const QString &path);
    void takePosition(QString &path, int &lineIndex);

    bool nextLine();
    void pushFile(const QString &path, std::unique_ptr<PreprocessorLineReader> reader);
    // Line is a QString, or a std::string_view in Windows-1252, the code page of the
    // intermediate file, which program lines then keep from reading to writing.
    template <typename Line>
    void processLine(const Line &line);
    void processDirectiveLine(const QString &line);
    template <typename Line>
    void processProgramLine(const Line &line);
    QString &substitutionBuffer(const QString &) { return m_substituted; }
    QByteArray &substitutionBuffer(std::string_view) { return m_substitutedBytes; }
    void checkDeviceNumber(const QString &line);
    // Passes the whole lines in memory ahead of the top file that the line-by-line work would
    // copy unchanged, and writes them, up to the first that may need that work.
    void passPlainLines();
    void emitEmptyLine();

    QString handleComment(const QStringList &words);
    QString handleModel(const QStringList &words);
    QString handleDefinition(const QString &line);
    QString handleCondition(const QStringList &words);
    QString handleInclude(const QString &line);
    QString handlePath(const QString &line);
    QString fileNameInText(const QString &text) const;
    bool findIncludeFile(const QString &name, QString &path) const;
    QString resolveProjectPath(const QString &entry, bool dynamic);

    IntermediateFile m_output;
    bool m_intermediateKeptPrivate = false;
    bool m_intermediateInMemory = false;
    QString m_privateIntermediatePath;
    int m_generation = 1;
    QByteArray m_intermediateText;
    bool m_stop = false;
    int m_warningLimit;
    char *m_breakFlag;
    std::vector<FileState> m_files;
    QString m_lastPath;
    int m_lastLineIndex = -1;
    MacroTable m_macros;
    std::vector<ConditionEntry> m_conditions;
    // Kept up to date by each condition: a recount would cost the nesting depth on every line.
    int m_inactiveConditions = 0;
    std::vector<CommentEntry> m_comments;
    QString m_mainDirectory;
    QStringList m_projectPaths;
    QStringList m_dynamicProjectPaths;
    QStringList m_includePaths;
    QString m_projectModel;
    IncludeFileTree m_tree;
    QStandardItem **m_rootItemOut = nullptr;
    // Set only by the constructor with the root-item slot, so that the item side stays out of
    // programs that never show the tree.
    QStandardItem *(Preprocessor::*m_takeRootItem)() = nullptr;
    QStringList m_directiveKeywords;
    int m_errorCount = 0;
    int m_warningCount = 0;
    QString m_sourceFile;
    int m_lineCounter = 1;
    IncludeFileTable m_records;
    QStringList m_texts;
    QString m_status;
    bool m_lineInBytes = false; // the line that nextLine gave is m_byteLine, else m_textLine
    std::string_view m_byteLine;
    QString m_textLine;
    // One buffer of each kind for every line, so that a line costs no allocation.
    QString m_substituted;
    QByteArray m_substitutedBytes;
};
