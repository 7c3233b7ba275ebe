/*
 * Keeps two tabs, find and replace, working as one set of search settings. The widgets of the
 * current tab hold the live values, and a tab change copies them to the other tab. A button click
 * records the text in the history, has the settings applied and emits the signal for the action,
 * so the work itself happens in whoever is connected. That side reports back through the status
 * line and the state of the find-all button.
 */
#include "editor/SearchWindow.h"

#include "app/theme/Theme.h"
#include "ui_SearchWindow.h"

#include <QLineEdit>
#include <QStatusBar>

namespace {

// Limits what leaves a box, for the settings or for the other tab; the box itself may grow longer.
const int kHistoryCarried = 10;

QStringList firstEntries(const QComboBox *box)
{
    QStringList entries;
    for (int i = 0; i < box->count() && i < kHistoryCarried; ++i)
        entries << box->itemText(i);
    return entries;
}

// Moves the text to the top without leaving a duplicate: "b" typed over a, b, c gives b, a, c. The
// text is read first because removing the current entry changes the edit field.
void addToHistory(QComboBox *box)
{
    const QString text = box->currentText();
    const int existing = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (existing >= 0)
        box->removeItem(existing);
    box->insertItem(0, text);
    box->setCurrentIndex(0);
}

// Makes an entry current once the typed text equals it, case included, so that the index of the
// box agrees with its text. An entry that is already current is left alone.
void selectMatchingEntry(QComboBox *box, const QString &text)
{
    const int match = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (match >= 0 && match != box->currentIndex()) {
        // Selecting an entry rewrites the edit text; the cursor stays where the user typed.
        const int cursor = box->lineEdit()->cursorPosition();
        box->setCurrentIndex(match);
        box->lineEdit()->setCursorPosition(cursor);
    }
}

} // namespace

// The controls that both tabs have, so that code can treat the tabs alike. The pointers are
// borrowed from the form and own nothing.
struct SearchWindow::TabWidgets
{
    QComboBox *findBox;
    QComboBox *scopeBox;
    QCheckBox *wholeWords;
    QCheckBox *caseSensitive;
    QCheckBox *wrapAround;
    QPushButton *findNext;
};

// Fills the shared options into the find tab, which is current at the start; except for the scope,
// the replace tab receives them at the first tab change. Each edit text is set after its entries,
// because adding entries to an empty box selects the first and overwrites the text.
SearchWindow::SearchWindow(QWidget *parent, const SearchOptions &options)
    : QDialog(parent)
    , ui(new Ui::SearchWindow)
    , statusBar(new QStatusBar)
{
    ui->setupUi(this);
    ui->findTabCaseSensitiveBox->setChecked(options.caseSensitive);
    ui->findTabWholeWordBox->setChecked(options.wholeWords);
    ui->findTabWrapAroundBox->setChecked(options.wrapAround);
    ui->findTabFindLine->setCompleter(nullptr);
    ui->findTabFindLine->clear();
    ui->findTabFindLine->addItems(options.findWords);
    ui->findTabFindLine->setEditText(options.findText);
    // A scope outside the list leaves the form's own choice in both boxes.
    if (options.scope >= 0 && options.scope < ui->findTabScopeBox->count()) {
        ui->findTabScopeBox->setCurrentIndex(options.scope);
        ui->replaceTabScopeBox->setCurrentIndex(options.scope);
    }
    ui->replaceTabInSelectionBox->setChecked(options.inSelection);
    ui->replaceTabReplaceLine->addItems(options.replaceWords);
    ui->replaceTabReplaceLine->setEditText(options.replaceText);
    ui->tabBox->addWidget(statusBar);
    // Kept before a running search changes the label to "Cancel".
    findAllButtonText = ui->findTabFindAllButton->text();
}

SearchWindow::~SearchWindow()
{
    delete ui;
    // Deleting the bar also takes it out of its parent, so the QWidget destructor does not delete
    // it a second time.
    delete statusBar;
}

