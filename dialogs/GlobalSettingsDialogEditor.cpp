/*
 * Loads and stores the pages for appearance and text editing. Colours pass through copies:
 * lightStyles and darkStyles hold the two sets, currentStyles is the one being edited, and
 * shownTheme tells which of them it belongs to. storeCurrentColours puts the edits back, and has
 * to run before shownTheme changes and before the sets go into the settings. The list row is the
 * index into currentStyles, so both sets need the same entries in the same order.
 */
#include "dialogs/GlobalSettingsDialog.h"

#include "app/theme/Theme.h"
#include "ui_GlobalSettingsDialog.h"

#include <QColorDialog>
#include <QIntValidator>
#include <QSignalBlocker>

// The Appearance, Language, Editor, Fonts, Colors and Auto-Indent pages. The Colors page edits
// a light and a dark set of syntax colours and shows the set of the appearance chosen on the
// Appearance page; switching the appearance keeps the edits of the set it leaves.

namespace {

bool isDarkName(const QString &name)
{
    return name.compare(QLatin1String("Dark"), Qt::CaseInsensitive) == 0;
}

} // namespace

// The shown texts are translated, so a fixed name is kept as item data for lookup and storing. A
// theme that matches no item selects Light.
void GlobalSettingsDialog::setupAppearancePage()
{
    ui->appearanceComboBox->addItem(tr("Light"), QStringLiteral("Light"));
    ui->appearanceComboBox->addItem(tr("Dark"), QStringLiteral("Dark"));
    ui->appearanceComboBox->addItem(tr("System"), QStringLiteral("System"));
    const int index = ui->appearanceComboBox->findData(Theme::normalizedName(settings->theme));
    ui->appearanceComboBox->setCurrentIndex(index >= 0 ? index : 0);
}

