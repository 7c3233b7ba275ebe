/*
 * Fills a form of text labels from one QFileInfo while the constructor runs, and keeps the values
 * nowhere but in those labels. addRow gives a label its row key as object name, and value finds it
 * again by that key. A missing file gets name, folder and size rows, and value returns an empty
 * string for the others.
 */
#include "dialogs/FilePropertiesDialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

FilePropertiesDialog::FilePropertiesDialog(const QString &fileName, QWidget *parent)
    : QDialog(parent)
    , form(new QFormLayout)
{
    const QFileInfo info(fileName);
    setWindowTitle(tr("Properties of %1").arg(info.fileName()));
    // Qt 5 puts a context help button in the title bar of dialogs on Windows; clearing the flag
    // removes it.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);

    addRow(QStringLiteral("name"), tr("Name:"), info.fileName());
    addRow(QStringLiteral("folder"), tr("Folder:"), QDir::toNativeSeparators(info.absolutePath()));
    if (!info.exists()) {
        addRow(QStringLiteral("size"), tr("Size:"), tr("The file does not exist."));
    } else {
        const QLocale locale;
        // The two-argument arg fills both places in one pass. In an English locale 1536 bytes read
        // "1.50 KiB (1,536 bytes)".
        addRow(QStringLiteral("size"), tr("Size:"),
               tr("%1 (%2 bytes)").arg(locale.formattedDataSize(info.size()), locale.toString(info.size())));
        addRow(QStringLiteral("modified"), tr("Modified:"),
               locale.toString(info.lastModified(), QLocale::LongFormat));
        // Not all file systems record a creation time; birthTime is then invalid.
        const QDateTime born = info.birthTime();
        addRow(QStringLiteral("created"), tr("Created:"),
               born.isValid() ? locale.toString(born, QLocale::LongFormat) : tr("unknown"));
        addRow(QStringLiteral("owner"), tr("Owner:"), info.owner() + QLatin1Char(':') + info.group());
        addRow(QStringLiteral("permissions"), tr("Permissions:"), permissionText(info));
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void FilePropertiesDialog::addRow(const QString &row, const QString &label, const QString &text)
{
    auto *value = new QLabel(text, this);
    // Names of files, folders and owners that look like markup are shown as written.
    value->setTextFormat(Qt::PlainText);
    value->setObjectName(row);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(label, value);
}

QString FilePropertiesDialog::value(const QString &row) const
{
    const QLabel *label = findChild<QLabel *>(row);
    return label ? label->text() : QString();
}

QString FilePropertiesDialog::permissionText(const QFileInfo &info)
{
    const QFile::Permissions p = info.permissions();
    // The order is owner, group, others: read and write for the owner and read for the rest
    // becomes "rw-r--r--".
    const std::pair<QFile::Permission, char> bits[] = {
        {QFile::ReadOwner, 'r'},
        {QFile::WriteOwner, 'w'},
        {QFile::ExeOwner, 'x'},
        {QFile::ReadGroup, 'r'},
        {QFile::WriteGroup, 'w'},
        {QFile::ExeGroup, 'x'},
        {QFile::ReadOther, 'r'},
        {QFile::WriteOther, 'w'},
        {QFile::ExeOther, 'x'},
    };
    QString text;
    for (const auto &[bit, letter] : bits)
        text += (p & bit) ? QLatin1Char(letter) : QLatin1Char('-');
    // isWritable asks for the current user, so a file of another owner can show a "w" and still
    // get this note.
    if (!info.isWritable())
        text += QLatin1Char(' ') + tr("(read-only)");
    return text;
}
