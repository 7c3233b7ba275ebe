/*
 * Fills the about dialog with names, versions and the logo, starts the system report on the thread
 * pool and then lets the main window run the dialog. The dialog is a local object, so it is built
 * anew at each show().
 */
#include "mainwindow/AboutBox.h"

#include "app/AppConstants.h"
#include "app/settings/ConfiguredPaths.h"
#include "compiler/driver/OrvanCompiler.h"
#include "compiler/sysfiles/OrvanSystemInformation.h"
#include "dialogs/AboutDialogIde.h"
#include "mainwindow/HelpViewerLink.h"
#include "mainwindow/OrvanIDE.h"
#include "platform/VersionResource.h"

#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>

AboutBox::AboutBox(OrvanIDE &window)
    : m_window(window)
{
}

void AboutBox::show()
{
    const IdeSettings &settings = m_window.settings();
    AboutDialogIde dialog(&m_window, QPixmap(QStringLiteral(":/dunvik_logo.png")), QCoreApplication::applicationName(),
                          QCoreApplication::applicationVersion(), settings.language == QLatin1String("Deutsch"));

    // A first run has no settings folder until its settings are written.
    QDir().mkpath(AppConstants::settingsFolder());
    // The report reaches the dialog only while it exists: the connection ends with it.
    auto *report = new OrvanSystemInformation(ConfiguredPaths::resolvePathList(settings.systemFilePaths),
                                              ConfiguredPaths::resolvePathList(settings.deviceDriverPaths),
                                              AppConstants::settingsFolder() + QStringLiteral("OSysInfo.txt"));
    // Connected before the report starts, so that a quick finish is not missed. Queued, because
    // the report works on a pool thread while widgets may be touched only in the GUI thread.
    QObject::connect(report, &OrvanSystemInformation::signalFinished, &dialog,
                     &AboutDialogIde::slotOrvanSystemInformationReady, Qt::QueuedConnection);
    QThreadPool::globalInstance()->start(report);

    dialog.addVersion(OrvanCompiler::name(), OrvanCompiler::version());
    VersionResource helpViewer;
    const QString helpProgram = HelpViewerLink::programPath();
    // Without the help program, or without a readable version in it, the dialog lacks this entry.
    if (!helpProgram.isEmpty() && helpViewer.read(helpProgram))
        dialog.addVersion(helpViewer.productName, helpViewer.productVersion);

    // Takes away the title bar's question mark and keeps the other flags.
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_window.runAboutDialog(dialog);
}
