#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>

class OrvanEditor;
class QTextStream;

// The help viewer as a child process: started without arguments, fed every keyword through its
// standard input, and read once for the handle of its window.
class HelpViewerLink : public QObject
{
    Q_OBJECT
public:
    // The viewer's process becomes a child of the parent.
    explicit HelpViewerLink(QObject *processParent);
    ~HelpViewerLink() override;

    // Shows the help of the editor's selection, else of the word at its cursor.
    void showHelp(OrvanEditor *editor);
    // Ends a running viewer and waits for it.
    void stop();
    // The window handle the viewer reported, 0 while it has not answered.
    quint32 windowHandle() const { return m_windowHandle; }
    // The viewer's program below the current folder, else below the program folder; empty when
    // neither has it.
    static QString programPath();

signals:
    // Lines for the information log, which reads markup: what comes from outside is escaped.
    void signalWarning(const QString &message);
    void signalError(const QString &message);
    // A viewer process is being started; its start has ended, with its window up or without.
    void signalStarting();
    void signalStartEnded();

private slots:
    void slotHelpReadyRead();
    void slotHelpClosed(int exitCode);
    void slotHelpError(QProcess::ProcessError error);
    void slotHelpErrorOutput();

private:
    void forgetHelpViewer();
    // Kept until the viewer has answered, to say why one that ends before did.
    void notePrinted(const QByteArray &output);

    QObject *m_processParent;
    QProcess *m_process = nullptr;
    QTextStream *m_input = nullptr;
    quint32 m_windowHandle = 0;
    QByteArray m_answer;
    bool m_answerPending = false;
    bool m_answered = false;
    QByteArray m_printed;
};
