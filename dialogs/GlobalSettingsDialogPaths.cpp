/*
 * Fills the path editors and the print page from the settings object, and writes the widgets back
 * into it. The setup methods have to run first, since they load the widgets that applyPathLists
 * and applyPrintPage later read. Missing folders are reported through signalDirectoryError but
 * still stored. The custom margins take another way: they go into the settings as soon as one of
 * their fields finishes editing, not in applyPrintPage.
 */
#include "dialogs/GlobalSettingsDialog.h"

#include "app/settings/ConfiguredPaths.h"
#include "app/theme/Theme.h"
#include "platform/ExactCaseFileInfo.h"
#include "ui_GlobalSettingsDialog.h"

#include <QCursor>
#include <QIntValidator>
#include <QMenu>

// The Include & FLASH directories, Drivers & system directories, Print and Debug pages. The
// folder lists are edited as text, one folder per line, and tested at every write-back.

namespace {

// The entries of a folder list as typed: one per line or separated by ";", trimmed, with "\"
// of settings written on another system read as the separator. Blank entries name nothing
// and are dropped.
QStringList pathEntries(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList entries;
    for (const QString &part : text.split(QRegExp(QStringLiteral("[;\n]")), Qt::SkipEmptyParts)) {
        // Skipping empty parts drops only those of zero length, so a line of spaces is caught here
        // after trimming. For example "C:\inc; lib" followed by such a line gives "C:/inc" and
        // "lib".
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            entries << trimmed;
    }
    return entries;
}

} // namespace

void GlobalSettingsDialog::setupPathEditors()
{
    const std::pair<QPlainTextEdit *, const QStringList *> editors[] = {
        {ui->includeFilesTextEdit, &settings->includePaths},
        {ui->flashFilesTextEdit, &settings->flashFilePaths},
        {ui->deviceDriversTextEdit, &settings->deviceDriverPaths},
        {ui->systemFilesTextEdit, &settings->systemFilePaths},
    };
    for (const auto &[editor, paths] : editors) {
        editor->setPlainText(paths->join(QLatin1Char('\n')));
        // A scroll area receives its mouse and drop events on the viewport, so a filter on the
        // editor itself would not see them.
        editor->viewport()->installEventFilter(this);
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(editor, &QWidget::customContextMenuRequested, this, &GlobalSettingsDialog::slotShowContextMenu);
    }
}

// Returns all entries as pathEntries gives them, found or not; the result of expandRootDir serves
// only the test and is not stored. The entry is escaped so that "<" or "&" in a folder name
// survives in a message shown as rich text. The format needs a %1 to take it.
QStringList GlobalSettingsDialog::readPathList(QPlainTextEdit *editor, const QString &format)
{
    const QStringList entries = pathEntries(editor->toPlainText());
    for (const QString &entry : entries) {
        if (!ExactCaseFileInfo(ConfiguredPaths::expandRootDir(entry)).isDir())
            emit signalDirectoryError(format.arg(entry.toHtmlEscaped()));
    }
    return entries;
}

void GlobalSettingsDialog::applyPathLists()
{
    settings->includePaths = readPathList(ui->includeFilesTextEdit, tr("Include files path could not be found: \"%1\""));
    settings->deviceDriverPaths =
        readPathList(ui->deviceDriversTextEdit, tr("Device drivers path could not be found: \"%1\""));
    settings->flashFilePaths = readPathList(ui->flashFilesTextEdit, tr("FLASH files path could not be found: \"%1\""));
    settings->systemFilePaths = readPathList(ui->systemFilesTextEdit, tr("System files path could not be found: \"%1\""));
}

void GlobalSettingsDialog::slotShowContextMenu()
{
    // One slot serves all four editors, and sender() tells which one asked; it is null when the
    // slot is called directly.
    auto *editor = qobject_cast<QPlainTextEdit *>(sender());
    if (!editor)
        return;
    QMenu *menu = editor->createStandardContextMenu();
    const QList<QAction *> actions = menu->actions();
    // Positions in Qt's standard menu for an editable field, where 2 is a separator.
    const std::pair<int, const char *> icons[] = {{0, "undo"}, {1, "redo"}, {3, "cut"}, {4, "copy"}, {5, "paste"}, {6, "delete"}};
    for (const auto &[position, name] : icons) {
        if (position < actions.size())
            actions.at(position)->setIcon(Theme::icon(QStringLiteral(":icons/16x16/%1.png").arg(QLatin1String(name)), QString()));
    }
    menu->exec(QCursor::pos());
    // The caller owns the standard menu, and exec returns only once it has closed.
    delete menu;
}

