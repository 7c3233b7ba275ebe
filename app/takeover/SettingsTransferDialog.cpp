/*
 * Builds the dialog and keeps its controls, the check text and the OK button in step with the
 * chosen source. A toggled radio button or another list row runs slotSelectionChanged, which
 * enables what belongs to the source, has updateCheckText load and examine the file, and lets
 * fitHeight make room for the answer. OK is enabled only for the defaults or for a file that
 * passed the check. Nothing is taken over here: the caller reads selectedFilePath and the two
 * check box getters afterwards.
 */
#include "app/takeover/SettingsTransferDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDomDocument>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QVBoxLayout>

SettingsTransferDialog::SettingsTransferDialog(const QList<SettingsFileEntry> &entries, QWidget *parent)
    : QDialog(parent)
    , m_entries(entries)
{
    setWindowTitle(tr("Take over settings"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(520, 380);

    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(tr("There are no settings for this version yet. You can take over the settings of an "
                                "earlier version or of another workstation."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_versionRadio = new QRadioButton(tr("Take over from an earlier version:"), this);
    layout->addWidget(m_versionRadio);
    m_versionList = new QListWidget(this);
    // Rows are added in the order of m_entries, so a row number is also the index of its entry;
    // selectedFilePath relies on that. Sorting or filtering the list would need another link
    // between the two.
    for (const SettingsFileEntry &entry : m_entries)
        m_versionList->addItem(
            tr("Version %1   (%2)").arg(entry.version, entry.lastModified.toString(QStringLiteral("dd.MM.yyyy hh:mm"))));
    layout->addWidget(m_versionList);
    m_fileRadio = new QRadioButton(tr("Take over from a file:"), this);
    layout->addWidget(m_fileRadio);
    auto *fileRow = new QHBoxLayout;
    m_chooseFileButton = new QPushButton(tr("Choose file ..."), this);
    m_chosenFileLabel = new QLabel(this);
    // The chosen file's name and what the check reads from the file are shown as written.
    m_chosenFileLabel->setTextFormat(Qt::PlainText);
    m_chosenFileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fileRow->addWidget(m_chooseFileButton);
    fileRow->addWidget(m_chosenFileLabel, 1);
    layout->addLayout(fileRow);
    m_defaultsRadio = new QRadioButton(tr("Start with default settings"), this);
    layout->addWidget(m_defaultsRadio);
    m_takeOverFilesCheck = new QCheckBox(tr("Also take over open files and window positions"), this);
    layout->addWidget(m_takeOverFilesCheck);
    m_takeOverComPortCheck = new QCheckBox(tr("Also take over COM port and security code"), this);
    layout->addWidget(m_takeOverComPortCheck);
    m_checkLabel = new QLabel(this);
    m_checkLabel->setTextFormat(Qt::PlainText);
    m_checkLabel->setWordWrap(true);
    layout->addWidget(m_checkLabel);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(m_buttons);

    if (m_entries.isEmpty()) {
        m_versionRadio->hide();
        m_versionList->hide();
    } else {
        // The row is set before the list is connected, so this change does not yet run a check.
        m_versionList->setCurrentRow(0);
    }
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_chooseFileButton, &QPushButton::clicked, this, &SettingsTransferDialog::slotChooseFile);
    // Switching from one radio button to another toggles both, so the slot runs twice. It works
    // everything out from the current state, so a repeat changes nothing.
    for (QRadioButton *radio : {m_versionRadio, m_fileRadio, m_defaultsRadio})
        connect(radio, &QRadioButton::toggled, this, &SettingsTransferDialog::slotSelectionChanged);
    connect(m_versionList, &QListWidget::currentRowChanged, this, &SettingsTransferDialog::slotSelectionChanged);
    // With no earlier version to offer, most users start afresh; taking over a file stays one click away.
    (m_entries.isEmpty() ? m_defaultsRadio : m_versionRadio)->setChecked(true);
    slotSelectionChanged();
}

// Empty for the defaults, otherwise the path of the listed version or of the picked file. The last
// return also covers a version choice without a current row, a state in which updateCheckText
// keeps OK disabled and does not get as far as calling this.
QString SettingsTransferDialog::selectedFilePath() const
{
    if (m_defaultsRadio->isChecked())
        return QString();
    if (m_versionRadio->isChecked() && m_versionList->currentRow() >= 0)
        return m_entries.value(m_versionList->currentRow()).filePath;
    return m_chosenFilePath;
}

// A check box keeps its tick while it is disabled. With the defaults chosen, this and the COM port
// getter can therefore still return true, while selectedFilePath is empty.
bool SettingsTransferDialog::takeOverFilesAndWindows() const
{
    return m_takeOverFilesCheck->isChecked();
}

bool SettingsTransferDialog::takeOverComPortAndSecurityCode() const
{
    return m_takeOverComPortCheck->isChecked();
}

// Settles the enabled states first, then the text, then the height, because the height depends on
// how many lines the new text takes.
void SettingsTransferDialog::slotSelectionChanged()
{
    m_versionList->setEnabled(m_versionRadio->isChecked() && !m_entries.isEmpty());
    m_chooseFileButton->setEnabled(m_fileRadio->isChecked());
    m_takeOverFilesCheck->setEnabled(!m_defaultsRadio->isChecked());
    m_takeOverComPortCheck->setEnabled(!m_defaultsRadio->isChecked());
    updateCheckText();
    fitHeight();
}

// Returns an empty string when the user cancels, which slotChooseFile takes as keeping the earlier
// choice.
QString SettingsTransferDialog::askFileName()
{
    return QFileDialog::getOpenFileName(this, tr("Import settings"), QDir::homePath(),
                                        tr("OrvanIDE settings (*.xml *.ini);;All files (*.*)"));
}

void SettingsTransferDialog::slotChooseFile()
{
    const QString picked = askFileName();
    if (!picked.isEmpty()) {
        m_fileRadio->setChecked(true);
        // The path is stored with the platform's separators, so the label and selectedFilePath
        // give it in the same form.
        m_chosenFilePath = QDir::toNativeSeparators(picked);
        m_chosenFileLabel->setText(m_chosenFilePath);
    }
    // Picking another file while the file button is already checked toggles nothing, so the check
    // has to be started here, after the new path is stored.
    updateCheckText();
    fitHeight();
}

// Wrapped texts take more lines in a larger font or a longer language; the dialog grows to the
// height its layout needs at its width rather than cutting them off. That height is also the
// least the user can drag it to: the window's minimum size knows nothing of wrapped texts, and
// below it the texts were cut and the buttons squeezed.
void SettingsTransferDialog::fitHeight()
{
    // A text that has just changed must reach the layout before it is asked for sizes, or the
    // height would be that of the old text.
    layout()->activate();
    const int minimumWidth = layout()->totalMinimumSize().width();
    // The height is asked for at the width the dialog will really have, which is never below the
    // layout's own minimum.
    const int width = qMax(this->width(), minimumWidth);
    const int needed = layout()->totalHeightForWidth(width);
    setMinimumSize(minimumWidth, needed);
    // The dialog grows but does not shrink: at a height of 380, a need of 410 resizes it to 410,
    // while a need of 300 leaves it at 380.
    if (needed > height())
        resize(width, needed);
}

// A narrower dialog wraps its texts into more lines.
void SettingsTransferDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Reacting to the width alone also ends the recursion: the resize in fitHeight normally
    // changes just the height, and the event it causes stops here.
    if (event->size().width() != event->oldSize().width())
        fitHeight();
}

void SettingsTransferDialog::updateCheckText()
{
    QPushButton *ok = m_buttons->button(QDialogButtonBox::Ok);
    // OK starts disabled, so each early return below for a missing choice or a failed check leaves
    // it that way.
    ok->setEnabled(false);
    if (m_defaultsRadio->isChecked()) {
        m_checkLabel->setText(tr("The IDE starts with its default settings."));
        ok->setEnabled(true);
        return;
    }
    if (m_fileRadio->isChecked() && m_chosenFilePath.isEmpty()) {
        m_checkLabel->setText(tr("Please choose a file."));
        return;
    }
    if (m_versionRadio->isChecked() && m_versionList->currentRow() < 0) {
        m_checkLabel->setText(tr("Please choose a version."));
        return;
    }
    // The document is loaded for this check and then dropped; the caller gets the path, not the
    // contents.
    QDomDocument document;
    if (!SettingsStore::loadDocument(selectedFilePath(), document)) {
        m_checkLabel->setText(tr("The file cannot be read."));
        return;
    }
    const QDomElement root = document.documentElement();
    // A file that loads may still be something else, so the root's name and the store's own test
    // must both agree.
    if (root.isNull() || root.tagName() != QLatin1String("MainWindow") || !SettingsStore::isSettingsDocument(document)) {
        m_checkLabel->setText(tr("This file does not contain any OrvanIDE settings."));
        return;
    }
    QString text = tr("Settings of version %1")
                       .arg(root.hasAttribute(QStringLiteral("IDEVERSION")) ? root.attribute(QStringLiteral("IDEVERSION"))
                                                                            : tr("unknown"));
    const QString saveDate = root.attribute(QStringLiteral("SAVEDATE"));
    if (!saveDate.isEmpty())
        text += QStringLiteral("   (%1)").arg(saveDate);
    // A missing CONFIGVERSION counts as 1 and one that is no number as 0, so neither adds the
    // note; a 2 does. The note is only a hint, and OK is enabled all the same.
    if (root.attribute(QStringLiteral("CONFIGVERSION"), QStringLiteral("1")).toInt() > 1)
        text += QLatin1Char('\n') + tr("The file was written by a newer version, unknown entries are ignored.");
    m_checkLabel->setText(text);
    ok->setEnabled(true);
}