// Index 1 is the replace tab; any other value gives the find tab.
SearchWindow::TabWidgets SearchWindow::tabWidgets(int tab) const
{
    if (tab == 1)
        return {ui->replaceTabFindLine, ui->replaceTabScopeBox, ui->replaceTabWholeWordBox,
                ui->replaceTabCaseSensitiveBox, ui->replaceTabWrapAroundBox, ui->replaceTabFindNextButton};
    return {ui->findTabFindLine, ui->findTabScopeBox, ui->findTabWholeWordBox,
            ui->findTabCaseSensitiveBox, ui->findTabWrapAroundBox, ui->findTabFindNextButton};
}

QComboBox *SearchWindow::activeFindBox() const
{
    return ui->findTabWidget->currentIndex() == 1 ? ui->replaceTabFindLine : ui->findTabFindLine;
}

// Any kind other than ErrorMessage and LinkMessage gets the normal text colour.
void SearchWindow::showStatusMessage(const QString &text, int kind)
{
    const QColor color = kind == ErrorMessage  ? Theme::errorColor()
                         : kind == LinkMessage ? Theme::linkColor()
                                               : Theme::textColor();
    statusBar->setStyleSheet(QStringLiteral("color: %1").arg(color.name()));
    statusBar->showMessage(text);
}

QString SearchWindow::statusMessage() const
{
    return statusBar->currentMessage();
}

// An empty text keeps what the box holds. Selecting everything lets the next key typed replace it.
void SearchWindow::setSearchText(const QString &text)
{
    QComboBox *box = activeFindBox();
    if (!text.isEmpty())
        box->setEditText(text);
    box->lineEdit()->selectAll();
}

void SearchWindow::activateFind()
{
    activateWindow();
    activeFindBox()->setFocus();
}

// The text of the last find or find-all, not what the box holds now; counting and replacing leave
// it unchanged.
QString SearchWindow::searchText() const
{
    return lastSearchText;
}

void SearchWindow::showTab(int tab)
{
    activateWindow();
    ui->findTabWidget->setCurrentIndex(tab);
    // Needed when the widget already shows this tab but currentTab differs, as no change signal
    // comes then. After an ordinary change the slot has already run and this call returns at once.
    on_findTabWidget_currentChanged(tab);
}

void SearchWindow::showFindTab()
{
    showTab(0);
}

void SearchWindow::showReplaceTab()
{
    showTab(1);
}

void SearchWindow::setFindAllRunning(bool running, int fileCount)
{
    // Set before the first progress message, which is dropped while no search is marked as
    // running.
    findAllRunning = running;
    findAllFileCount = fileCount;
    if (running) {
        ui->findTabFindAllButton->setText(tr("Cancel"));
        showFindAllProgress(0);
    } else {
        ui->findTabFindAllButton->setText(findAllButtonText);
    }
}

void SearchWindow::showFindAllProgress(int percent)
{
    // Progress that arrives after the end must not overwrite the message then shown.
    if (!findAllRunning)
        return;
    if (findAllFileCount < 2)
        showStatusMessage(tr("Find all: searching ... %1 %").arg(percent), LinkMessage);
    else
        showStatusMessage(tr("Find all: searching in %1 file(s) ... %2 %").arg(findAllFileCount).arg(percent),
                          LinkMessage);
}

// Shared options come from the current tab, while the replace texts and the selection option come
// from the replace tab even when it is hidden.
SearchOptions SearchWindow::searchSettings() const
{
    const TabWidgets tab = tabWidgets(currentTab);
    SearchOptions options;
    options.wholeWords = tab.wholeWords->isChecked();
    options.caseSensitive = tab.caseSensitive->isChecked();
    options.wrapAround = tab.wrapAround->isChecked();
    options.findWords = firstEntries(tab.findBox);
    options.findText = tab.findBox->currentText();
    options.scope = tab.scopeBox->currentIndex();
    options.inSelection = ui->replaceTabInSelectionBox->isChecked();
    options.replaceWords = firstEntries(ui->replaceTabReplaceLine);
    options.replaceText = ui->replaceTabReplaceLine->currentText();
    return options;
}

void SearchWindow::addFindTextToHistory()
{
    addToHistory(activeFindBox());
}

