/*
 * Drives the real main window against a simulator and judges a download by what the window shows.
 * Opening starts the simulator, writes its device path into a settings file and then builds the
 * window. After that, actions are triggered by object name, and the progress bar, the port label
 * and the enabled actions are polled while the event loop runs. The other calls dereference the
 * window, so they need an open that got as far as building it.
 */
#include "IdeDownloadRig.h"

#include "DownloadRig.h"
#include "app/AppConstants.h"
#include "app/SettingsStore.h"
#include "app/settings/IdeSettings.h"
#include "app/settings/SettingsDocument.h"
#include "app/settings/WorkspaceSettings.h"
#include "mainwindow/OrvanIDE.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

// The window with the download's file dialog and its message boxes answered.
class ChoosingIDE : public OrvanIDE
{
public:
    ChoosingIDE()
        : OrvanIDE(QString())
    { }
    // Must be set before the download action is triggered, as the dialog's override returns it
    // whatever it is asked.
    QString file;
    QString askDownloadFileName(const QString &, const QString &, const QString &) override { return file; }
    // Answers at once, as a modal box would wait for a user who is not there.
    QMessageBox::StandardButton askUser(QMessageBox::Icon, const QString &, const QString &, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton) override
    {
        return QMessageBox::Ok;
    }
};

IdeDownloadRig::IdeDownloadRig(const QString &home)
    : m_home(home)
{
    // These variables hold for the whole process and are not restored, so a later rig's home
    // replaces an earlier one's.
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", QDir(home).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.toUtf8());
    QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCoreApplication::setApplicationName(AppConstants::applicationName);
    QCoreApplication::setApplicationVersion(AppConstants::applicationVersion);
}

IdeDownloadRig::~IdeDownloadRig()
{
    close();
}

void IdeDownloadRig::close()
{
    // The window goes first, while the simulator its port belongs to still exists. Resetting an
    // empty pointer does nothing, so closing twice is fine.
    m_window.reset();
    m_module.reset();
}

ModuleInfo IdeDownloadRig::moduleInfo() const
{
    return m_window->debugger().moduleInfo();
}

QAction *IdeDownloadRig::action(const char *name) const
{
    // Gives null for an unknown name, and the callers here do not check, so the names must match
    // the window's object names.
    return m_window->findChild<QAction *>(QLatin1String(name));
}

bool IdeDownloadRig::open(const QStringList &switches, int msecs)
{
    close();
    m_module = std::make_unique<SimulatorProcess>();
    if (!m_module->start(switches))
        return false;
    IdeSettings settings;
    // The device path exists only once the simulator has started, and the settings must be on disk
    // before the window is built.
    applyStartDefaults(settings, m_module->devicePath());
    settings.comPort = m_module->devicePath();
    QDir().mkpath(QFileInfo(SettingsStore::xmlFilePath()).absolutePath());
    if (!SettingsStore::saveDocument(SettingsStore::xmlFilePath(), SettingsDocument::build(settings, WorkspaceSettings())))
        return false;
    m_window = std::make_unique<ChoosingIDE>();
    return DownloadRig::runUntil([&] { return action("actionDownload_program")->isEnabled(); }, msecs);
}

IdeDownloadRig::Outcome IdeDownloadRig::download(const QString &programFile, int msecs)
{
    QProgressBar *bar = m_window->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    // Each phase writes its own text into the bar; an end writes one that is none of them.
    const QString started = QStringLiteral("(started)");
    const QStringList phases{started, QStringLiteral("Erasing flash"), QStringLiteral("Downloading file... %p%")};
    // Replaces the end text of an earlier download, which would otherwise be taken at once for the
    // end of this one.
    bar->setFormat(started);
    m_window->file = programFile;
    action("actionDownload_program")->trigger();
    m_lastReport.clear();
    // Checked straight after the trigger, before any further events run here: an abort action
    // still disabled counts as a download that did not start. The report stays empty for Refused
    // and Hung.
    if (!action("actionAbort_download")->isEnabled())
        return Outcome::Refused;
    // format() returns the template with %p still in it, so one entry matches at every percentage.
    if (!DownloadRig::runUntil([&] { return !phases.contains(bar->format()); }, msecs))
        return Outcome::Hung;
    m_lastReport = bar->format();
    return m_lastReport == QLatin1String("Download successfully finished") ? Outcome::Done : Outcome::Failed;
}

bool IdeDownloadRig::usable(int msecs, bool *lineGone)
{
    QLabel *port = m_window->findChild<QLabel *>(QStringLiteral("comPortLabel"));
    const QString gone = QStringLiteral("No %1!").arg(m_module->devicePath());
    // Compiling must be possible again in either case. Beyond that, either downloading is enabled
    // or the label reports the port lost, so a true result alone does not mean the link works;
    // lineGone tells the two apart and is set after a timeout too.
    const bool ready = DownloadRig::runUntil(
        [&] {
            return action("actionCompile_without_module")->isEnabled()
                   && (action("actionDownload_program")->isEnabled() || port->text() == gone);
        },
        msecs);
    *lineGone = port->text() == gone;
    return ready;
}

QString IdeDownloadRig::stateText() const
{
    QString text = m_window->findChild<QLabel *>(QStringLiteral("comPortLabel"))->text();
    for (const char *name : {"actionDownload_program", "actionCompile_without_module", "actionAbort_download",
                             "actionOrvan_status"})
        text += QStringLiteral(", %1 %2").arg(QLatin1String(name)).arg(action(name)->isEnabled() ? "on" : "off");
    // Both values go in through one arg call, so a place marker within the bar's text is not
    // itself replaced.
    text += QStringLiteral(", bar \"%1\", debugger %2").arg(m_window->findChild<QProgressBar *>(QStringLiteral("progressBar"))->format(), m_window->debugger().isBusy() ? QStringLiteral("busy") : QStringLiteral("idle"));
    return text;
}