void GlobalSettingsDialog::setupPrintPage()
{
    const QStringList positions{tr("Do not show"), tr("Left"), tr("Center"), tr("Right")};
    ui->printHeaderComboBox->addItems(positions);
    ui->printFooterComboBox->addItems(positions);
    ui->printLineNumberCheckBox->setChecked(settings->printLineNumbers);
    // A choice out of range, as a hand-edited settings file may hold, shows what printing uses
    // for it; an empty box would write -1 back on OK.
    ui->printHeaderComboBox->setCurrentIndex(qBound(0, settings->printHeader, 3));
    ui->printFooterComboBox->setCurrentIndex(qBound(0, settings->printFooter, 3));
    // The order matters: the index is the stored choice, and Custom has to stay at 3, which the
    // slot below and storeCustomMargins both count on.
    ui->printMarginsComboBox->addItems({tr("Narrow"), tr("Medium"), tr("Wide"), tr("Custom")});
    ui->printMarginsComboBox->setCurrentIndex(qBound(0, settings->printMarginChoice, 3));
    for (QLineEdit *edit : {ui->printMarginsLeftLineEdit, ui->printMarginsTopLineEdit, ui->printMarginsRightLineEdit,
                            ui->printMarginsBottomLineEdit})
        edit->setValidator(new QIntValidator(0, 999, this));
    // A stored choice of 0 is already current after addItems, so setCurrentIndex sends no signal
    // for it; the direct call fills and enables the fields for any choice.
    on_printMarginsComboBox_currentIndexChanged(ui->printMarginsComboBox->currentIndex());
}

void GlobalSettingsDialog::on_printMarginsComboBox_currentIndexChanged(int index)
{
    const bool custom = index == 3;
    const QList<QLineEdit *> edits{ui->printMarginsLeftLineEdit, ui->printMarginsTopLineEdit,
                                   ui->printMarginsRightLineEdit, ui->printMarginsBottomLineEdit};
    for (QLineEdit *edit : edits)
        edit->setEnabled(custom);
    if (index < 0 || index >= int(settings->printMargins.size()))
        return;
    const PrintMargin &margin = settings->printMargins.at(std::size_t(index));
    const quint32 values[] = {margin.left, margin.top, margin.right, margin.bottom};
    for (int i = 0; i < 4; ++i)
        edits.at(i)->setText(QString::number(values[i]));
}

// Takes over all four fields, whichever of them was edited. Setting their text from code emits no
// editingFinished, so showing a preset does not overwrite the custom margins.
void GlobalSettingsDialog::storeCustomMargins()
{
    PrintMargin &custom = settings->printMargins[3];
    const std::pair<QLineEdit *, quint32 *> sides[] = {{ui->printMarginsLeftLineEdit, &custom.left},
                                                       {ui->printMarginsTopLineEdit, &custom.top},
                                                       {ui->printMarginsRightLineEdit, &custom.right},
                                                       {ui->printMarginsBottomLineEdit, &custom.bottom}};
    // A field left empty keeps its margin.
    for (const auto &[edit, value] : sides) {
        if (edit->hasAcceptableInput())
            *value = quint32(edit->text().toInt(nullptr, 10));
    }
}

void GlobalSettingsDialog::on_printMarginsTopLineEdit_editingFinished()
{
    storeCustomMargins();
}

void GlobalSettingsDialog::on_printMarginsRightLineEdit_editingFinished()
{
    storeCustomMargins();
}

void GlobalSettingsDialog::on_printMarginsBottomLineEdit_editingFinished()
{
    storeCustomMargins();
}

void GlobalSettingsDialog::on_printMarginsLeftLineEdit_editingFinished()
{
    storeCustomMargins();
}

// Stores the box indexes as they are, so Center becomes 2.
void GlobalSettingsDialog::applyPrintPage()
{
    settings->printLineNumbers = ui->printLineNumberCheckBox->isChecked();
    settings->printHeader = ui->printHeaderComboBox->currentIndex();
    settings->printFooter = ui->printFooterComboBox->currentIndex();
    settings->printMarginChoice = ui->printMarginsComboBox->currentIndex();
}
