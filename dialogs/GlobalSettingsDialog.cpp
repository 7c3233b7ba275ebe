/*
 * Ties the pages to one shared IdeSettings record: the constructor fills the widgets from it, and
 * applySettings writes them back and then emits signalApplyGlobalSettings. OK and Apply both take
 * that path, while Cancel closes without it. The translated category text is the key that joins
 * tree entry, page and remembered page name. That name goes into the record as soon as a category
 * is shown, without waiting for Apply.
 */
#include "dialogs/GlobalSettingsDialog.h"

#include "platform/ExactCaseFileInfo.h"
#include "ui_GlobalSettingsDialog.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolTip>

// The frame of the options dialog: the category tree and its pages, the construction order of
// the pages, OK, Apply and Cancel with the write-back of every page, the Import / Export page
// and the hover tooltips. The pages themselves live in GlobalSettingsDialogModule.cpp,
// GlobalSettingsDialogEditor.cpp and GlobalSettingsDialogPaths.cpp.

namespace {

// The order is shared: categorySources and pageOfCategory are indexed by these values, so a new
// category needs its entry at the same position in both. CategoryCount stays last because it sizes
// the arrays.
enum Category {
    Compiler,
    Communication,
    Language,
    Editor,
    Fonts,
    Colors,
    AutoIndent,
    Print,
    Limits,
    Debug,
    IncludeAndFlash,
    DriversAndSystem,
    ImportExport,
    Appearance,
    General,
    CategoryCount
};

// QT_TRANSLATE_NOOP marks the texts for the translation tools and leaves them in English;
// translateCategoryNames looks them up under the same context.
const char *const categorySources[CategoryCount] = {
    QT_TRANSLATE_NOOP("GlobalSettingsDialog", "Compiler"),
    QT_TRANSLATE_NOOP("GlobalSettingsDialog", "Communication"),
    QT_TRANSLATE_NOOP("GlobalSettingsDialog", "Language"),
    QT_TRANSLATE_NOOP("GlobalSettingsDialog", "Editor"),
    QT_TRANSLATE_NOOP("GlobalSettingsDialog", "Fonts"),
    QT_TRANSLATE_NOOP("GlobalSettingsDialog", "Colors"),
    QT_TRANSLATE_NOOP("GlobalSettingsDialog", "Auto-Indent"),
    QT_TRANSLATE_NOOP("GlobalSettingsDialog", "Print"),
    QT_TRANSLATE_NOOP("GlobalSettingsDialog", "Max. Errors / Warnings"),
    QT_TRANSLATE_NOOP("GlobalSettingsDialog", "Debug"),
    QT_TRANSLATE_NOOP("GlobalSettingsDialog", "Include & FLASH directories"),
    QT_TRANSLATE_NOOP("GlobalSettingsDialog", "Drivers & system directories"),
    QT_TRANSLATE_NOOP("GlobalSettingsDialog", "Import / Export"),
    QT_TRANSLATE_NOOP("GlobalSettingsDialog", "Appearance"),
    QT_TRANSLATE_NOOP("GlobalSettingsDialog", "General"),
};

// The page of the stacked widget that each category shows.
const int pageOfCategory[CategoryCount] = {8, 0, 4, 5, 1, 6, 7, 13, 9, 12, 10, 11, 2, 3, 3};

// Translated once per process, at the first opening: the tree and the page switching compare
// against these, so both always speak one language.
QString categoryNames[CategoryCount];

} // namespace

// The tree of an open dialog holds copies of the names, so a change of language here while one is
// open would leave on_treeView_clicked without a match.
void GlobalSettingsDialog::translateCategoryNames()
{
    for (int i = 0; i < CategoryCount; ++i)
        categoryNames[i] = QCoreApplication::translate("GlobalSettingsDialog", categorySources[i]);
}

GlobalSettingsDialog::GlobalSettingsDialog(QWidget *parent, IdeSettings *settings)
    : QDialog(parent)
    , ui(new Ui::GlobalSettingsDialog)
    , settings(settings)
{
    if (categoryNames[0].isEmpty())
        translateCategoryNames();
    ui->setupUi(this);
    buildCategoryTree();
    // updateSamples writes into this palette, and setupEditorPages already reaches it through the
    // Colors page, so it must exist first.
    samplePalette = new QPalette;
    setupAppearancePage();
    // Connected after the box is filled: slotAppearanceChanged would otherwise store colour sets
    // that setupEditorPages has not loaded yet.
    connect(ui->appearanceComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &GlobalSettingsDialog::slotAppearanceChanged);
    setupLanguagePage();
    setupCommunicationPage();
    setupEditorPages();
    setupPrintPage();
    setupCompilerPage();
    setupLimitsPage();
    ui->StopOnRuntimeErrorCheckBox->setChecked(settings->stopOnRuntimeError);
    ui->RefreshWatchesCheckBox->setChecked(settings->refreshWatch);
    setupPathEditors();
    // buildCategoryTree chose the current category before connecting its signal, so the first page
    // is shown by hand, once the pages are filled.
    const QModelIndex current = ui->treeView->currentIndex();
    if (current.isValid())
        on_treeView_clicked(current);
}

GlobalSettingsDialog::~GlobalSettingsDialog()
{
    delete samplePalette;
    delete ui;
}

