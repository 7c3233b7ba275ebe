#include "mainwindow/HelpViewerLink.h"

#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextStream>

#include <cstdio>

namespace {

const QString helpViewerPath = QStringLiteral("help/OrvanHelp");
const QByteArray windowHandlePrefix = QByteArrayLiteral("HWND:");
// The viewer's answer is one short line; output beyond this without a line end is not an answer.
constexpr int maxAnswerLength = 64;
// What a viewer that never answered printed last is what tells why.
constexpr int maxPrintedLength = 4096;

} // namespace

QString HelpViewerLink::programPath()
{
    if (QFileInfo(helpViewerPath).isFile())
        return helpViewerPath;
    const QString besideProgram = QCoreApplication::applicationDirPath() + QLatin1Char('/') + helpViewerPath;
    return QFileInfo(besideProgram).isFile() ? besideProgram : QString();
}

HelpViewerLink::HelpViewerLink(QObject *processParent)
    : m_processParent(processParent)
{
}

HelpViewerLink::~HelpViewerLink()
{
    stop();
}

void HelpViewerLink::showHelp(OrvanEditor *editor)
{
    QString keyword;
    if (editor) {
        keyword = editor->selectedText();
        if (keyword.isEmpty())
            keyword = editor->wordAtCursor();
    }
    // The viewer takes one keyword per line; a selection over several lines is still one request.
    keyword.replace(QLatin1String("\r\n"), QLatin1String(" "));
    keyword.replace(QLatin1Char('\r'), QLatin1Char(' '));
    keyword.replace(QLatin1Char('\n'), QLatin1Char(' '));

    if (m_process) {
        *m_input << keyword << '\n';
        m_input->flush();
        // The viewer brings its own window to the front when a keyword arrives.
        return;
    }

    const QString program = programPath();
    if (program.isEmpty())
        return;
    emit signalStarting();
    m_process = new QProcess(m_processParent);
    m_answer.clear();
    m_answerPending = true;
    m_answered = false;
    m_printed.clear();
    connect(m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &HelpViewerLink::slotHelpClosed);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &HelpViewerLink::slotHelpReadyRead);
    connect(m_process, &QProcess::readyReadStandardError, this, &HelpViewerLink::slotHelpErrorOutput);
    connect(m_process, &QProcess::errorOccurred, this, &HelpViewerLink::slotHelpError);
    m_input = new QTextStream(m_process);
    m_input->setCodec(QTextCodec::codecForName("UTF-8"));
    // Not an argument: there the viewer's libraries would take a keyword that looks like a
    // switch for one. Standard input is read by the viewer alone.
    m_process->start(program, QStringList(), QIODevice::ReadWrite);
    // A start that fails at once has forgotten the viewer already.
    if (m_input) {
        *m_input << keyword << '\n';
        m_input->flush();
    }
}

void HelpViewerLink::slotHelpReadyRead()
{
    if (!m_process)
        return;
    const QByteArray chunk = m_process->readAllStandardOutput();
    notePrinted(chunk);
    if (!m_answerPending)
        return;
    m_answer += chunk;
    int end = m_answer.indexOf('\n');
    const int nul = m_answer.indexOf('\0');
    if (nul >= 0 && (end < 0 || nul < end))
        end = nul;
    if (end < 0) {
        if (m_answer.size() > maxAnswerLength) {
            m_answerPending = false;
            m_answer.clear();
            emit signalStartEnded();
        }
        return;
    }
    const QByteArray line = m_answer.left(end);
    m_answerPending = false;
    m_answer.clear();
    emit signalStartEnded();
    if (!line.startsWith(windowHandlePrefix))
        return;
    bool ok = false;
    const qulonglong handle = QString::fromUtf8(line.mid(windowHandlePrefix.size())).trimmed().toULongLong(&ok);
    if (ok && handle <= 0xffffffffULL) {
        m_windowHandle = quint32(handle);
        m_answered = true;
        m_printed.clear();
    }
}

void HelpViewerLink::slotHelpErrorOutput()
{
    if (!m_process)
        return;
    const QByteArray chunk = m_process->readAllStandardError();
    // The viewer's messages still reach whoever reads the environment's own.
    std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stderr);
    notePrinted(chunk);
}

void HelpViewerLink::notePrinted(const QByteArray &output)
{
    if (m_answered)
        return;
    m_printed += output;
    if (m_printed.size() > maxPrintedLength)
        m_printed = m_printed.right(maxPrintedLength);
}

void HelpViewerLink::slotHelpClosed(int exitCode)
{
    if (!m_process) {
        forgetHelpViewer();
        return;
    }
    // What is still buffered may hold the answer, or the last words of a viewer that gave none.
    slotHelpReadyRead();
    slotHelpErrorOutput();
    const bool crashed = m_process->exitStatus() == QProcess::CrashExit;
    if (!m_answered) {
        // A viewer refused to start (no display, a sandbox that will not run) ends at once;
        // without its exit code and its last words the user could only guess why F1 did nothing.
        QString printed = QString::fromUtf8(m_printed).trimmed();
        printed.remove(QLatin1Char('\r'));
        const QString ended = crashed
                                  ? OrvanIDE::tr("The help viewer ended unexpectedly. Press F1 to start it again.")
                                  : OrvanIDE::tr("The help viewer ended before it showed its window, with exit code %1.")
                                        .arg(exitCode);
        const QString said = printed.isEmpty()
                                 ? OrvanIDE::tr("It printed nothing.")
                                 : OrvanIDE::tr("It printed: %1")
                                       .arg(printed.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")));
        emit signalError(ended + QLatin1Char(' ') + said);
    } else if (crashed) {
        emit signalWarning(OrvanIDE::tr("The help viewer ended unexpectedly. Press F1 to start it again."));
    }
    forgetHelpViewer();
}

void HelpViewerLink::slotHelpError(QProcess::ProcessError error)
{
    // A viewer that could not be started never finishes, so it is forgotten here.
    if (error != QProcess::FailedToStart || !m_process)
        return;
    emit signalError(OrvanIDE::tr("The help viewer \"%1\" could not be started: %2")
                         .arg(QDir::toNativeSeparators(QFileInfo(m_process->program()).absoluteFilePath()).toHtmlEscaped(),
                              m_process->errorString().toHtmlEscaped()));
    forgetHelpViewer();
}

void HelpViewerLink::forgetHelpViewer()
{
    delete m_input;
    m_input = nullptr;
    if (m_process) {
        m_process->disconnect(this);
        m_process->deleteLater();
    }
    m_process = nullptr;
    m_windowHandle = 0;
    emit signalStartEnded();
}

void HelpViewerLink::stop()
{
    if (!m_process)
        return;
    m_process->disconnect(this);
    m_process->terminate();
    if (!m_process->waitForFinished(30000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    delete m_input;
    m_input = nullptr;
    delete m_process;
    m_process = nullptr;
    emit signalStartEnded();
}