// These names are the stored values themselves, which is why they are not translated;
// applySettings writes the chosen text into the record. An unknown language selects English.
void GlobalSettingsDialog::setupLanguagePage()
{
    ui->languageComboBox->addItem(QStringLiteral("English"));
    ui->languageComboBox->addItem(QStringLiteral("Deutsch"));
    const int index = ui->languageComboBox->findText(settings->language, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ui->languageComboBox->setCurrentIndex(index >= 0 ? index : 0);
}

void GlobalSettingsDialog::setupEditorPages()
{
    // The editor takes tab widths of 1 to 32; the next start would replace any other.
    ui->tabSizeLineEdit->setMaxLength(2);
    // A validator lets unfinished input such as an empty text or 0 stand, so applyEditorPages
    // checks again before it stores the number.
    ui->tabSizeLineEdit->setValidator(new QIntValidator(1, 32, this));
    ui->tabSizeLineEdit->setText(QString::number(settings->tabSize));
    if (settings->insertTab)
        ui->insertTabRadioButton->setChecked(true);
    else
        ui->insertSpacesRadioButton->setChecked(true);
    ui->syntaxHighlightingCheckBox->setChecked(settings->syntaxHighlighting);
    ui->showLineNumbersCheckBox->setChecked(settings->showLineNumbers);
    ui->showLineBreakCharactersCheckBox->setChecked(settings->showLineBreakCharacters);
    ui->autoIndentCheckBox->setChecked(settings->autoIndent);
    ui->trailingSpacesCheckBox->setChecked(settings->autoRemoveTrailingSpaces);

    ui->numberOfWhitespaceSpinBox->setValue(settings->indentWidth);
    ui->indentLineCheckBox->setChecked(settings->indentLineComments);
    ui->indentBlockCheckBox->setChecked(settings->indentBlockComments);
    ui->indentpreprocessorCheckBox->setChecked(settings->indentPreprocessor);

    ui->fontNameComboBox->setCurrentFont(settings->editorFont);
    // Read back after the box is set, since it may show another family than the settings name;
    // applyFontsPage compares with this.
    shownFontFamily = ui->fontNameComboBox->currentFont().family();
    ui->fontSizeSpinBox->setValue(settings->editorFont.pointSize());

    // Comes after the font family and size are set, because the sample text is drawn with both.
    setupColorsPage();

    ui->DefaultLoadEncodingComboBox->addItem(QStringLiteral("ISO 8859-1 (Latin1)"));
    ui->DefaultLoadEncodingComboBox->addItem(QStringLiteral("UTF-8"));
    const int encoding =
        ui->DefaultLoadEncodingComboBox->findText(settings->encoding, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ui->DefaultLoadEncodingComboBox->setCurrentIndex(encoding >= 0 ? encoding : 0);
}

void GlobalSettingsDialog::setupColorsPage()
{
    lightStyles = settings->syntaxStyles;
    darkStyles = settings->syntaxStylesDark;
    lightWordMarkerColor = settings->wordMarkerColor;
    darkWordMarkerColor = settings->wordMarkerColorDark;
    // Id 1 selects the dark set here, while later code goes by shownTheme, so nameOf(1) has to be
    // "Dark" in some letter case for the edits to return to the right set.
    const int themeId = Theme::themeFromName(settings->theme);
    shownTheme = Theme::nameOf(themeId);
    currentStyles = themeId == 1 ? darkStyles : lightStyles;
    currentWordMarkerColor = themeId == 1 ? darkWordMarkerColor : lightWordMarkerColor;
    for (const SyntaxStyleEntry &entry : qAsConst(currentStyles))
        ui->keywordListWidget->addItem(entry.name);
    {
        // Filling the box and showing the first style must not give the first style a new one.
        const QSignalBlocker blocker(ui->styleComboBox);
        ui->styleComboBox->addItems({tr("Normal"), tr("Bold"), tr("Italic")});
        ui->keywordListWidget->setCurrentRow(0);
    }
    showCurrentColourSet();
    // The buttons act on the current row, however it became current.
    connect(ui->keywordListWidget, &QListWidget::currentRowChanged, this, &GlobalSettingsDialog::showCurrentColourSet);
}

// The style box shows the current row's font style, and the samples its colours.
void GlobalSettingsDialog::showCurrentColourSet()
{
    const int row = ui->keywordListWidget->currentRow();
    if (row >= 0 && row < currentStyles.size()) {
        const QSignalBlocker blocker(ui->styleComboBox);
        // The box lists Normal, Bold and Italic in the order of fontStyle 0, 1 and 2.
        ui->styleComboBox->setCurrentIndex(currentStyles.at(row).fontStyle);
    }
    updateSamples();
}

void GlobalSettingsDialog::updateSamples()
{
    ui->sampleLineEdit->setCursorPosition(0);
    ui->sampleLineEdit->setStyleSheet(QStringLiteral("QLineEdit { border: none; }"));
    ui->sampleLineEdit->setReadOnly(true);
    // Without a valid row the text sample keeps its last look; the marker sample below is updated
    // all the same, since its colour belongs to the whole set.
    const int row = ui->keywordListWidget->currentRow();
    if (row >= 0 && row < currentStyles.size()) {
        const SyntaxStyleEntry &entry = currentStyles.at(row);
        QFont font = ui->fontNameComboBox->currentFont();
        font.setPointSize(ui->fontSizeSpinBox->value());
        // 75 and 50 are the bold and normal weights of Qt 5. A fontStyle of 2 gives weight 50 and
        // italic; bold italic cannot be expressed.
        font.setWeight(entry.fontStyle == 1 ? 75 : 50);
        font.setItalic(entry.fontStyle == 2);
        ui->sampleLineEdit->setFont(font);
        samplePalette->setBrush(QPalette::All, QPalette::Text, QBrush(QColor(entry.foreground), Qt::SolidPattern));
        samplePalette->setBrush(QPalette::All, QPalette::Base, QBrush(QColor(entry.background), Qt::SolidPattern));
        ui->sampleLineEdit->setPalette(*samplePalette);
    }
    ui->sampleMarkingLineEdit->setReadOnly(true);
    ui->sampleMarkingLineEdit->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; }").arg(currentWordMarkerColor));
}

// Returns an invalid colour when the user cancels; both callers then keep the old one.
QColor GlobalSettingsDialog::askColour(const QString &start)
{
    return QColorDialog::getColor(QColor(start), this, QString());
}

// The member pointer selects which colour of the entry is read and written, so one routine serves
// both buttons. The result is stored as "#rrggbb" text: pure red becomes "#ff0000".
void GlobalSettingsDialog::chooseStyleColour(QString SyntaxStyleEntry::*colour)
{
    const int row = ui->keywordListWidget->currentRow();
    if (row < 0 || row >= currentStyles.size())
        return;
    const QColor chosen = askColour(currentStyles.at(row).*colour);
    if (!chosen.isValid())
        return;
    currentStyles[row].*colour = chosen.name();
    updateSamples();
}

void GlobalSettingsDialog::on_colorPushButton_clicked()
{
    chooseStyleColour(&SyntaxStyleEntry::foreground);
}

void GlobalSettingsDialog::on_bgColorPushButton_clicked()
{
    chooseStyleColour(&SyntaxStyleEntry::background);
}

void GlobalSettingsDialog::on_markerColorPushButton_clicked()
{
    const QColor colour = askColour(currentWordMarkerColor);
    if (!colour.isValid())
        return;
    currentWordMarkerColor = colour.name();
    ui->sampleMarkingLineEdit->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; }").arg(currentWordMarkerColor));
}

