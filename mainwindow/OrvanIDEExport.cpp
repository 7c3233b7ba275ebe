/*
 * Asks the questions that moving the settings needs and passes export and import to
 * m_settingsFile. askTransferFile returns the chosen file and two choices, askRestartNow returns
 * whether to restart at once, and startProgramDetached starts a program that does not depend on
 * this process.
 */
#include "mainwindow/OrvanIDE.h"

#include "mainwindow/SettingsFile.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QProcess>
#include <QPushButton>

// Moving the settings between machines: the questions it asks, and export and import handed to
// the settings file.

QString OrvanIDE::askTransferFile(bool exporting, bool &windowsAndFiles, bool &connection)
{
    QFileDialog dialog(this);
    // The check boxes are added to the dialog's own grid layout, which the system's native dialog
    // does not offer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QCheckBox *windowsBox;
    QCheckBox *connectionBox;
    if (exporting) {
        dialog.setWindowTitle(tr("Export settings"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an ending gets this one: backup becomes backup.xml.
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
        // Rows count from 0, so rowCount() is the first free row: with 4 rows this box goes to row
        // 4 and the next to row 5. The span of -1 stretches it to the right edge.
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
    // Escape or closing the box counts as restarting later, so a restart needs the explicit
    // button.
    box.setEscapeButton(later);
    box.exec();
    return box.clickedButton() == now;
}

// The started program keeps running after this one has ended, which a restart depends on. The
// result tells whether it could be started.
bool OrvanIDE::startProgramDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

void OrvanIDE::exportSettings()
{
    m_settingsFile->exportSettings();
}

void OrvanIDE::importSettings()
{
    m_settingsFile->importSettings();
}

void OrvanIDE::slotExportSettings()
{
    exportSettings();
}

void OrvanIDE::slotImportSettings()
{
    importSettings();
}
