#include "mainwindow/OrvanIDE.h"

#include "app/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QProcess>
#include <QPushButton>

// Moving the settings between machines: export to a file, import from one for the next start,
// and the restart that takes an import or a new language over.

QString OrvanIDE::askTransferFile(bool exporting, bool &windowsAndFiles, bool &connection)
{
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QCheckBox *windowsBox;
    QCheckBox *connectionBox;
    if (exporting) {
        dialog.setWindowTitle(tr("Export settings"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("xml"));
        dialog.setNameFilter(tr("OrvanIDE settings (*.xml)"));
        dialog.selectFile(QDir::homePath() + QStringLiteral("/OrvanIDE-Settings-")
                          + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".xml"));
        windowsBox = new QCheckBox(tr("Also export open files and window positions"), &dialog);
        connectionBox = new QCheckBox(tr("Also export COM port and security code"), &dialog);
    } else {
        dialog.setWindowTitle(tr("Import settings"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDirectory(QDir::homePath());
        dialog.setNameFilter(tr("OrvanIDE settings (*.xml *.ini);;All files (*.*)"));
        windowsBox = new QCheckBox(tr("Also take over open files and window positions"), &dialog);
        connectionBox = new QCheckBox(tr("Also take over COM port and security code"), &dialog);
    }
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
        grid->addWidget(windowsBox, grid->rowCount(), 0, 1, -1);
        grid->addWidget(connectionBox, grid->rowCount(), 0, 1, -1);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    windowsAndFiles = windowsBox->isChecked();
    connection = connectionBox->isChecked();
    return dialog.selectedFiles().constFirst();
}

bool OrvanIDE::askRestartNow(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, this);
    QPushButton *now = box.addButton(tr("Restart now"), QMessageBox::AcceptRole);
    QPushButton *later = box.addButton(tr("Restart later"), QMessageBox::RejectRole);
    box.setDefaultButton(now);
    box.setEscapeButton(later);
    box.exec();
    return box.clickedButton() == now;
}

bool OrvanIDE::startProgramDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

void OrvanIDE::restart()
{
    if (maybeSaveAll(tr("The following files have unsaved changes:")))
        return;
    saveSettings();
    const QString program = QCoreApplication::applicationFilePath();
    if (!startProgramDetached(program, {QString()})) {
        logInfo(tr("\"%1\" could not be started again. Please restart the IDE yourself.")
                    .arg(QDir::toNativeSeparators(program)),
                true, 2);
        return;
    }
    QCoreApplication::quit();
}

void OrvanIDE::exportSettings()
{
    saveSettings();
    const QString title = tr("Export settings");
    bool windowsAndFiles = false;
    bool connection = false;
    const QString target = askTransferFile(true, windowsAndFiles, connection);
    if (target.isEmpty())
        return;
    const QString absolute = QFileInfo(target).absoluteFilePath();
    if (absolute == QFileInfo(SettingsStore::xmlFilePath()).absoluteFilePath()
        || absolute == QFileInfo(SettingsStore::iniFilePath()).absoluteFilePath()) {
        askUser(QMessageBox::Warning, title, tr("This is the configuration file of the IDE itself. Please choose another file."),
                QMessageBox::Ok);
        return;
    }
    QDomDocument document;
    if (!SettingsStore::loadDocument(SettingsStore::xmlFilePath(), document)) {
        askUser(QMessageBox::Warning, title, tr("The settings could not be read."), QMessageBox::Ok);
        return;
    }
    SettingsStore::removeUntransferredGroups(document, windowsAndFiles, connection);
    if (!SettingsStore::saveDocument(target, document)) {
        askUser(QMessageBox::Warning, title, tr("\"%1\" could not be written.").arg(target), QMessageBox::Ok);
        return;
    }
    logInfo(tr("Settings exported to \"%1\".").arg(target), true, 0);
}

void OrvanIDE::importSettings()
{
    const QString title = tr("Import settings");
    if (m_debugger.isDebugInfoValid()) {
        askUser(QMessageBox::Information, title, tr("Please finish the debug session and the compilation first."),
                QMessageBox::Ok);
        return;
    }
    bool windowsAndFiles = false;
    bool connection = false;
    const QString source = askTransferFile(false, windowsAndFiles, connection);
    if (source.isEmpty())
        return;
    QDomDocument imported;
    if (!SettingsStore::loadDocument(source, imported) || !SettingsStore::isSettingsDocument(imported)) {
        askUser(QMessageBox::Warning, title, tr("\"%1\" does not contain any OrvanIDE settings.").arg(source),
                QMessageBox::Ok);
        return;
    }
    saveSettings();
    SettingsStore::removeUntransferredGroups(imported, windowsAndFiles, connection);
    QDomDocument settings;
    if (!SettingsStore::loadDocument(SettingsStore::xmlFilePath(), settings))
        settings = SettingsStore::newDocument();
    SettingsStore::mergeDocument(settings, imported);
    SettingsStore::stampVersion(settings);
    if (!SettingsStore::saveAsPendingImport(settings)) {
        askUser(QMessageBox::Warning, title, tr("The settings could not be written."), QMessageBox::Ok);
        return;
    }
    logInfo(tr("Settings imported from \"%1\". They are taken over with the next start.").arg(source), true, 0);
    if (askRestartNow(title, tr("The settings were imported.\nThey are active after a restart of the IDE.")))
        restart();
}

void OrvanIDE::slotExportSettings()
{
    exportSettings();
}

void OrvanIDE::slotImportSettings()
{
    importSettings();
}