void GlobalSettingsDialog::buildCategoryTree()
{
    categoryModel = new QStandardItemModel(this);
    QStandardItem *items[CategoryCount];
    for (int i = 0; i < CategoryCount; ++i) {
        items[i] = new QStandardItem(categoryNames[i]);
        items[i]->setEditable(false);
    }
    // Each category gets its place here, below a parent or in the top-level list, whose order is
    // the visible one. An item left out would belong to no model and would not be deleted.
    items[Appearance]->appendRow(items[General]);
    items[Appearance]->appendRow(items[Editor]);
    items[Editor]->appendRow(items[Fonts]);
    items[Editor]->appendRow(items[Colors]);
    items[Editor]->appendRow(items[AutoIndent]);
    items[Compiler]->appendRow(items[Limits]);
    items[Compiler]->appendRow(items[IncludeAndFlash]);
    items[Compiler]->appendRow(items[DriversAndSystem]);
    for (const Category top : {Communication, Language, Appearance, Print, Compiler, Debug, ImportExport})
        categoryModel->appendRow(items[top]);

    ui->treeView->setModel(categoryModel);
    ui->treeView->expandAll();
    ui->treeView->setHeaderHidden(true);
    // The tree is as wide as its longest name, in whatever language, with room for a scroll bar.
    ui->treeView->resizeColumnToContents(0);
    ui->treeView->setFixedWidth(ui->treeView->columnWidth(0) + 2 * ui->treeView->frameWidth()
                                + ui->treeView->verticalScrollBar()->sizeHint().width() + 8);

    const QModelIndex first = categoryModel->index(0, 0);
    QModelIndex remembered = first;
    // The remembered name is translated text. One saved in another language may match no entry,
    // and the first, Communication, is then taken.
    if (!settings->optionsPageName.isEmpty()) {
        const QModelIndexList hits =
            categoryModel->match(first, Qt::DisplayRole, settings->optionsPageName, 1, Qt::MatchRecursive | Qt::MatchExactly);
        if (!hits.isEmpty() && hits.constFirst().isValid())
            remembered = hits.constFirst();
    }
    ui->treeView->setCurrentIndex(remembered);
    // The page follows the current category however it became current: a click, the arrow keys,
    // Home and End, or typing its first letters.
    connect(ui->treeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    on_treeView_clicked(current);
            });
}

// Looks the text up in categoryNames and takes the page at the same position: "Editor" is entry 3,
// so page 5 is shown. Appearance and General both lead to page 3. The first match wins, so the
// names must differ in each translation.
void GlobalSettingsDialog::on_treeView_clicked(const QModelIndex &index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    for (int i = 0; i < CategoryCount; ++i) {
        if (text == categoryNames[i]) {
            ui->stackedWidget->setCurrentIndex(pageOfCategory[i]);
            break;
        }
    }
    settings->optionsPageName = text;
}

void GlobalSettingsDialog::applySettings()
{
    applyCompilerPage();
    applyLimitsPage();
    applyPathLists();
    settings->stopOnRuntimeError = ui->StopOnRuntimeErrorCheckBox->isChecked();
    settings->refreshWatch = ui->RefreshWatchesCheckBox->isChecked();
    applyEditorPages();
    applyFontsPage();
    applyColoursAndAppearance();
    settings->language = ui->languageComboBox->currentText();
    applyCommunicationPage();
    applyPrintPage();
    // Sent last, so that its receivers find the record complete.
    emit signalApplyGlobalSettings();
}

void GlobalSettingsDialog::on_mainButtonsButtonBox_accepted()
{
    applySettings();
    accept();
}

// The box emits clicked for OK and Cancel too; without the role check OK would write the settings
// twice.
void GlobalSettingsDialog::on_mainButtonsButtonBox_clicked(QAbstractButton *button)
{
    if (ui->mainButtonsButtonBox->buttonRole(button) == QDialogButtonBox::ApplyRole)
        applySettings();
}

void GlobalSettingsDialog::on_mainButtonsButtonBox_rejected()
{
    reject();
}

void GlobalSettingsDialog::on_exportSettingsButton_clicked()
{
    emit signalExportSettings();
}

void GlobalSettingsDialog::on_importSettingsButton_clicked()
{
    emit signalImportSettings();
}

// Shows a tooltip when the mouse enters a watched field. A path editor is recognised as the parent
// of the watched object, a limit field as the object itself. Returning true keeps the Enter event
// from the widget; events not handled here pass on with false.
bool GlobalSettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Enter)
        return false;
    QWidget *anchor = nullptr;
    QString text;
    const QObject *parent = watched->parent();
    if (parent == ui->includeFilesTextEdit || parent == ui->flashFilesTextEdit || parent == ui->deviceDriversTextEdit
        || parent == ui->systemFilesTextEdit) {
        // The tooltip is rich text, so the folder is escaped to keep characters such as "&" from
        // being read as markup.
        anchor = static_cast<QWidget *>(watched->parent());
        text = QStringLiteral("<div style=\"width:150px\"><b>@RootDir:</b> ")
               + tr("path of this OrvanIDE (\"%1\")")
                     .arg(nativeFilePath(ExactCaseFileInfo(QCoreApplication::applicationDirPath())).toHtmlEscaped())
               + QStringLiteral("</div>");
    } else if (watched == ui->MaxErrorsLineEdit) {
        anchor = ui->MaxErrorsLineEdit;
        text = tr("Compile will be stopped, when this number of errors is reached.");
    } else if (watched == ui->MaxWarningsLineEdit) {
        anchor = ui->MaxWarningsLineEdit;
        text = tr("Compile will be stopped, when this number of warnings is reached.");
    } else {
        return false;
    }
    // Beside the field's right edge, on the screen wherever the dialog and its frame stand.
    QToolTip::showText(anchor->mapToGlobal(QPoint(anchor->width() + 10, 10)), text, anchor);
    return true;
}
