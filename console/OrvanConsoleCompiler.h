#pragma once

#include <QObject>
#include <QString>

// Runs one compile job and prints what it reports as it comes.
class OrvanConsoleCompiler : public QObject
{
    Q_OBJECT
public:
    OrvanConsoleCompiler(QString makefile, int outputLevel);

    // 0 after a compile without errors, 1 after one that counted an error or reported an
    // error line: a compile ended by the warning limit counts no error but failed all the same.
    int exitCode() const { return m_exitCode; }

    // The output level of an "outputlevel" value: 1 to 3 as given, anything else 0.
    static int outputLevelOf(const QString &value);

    // Compiles on the calling thread: a process that does nothing else needs no second
    // thread and no event loop to hand the lines over.
    void compile();

public slots:
    void slotCompileFinished(int errorCount, int warningCount);
    void slotCompileMessage(QString message, int errorNumber, QString filename, int lineNumber, int messageType);

private:
    QString m_makefile;
    char m_breakFlag = 0;
    int m_outputLevel;
    int m_exitCode = 0;
    bool m_errorLineReceived = false;
};

// Writes text to standard output at once.
void printLine(const QString &text);
