#pragma once

#include "common/IncludeFileRecord.h"
#include "preprocessor/Preprocessor.h"

#include <QByteArray>
#include <QObject>
#include <QRunnable>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QDate;
class QTime;

// One compile: reads the makefile, runs the compiler's phases on a pool thread and reports
// only through its two signals. One compile runs at a time in a process.
class OrvanCompiler : public QObject, public QRunnable
{
    Q_OBJECT
public:
    static constexpr int germanLanguage = 42;
    static constexpr int englishLanguage = 31;

    // Clears the caller's break byte (or uses a byte of its own when breakFlag is null)
    // and becomes the job through which the core reports.
    OrvanCompiler(QString makefilePath, char *breakFlag, int language);
    ~OrvanCompiler() override;

    void run() override;

    static QString version();
    static QString name();

    // The instruction list of the program folder, read when asked: a compile never needs it.
    QStringList instructionList() const;
    // The include-file table of the last successful preprocessing, ended by a record with
    // an empty name; null before.
    const IncludeFileRecord *fileTable() const;
    void setFileTable(std::vector<IncludeFileRecord> table);

    int readMakefile(const QString &path);
    // The preprocessor of the last run, which knows the folders the preprocessing searched.
    const Preprocessor *preprocessor() const { return m_preprocessor.get(); }

    // The names of the instruction-list file, upper-case, without repeats.
    static QStringList readInstructionList(const QString &path);

    // The process ends right after this run: once the outputs are in place, the memory the
    // run mapped is left to the process's exit instead of going back piece by piece.
    void setProcessEndsAfterRun(bool ends) { m_processEndsAfterRun = ends; }
    bool processEndsAfterRun() const { return m_processEndsAfterRun; }

signals:
    void signalFinished(int errorCount, int warningCount);
    void signalCompileMessage(QString msg, int errNo, QString file, int line, int type);

public slots:
    void slotConsoleOutput(QString info);

private:
    struct Texts
    {
        QString startLine;
        QString dateLine;
        QString timeLine;
        QString durationLine;
    };

    void setLanguageTexts();
    void emitInformation(const QString &text);
    void emitStampLines();
    bool compileAfterMakefile();
    int preprocessSource(int &warnings);

    std::unique_ptr<Preprocessor> m_preprocessor;
    QStringList m_includePaths;
    QString m_makefilePath;
    char m_ownBreakFlag = 0;
    bool m_processEndsAfterRun = false;
    std::vector<IncludeFileRecord> m_fileTable;
    int m_language;
    Texts m_texts;
};

// The job constructed last; null once it is destroyed.
OrvanCompiler *currentCompileJob();

// The current job's break byte (null once the job is destroyed); non-zero asks the
// compile to stop at its next check.
char *breakFlag();
bool breakRequested();

// "Duration: " style text of an elapsed time: minutes, seconds and milliseconds.
QString formatDuration(qint64 milliseconds);
// A time of day as hours, minutes and seconds of two digits each.
QString formatClockTime(const QTime &time);
// A valid date as day, full month name and year ("5 March 2024"), in the job's language.
QString formatCompileDate(const QDate &date, int language);
