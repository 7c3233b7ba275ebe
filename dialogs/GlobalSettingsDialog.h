#pragma once

#include "app/settings/IdeSettings.h"
#include "dialogs/DeviceTypeTable.h"

#include <QDialog>
#include <QModelIndex>

class QAbstractButton;
class QListWidgetItem;
class QPlainTextEdit;
class QStandardItemModel;
namespace Ui {
class GlobalSettingsDialog;
}

// The options dialog: a tree of categories beside the page of the chosen one. It edits the
// settings record it is given (the main window's working copy) and writes every page back into
// it on OK and Apply, then says so; the main window takes the record over. Nothing else is
// changed by the dialog: no file, no editor, no theme, no serial port.
class GlobalSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    GlobalSettingsDialog(QWidget *parent, IdeSettings *settings);
    ~GlobalSettingsDialog() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The category names, translated once per process.
    static void translateCategoryNames();

signals:
    void signalStartOrvanStatus();
    void signalApplyGlobalSettings();
    // A line for the information log, which reads markup: the folder in it is escaped.
    void signalDirectoryError(const QString &message);
    void signalExportSettings();
    void signalImportSettings();

public slots:
    void slotSetCompilerOptionsAutoValues(uint programFlashSize, uint dataFlashSize, uint ramSize, QChar orvanArtChar);
    void slotSetCompilerOptionsAutoError(const QString &error);
    void slotSetComPort(const QString &comPort);

private slots:
    void on_exportSettingsButton_clicked();
    void on_importSettingsButton_clicked();
    void on_treeView_clicked(const QModelIndex &index);
    void on_mainButtonsButtonBox_accepted();
    void on_mainButtonsButtonBox_clicked(QAbstractButton *button);
    void on_mainButtonsButtonBox_rejected();
    void on_keywordListWidget_itemClicked(QListWidgetItem *item);
    void on_colorPushButton_clicked();
    void on_bgColorPushButton_clicked();
    void on_markerColorPushButton_clicked();
    void slotAppearanceChanged(int index);
    void on_styleComboBox_currentIndexChanged(int index);
    void on_fontSizeSpinBox_editingFinished();
    void on_fontNameComboBox_activated(const QString &family);
    void on_AutoOrvanTypePushButton_clicked();
    void on_OrvanTypeComboBox_activated(const QString &name);
    void slotShowContextMenu();
    void on_fastSpeedRadio_clicked();
    void on_ultrafastSpeedRadio_clicked();
    void on_printMarginsComboBox_currentIndexChanged(int index);
    void on_printMarginsTopLineEdit_editingFinished();
    void on_printMarginsRightLineEdit_editingFinished();
    void on_printMarginsBottomLineEdit_editingFinished();
    void on_printMarginsLeftLineEdit_editingFinished();

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildCategoryTree();
    void applySettings();

    // Communication, Compiler and Max. Errors / Warnings pages.
    void setupCommunicationPage();
    void setupCompilerPage();
    void setupLimitsPage();
    void readDeviceTypes();
    void showDeviceType(const DeviceType &type);
    void applyCompilerPage();
    void applyLimitsPage();
    void applyCommunicationPage();
    QString tooltipStyleSheet() const;
    void applySpeedTooltipStyle();
    // The warning of a fast download speed, shown at once when the speed is chosen.
    void showOwnTooltip(QWidget *button);

    // Appearance, Language, Editor, Fonts, Colors and Auto-Indent pages.
    void setupAppearancePage();
    void setupLanguagePage();
    void setupEditorPages();
    void setupColorsPage();
    void updateSamples();
    void storeCurrentColours();
    void showCurrentColourSet();
    void applyEditorPages();
    void applyFontsPage();
    void applyColoursAndAppearance();
    QColor askColour(const QString &start);
    // Asks for the foreground or background colour of the current row's style.
    void chooseStyleColour(QString SyntaxStyleEntry::*colour);

    // Include & FLASH directories, Drivers & system directories, Print and Debug pages.
    void setupPathEditors();
    void setupPrintPage();
    QStringList readPathList(QPlainTextEdit *editor, const QString &format);
    void storeCustomMargins();
    void applyPathLists();
    void applyPrintPage();

    Ui::GlobalSettingsDialog *ui;
    IdeSettings *settings;
    SyntaxStyleList currentStyles;
    SyntaxStyleList lightStyles;
    SyntaxStyleList darkStyles;
    QString currentWordMarkerColor;
    QString lightWordMarkerColor;
    QString darkWordMarkerColor;
    QString shownTheme;
    QPalette *samplePalette = nullptr;
    QList<DeviceType> deviceTypes;
    DeviceType currentDeviceType;
    QStandardItemModel *categoryModel = nullptr;
    // The family the font box showed when the dialog opened: the settings may name a font that
    // this system replaces by another, and that name is kept unless the user chooses a font.
    QString shownFontFamily;
};