void SearchWindow::addReplaceTextToHistory()
{
    addToHistory(ui->replaceTabReplaceLine);
}

void SearchWindow::on_findTabFindLine_editTextChanged(const QString &text)
{
    selectMatchingEntry(ui->findTabFindLine, text);
}

void SearchWindow::on_replaceTabFindLine_editTextChanged(const QString &text)
{
    selectMatchingEntry(ui->replaceTabFindLine, text);
}

void SearchWindow::on_replaceTabReplaceLine_editTextChanged(const QString &text)
{
    selectMatchingEntry(ui->replaceTabReplaceLine, text);
}

void SearchWindow::startFind(bool forward)
{
    // Comes before the settings signal, so that a receiver calling searchSettings() finds the new
    // text at the top of the history.
    addFindTextToHistory();
    emit signalApplySearchSettings(false);
    lastSearchText = activeFindBox()->currentText();
    emit signalStartSearch(forward, lastSearchText);
}

void SearchWindow::on_findTabFindNextButton_clicked()
{
    startFind(true);
}

void SearchWindow::on_replaceTabFindNextButton_clicked()
{
    startFind(true);
}

void SearchWindow::on_findTabFindPreviousButton_clicked()
{
    startFind(false);
}

void SearchWindow::on_findTabCountButton_clicked()
{
    emit signalApplySearchSettings(false);
    emit signalStartSearchCount(ui->findTabFindLine->currentText());
    addToHistory(ui->findTabFindLine);
}

void SearchWindow::on_findTabFindAllButton_clicked()
{
    // While a search runs the same button cancels it. The label and the flag stay until
    // setFindAllRunning(false, ...) is called.
    if (findAllRunning) {
        emit signalCancelSearchAll();
        return;
    }
    addToHistory(ui->findTabFindLine);
    emit signalApplySearchSettings(false);
    lastSearchText = ui->findTabFindLine->currentText();
    emit signalStartSearchAll(lastSearchText, ui->findTabScopeBox->currentIndex());
}

// Both buttons sit on the replace tab, so the active find box is that tab's box. The direction is
// always forward.
void SearchWindow::startReplace(bool replaceAll)
{
    addFindTextToHistory();
    addReplaceTextToHistory();
    emit signalApplySearchSettings(false);
    emit signalStartReplace(true, ui->replaceTabFindLine->currentText(), ui->replaceTabReplaceLine->currentText(),
                            replaceAll, ui->replaceTabInSelectionBox->isChecked());
}

void SearchWindow::on_replaceTabReplaceButton_clicked()
{
    startReplace(false);
}

void SearchWindow::on_replaceTabReplaceAllButton_clicked()
{
    startReplace(true);
}

void SearchWindow::on_findTabWidget_currentChanged(int index)
{
    // Also stops the second call that showTab() makes.
    if (index == currentTab)
        return;
    const TabWidgets from = tabWidgets(currentTab);
    const TabWidgets to = tabWidgets(index);
    to.wholeWords->setChecked(from.wholeWords->isChecked());
    to.caseSensitive->setChecked(from.caseSensitive->isChecked());
    to.wrapAround->setChecked(from.wrapAround->isChecked());
    // Copied by index, so both scope boxes must list the same scopes in the same order.
    to.scopeBox->setCurrentIndex(from.scopeBox->currentIndex());
    const QString text = from.findBox->currentText();
    to.findBox->clear();
    to.findBox->addItems(firstEntries(from.findBox));
    // Set after the entries are added, which would otherwise put the first history entry in place
    // of the typed text.
    to.findBox->setEditText(text);
    to.findBox->lineEdit()->selectAll();
    from.findNext->setDefault(false);
    // Return now starts the find button of the visible tab.
    to.findNext->setDefault(true);
    // Only now, since the old value was needed to find the tab to copy from.
    currentTab = index;
    setWindowTitle(ui->findTabWidget->tabText(index));
}

void SearchWindow::closeEvent(QCloseEvent *event)
{
    // The flag tells the receiver that the window is closing; it is sent while all widgets can
    // still be read.
    emit signalApplySearchSettings(true);
    QDialog::closeEvent(event);
}