// Code that sets the box blocks its signals, so this runs for the user's choice and stores it in
// the current row.
void GlobalSettingsDialog::on_styleComboBox_currentIndexChanged(int index)
{
    const int row = ui->keywordListWidget->currentRow();
    if (row >= 0 && row < currentStyles.size())
        currentStyles[row].fontStyle = index;
    updateSamples();
}

// A click on the row that is already current sends no currentRowChanged; this refreshes the
// display in that case too.
void GlobalSettingsDialog::on_keywordListWidget_itemClicked(QListWidgetItem *item)
{
    Q_UNUSED(item)
    showCurrentColourSet();
}

void GlobalSettingsDialog::on_fontSizeSpinBox_editingFinished()
{
    updateSamples();
}

void GlobalSettingsDialog::on_fontNameComboBox_activated(const QString &family)
{
    Q_UNUSED(family)
    updateSamples();
}

// shownTheme must still name the set on display; with the new name already in it, the edits would
// overwrite the other set.
void GlobalSettingsDialog::storeCurrentColours()
{
    if (!isDarkName(shownTheme)) {
        lightStyles = currentStyles;
        lightWordMarkerColor = currentWordMarkerColor;
    } else {
        darkStyles = currentStyles;
        darkWordMarkerColor = currentWordMarkerColor;
    }
}

void GlobalSettingsDialog::slotAppearanceChanged(int index)
{
    const QString name =
        Theme::nameOf(Theme::themeFromName(ui->appearanceComboBox->itemData(index, Qt::UserRole).toString()));
    // An entry that leads to the name already shown leaves currentStyles, and the edits in it,
    // untouched.
    if (name == shownTheme)
        return;
    // From Light to Dark, the edits first go to lightStyles, then shownTheme changes, then
    // darkStyles is loaded. Loading first would lose the edits.
    storeCurrentColours();
    shownTheme = name;
    currentStyles = isDarkName(shownTheme) ? darkStyles : lightStyles;
    currentWordMarkerColor = isDarkName(shownTheme) ? darkWordMarkerColor : lightWordMarkerColor;
    showCurrentColourSet();
}

void GlobalSettingsDialog::applyEditorPages()
{
    settings->encoding = ui->DefaultLoadEncodingComboBox->currentText();
    // An emptied or out-of-range tab size keeps the one the editors have.
    if (ui->tabSizeLineEdit->hasAcceptableInput())
        settings->tabSize = ui->tabSizeLineEdit->text().toInt(nullptr, 10);
    settings->insertTab = ui->insertTabRadioButton->isChecked();
    settings->syntaxHighlighting = ui->syntaxHighlightingCheckBox->isChecked();
    settings->showLineNumbers = ui->showLineNumbersCheckBox->isChecked();
    settings->showLineBreakCharacters = ui->showLineBreakCharactersCheckBox->isChecked();
    settings->autoIndent = ui->autoIndentCheckBox->isChecked();
    settings->autoRemoveTrailingSpaces = ui->trailingSpacesCheckBox->isChecked();
    settings->indentWidth = ui->numberOfWhitespaceSpinBox->value();
    settings->indentLineComments = ui->indentLineCheckBox->isChecked();
    settings->indentBlockComments = ui->indentBlockCheckBox->isChecked();
    settings->indentPreprocessor = ui->indentpreprocessorCheckBox->isChecked();
}

void GlobalSettingsDialog::applyFontsPage()
{
    QFont font = ui->fontNameComboBox->currentFont();
    // With a saved family "A" that the box displays as "B", an untouched box stores "A" again.
    if (font.family() == shownFontFamily)
        font.setFamily(settings->editorFont.family());
    font.setPointSize(ui->fontSizeSpinBox->value());
    settings->editorFont = font;
}

void GlobalSettingsDialog::applyColoursAndAppearance()
{
    // Without this, changes made since the last switch of appearance would be missing from the
    // sets stored below.
    storeCurrentColours();
    // Takes the item data, so a choice of System is stored as "System" and not as the name in
    // shownTheme.
    settings->theme = ui->appearanceComboBox->currentData(Qt::UserRole).toString();
    settings->syntaxStyles = lightStyles;
    settings->syntaxStylesDark = darkStyles;
    settings->wordMarkerColor = lightWordMarkerColor;
    settings->wordMarkerColorDark = darkWordMarkerColor;
}
