#include "mainwindow/HelpViewerLink.h"

#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextStream>

namespace {

const QString helpViewerPath = QStringLiteral("help/OrvanHelp");
const QByteArray windowHandlePrefix = QByteArrayLiteral("HWND:");
// The viewer's answer is one short line; output beyond this without a line end is not an answer.
constexpr int maxAnswerLength = 64;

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
    m_process = new QProcess(m_processParent);
    m_answer.clear();
    m_answerPending = true;
    connect(m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &HelpViewerLink::slotHelpClosed);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &HelpViewerLink::slotHelpReadyRead);
    connect(m_process, &QProcess::errorOccurred, this, &HelpViewerLink::slotHelpError);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_input = new QTextStream(m_process);
    m_input->setCodec(QTextCodec::codecForName("UTF-8"));
    m_process->start(program, {keyword}, QIODevice::ReadWrite);
}

void HelpViewerLink::slotHelpReadyRead()
{
    if (!m_process)
        return;
    const QByteArray chunk = m_process->readAllStandardOutput();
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
        }
        return;
    }
    const QByteArray line = m_answer.left(end);
    m_answerPending = false;
    m_answer.clear();
    if (!line.startsWith(windowHandlePrefix))
        return;
    bool ok = false;
    const qulonglong handle = QString::fromUtf8(line.mid(windowHandlePrefix.size())).trimmed().toULongLong(&ok);
    if (ok && handle <= 0xffffffffULL)
        m_windowHandle = quint32(handle);
}

void HelpViewerLink::slotHelpClosed(int exitCode)
{
    Q_UNUSED(exitCode)
    if (m_process && m_process->exitStatus() == QProcess::CrashExit)
        emit signalWarning(OrvanIDE::tr("The help viewer ended unexpectedly. Press F1 to start it again."));
    forgetHelpViewer();
}

void HelpViewerLink::slotHelpError(QProcess::ProcessError error)
{
    // A viewer that could not be started never finishes, so it is forgotten here.
    if (error != QProcess::FailedToStart || !m_process)
        return;
    emit signalError(OrvanIDE::tr("The help viewer \"%1\" could not be started: %2")
                         .arg(QDir::toNativeSeparators(QFileInfo(m_process->program()).absoluteFilePath()),
                              m_process->errorString()));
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
}
