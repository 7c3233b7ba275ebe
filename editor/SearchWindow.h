/*
 * Declares a dialog that its owner drives in both directions: signals carry the user's wishes out,
 * and public methods bring texts, progress and messages in. Two tabs share one state, and
 * currentTab says which of them holds it.
 */
#pragma once

#include "editor/SearchOptions.h"

#include <QDialog>

class QComboBox;
class QStatusBar;

namespace Ui {
class SearchWindow;
}

// The non-modal find and replace window. It searches nothing itself: it keeps the texts, their
// histories and the options, and tells the main window by its signals what the user asked for.
class SearchWindow : public QDialog
{
    Q_OBJECT
public:
    // showStatusMessage() takes these as a plain int.
    enum MessageKind {
        NormalMessage = 2,
        ErrorMessage = 7,
        LinkMessage = 9
    };

    SearchWindow(QWidget *parent, const SearchOptions &options);
    ~SearchWindow() override;

    void showStatusMessage(const QString &text, int kind);
    QString statusMessage() const;
    void setSearchText(const QString &text);
    void activateFind();
    QString searchText() const;
    void showFindTab();
    void showReplaceTab();
    // With fewer than two files the progress message leaves the number out.
    void setFindAllRunning(bool running, int fileCount);
    void showFindAllProgress(int percent);
    SearchOptions searchSettings() const;

signals:
    // quit is true only when the window closes.
    void signalApplySearchSettings(bool quit);
    void signalStartSearch(bool forward, QString expression);
    void signalStartSearchCount(QString expression);
    // scope is the index chosen in the scope box.
    void signalStartSearchAll(QString expression, int scope);
    void signalCancelSearchAll();
    void signalStartReplace(bool forward, QString expression, QString replaceWith, bool replaceAll,
                            bool inSelection);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    // The form's setupUi() connects these slots by their names, so renaming a slot or its widget
    // silently cuts the connection.
    void on_findTabFindLine_editTextChanged(const QString &text);
    void on_replaceTabFindLine_editTextChanged(const QString &text);
    void on_replaceTabReplaceLine_editTextChanged(const QString &text);
    void on_findTabFindNextButton_clicked();
    void on_replaceTabFindNextButton_clicked();
    void on_findTabFindPreviousButton_clicked();
    void on_findTabCountButton_clicked();
    void on_findTabFindAllButton_clicked();
    void on_replaceTabReplaceButton_clicked();
    void on_replaceTabReplaceAllButton_clicked();
    void on_findTabWidget_currentChanged(int index);

private:
    // Defined in the source file, which keeps the widget headers out of here.
    struct TabWidgets;
    TabWidgets tabWidgets(int tab) const;
    QComboBox *activeFindBox() const;
    void addFindTextToHistory();
    void addReplaceTextToHistory();
    void startFind(bool forward);
    void startReplace(bool replaceAll);
    void showTab(int tab);

    Ui::SearchWindow *ui;
    QStatusBar *statusBar;
    // Changes only after the values have been copied to the new tab.
    int currentTab = 0;
    QString lastSearchText;
    bool findAllRunning = false;
    int findAllFileCount = 0;
    // The button's label from the form, put back when a search ends.
    QString findAllButtonText;
};
