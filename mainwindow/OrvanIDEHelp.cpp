#include "mainwindow/OrvanIDE.h"

#include "editor/OrvanEditor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTextCodec>
#include <QTextStream>

// Context help: the help viewer runs as a child process, started with the first keyword and fed
// every later one through its standard input.

namespace {

const QString helpViewerPath = QStringLiteral("help/OrvanHelp");
const QByteArray windowHandlePrefix = QByteArrayLiteral("HWND:");
// The viewer's answer is one short line; output beyond this without a line end is not an answer.
constexpr int maxAnswerLength = 64;

QString helpViewerProgram()
{
    if (QFileInfo(helpViewerPath).isFile())
        return helpViewerPath;
    const QString besideProgram = QCoreApplication::applicationDirPath() + QLatin1Char('/') + helpViewerPath;
    return QFileInfo(besideProgram).isFile() ? besideProgram : QString();
}

} // namespace

void OrvanIDE::on_actionContextHelp_triggered()
{
    QString keyword;
    if (OrvanEditor *editor = currentEditor()) {
        keyword = editor->selectedText();
        if (keyword.isEmpty())
            keyword = editor->wordAtCursor();
    }
    // The viewer takes one keyword per line; a selection over several lines is still one request.
    keyword.replace(QLatin1String("\r\n"), QLatin1String(" "));
    keyword.replace(QLatin1Char('\r'), QLatin1Char(' '));
    keyword.replace(QLatin1Char('\n'), QLatin1Char(' '));

    if (m_helpProcess) {
        *m_helpInput << keyword << '\n';
        m_helpInput->flush();
        // The viewer brings its own window to the front when a keyword arrives.
        return;
    }

    const QString program = helpViewerProgram();
    if (program.isEmpty())
        return;
    m_helpProcess = new QProcess(this);
    m_helpAnswer.clear();
    m_helpAnswerPending = true;
    connect(m_helpProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &OrvanIDE::slotHelpClosed);
    connect(m_helpProcess, &QProcess::readyReadStandardOutput, this, &OrvanIDE::slotHelpReadyRead);
    connect(m_helpProcess, &QProcess::errorOccurred, this, &OrvanIDE::slotHelpError);
    m_helpProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_helpInput = new QTextStream(m_helpProcess);
    m_helpInput->setCodec(QTextCodec::codecForName("UTF-8"));
    m_helpProcess->start(program, {keyword}, QIODevice::ReadWrite);
}

void OrvanIDE::slotHelpReadyRead()
{
    if (!m_helpProcess)
        return;
    const QByteArray chunk = m_helpProcess->readAllStandardOutput();
    if (!m_helpAnswerPending)
        return;
    m_helpAnswer += chunk;
    int end = m_helpAnswer.indexOf('\n');
    const int nul = m_helpAnswer.indexOf('\0');
    if (nul >= 0 && (end < 0 || nul < end))
        end = nul;
    if (end < 0) {
        if (m_helpAnswer.size() > maxAnswerLength) {
            m_helpAnswerPending = false;
            m_helpAnswer.clear();
        }
        return;
    }
    const QByteArray line = m_helpAnswer.left(end);
    m_helpAnswerPending = false;
    m_helpAnswer.clear();
    if (!line.startsWith(windowHandlePrefix))
        return;
    bool ok = false;
    const qulonglong handle = QString::fromUtf8(line.mid(windowHandlePrefix.size())).trimmed().toULongLong(&ok);
    if (ok && handle <= 0xffffffffULL)
        m_helpWindowHandle = quint32(handle);
}

void OrvanIDE::slotHelpClosed(int exitCode)
{
    Q_UNUSED(exitCode)
    if (m_helpProcess && m_helpProcess->exitStatus() == QProcess::CrashExit)
        logInfo(tr("The help viewer ended unexpectedly. Press F1 to start it again."), true, 1);
    forgetHelpViewer();
}

void OrvanIDE::slotHelpError(QProcess::ProcessError error)
{
    // A viewer that could not be started never finishes, so it is forgotten here.
    if (error != QProcess::FailedToStart || !m_helpProcess)
        return;
    logInfo(tr("The help viewer \"%1\" could not be started: %2")
                .arg(QDir::toNativeSeparators(QFileInfo(m_helpProcess->program()).absoluteFilePath()),
                     m_helpProcess->errorString()),
            true, 2);
    forgetHelpViewer();
}

void OrvanIDE::forgetHelpViewer()
{
    delete m_helpInput;
    m_helpInput = nullptr;
    if (m_helpProcess) {
        m_helpProcess->disconnect(this);
        m_helpProcess->deleteLater();
    }
    m_helpProcess = nullptr;
    m_helpWindowHandle = 0;
}

void OrvanIDE::stopHelpViewer()
{
    if (!m_helpProcess)
        return;
    m_helpProcess->disconnect(this);
    m_helpProcess->terminate();
    if (!m_helpProcess->waitForFinished(30000)) {
        m_helpProcess->kill();
        m_helpProcess->waitForFinished(5000);
    }
    delete m_helpInput;
    m_helpInput = nullptr;
    delete m_helpProcess;
    m_helpProcess = nullptr;
}

quint32 OrvanIDE::helpWindowHandle() const
{
    return m_helpWindowHandle;
}
