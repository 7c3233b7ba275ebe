#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>

class QAction;
class QMenu;
class QTabWidget;
class QTableWidget;
class QTextBrowser;
class QVBoxLayout;

// A general about box: a title row with logo, name and version above the tabs About, Dunvik,
// License, LGPL, Changelog and Versions, and an OK button.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    AboutDialog(QWidget *parent, const QPixmap &logo, const QString &applicationName,
                const QString &applicationVersion, bool germanTexts);

    void addVersion(const QString &productName, const QString &version);
    void setAboutText(const QString &text);
    void setLgplFile(const QString &path);
    void setChangelogFile(const QString &path);
    // The lines of a text file as HTML, each shown as written and ended by a line break; the
    // lines that begin with "Version:" in bold.
    static QString textFileToHtml(const QString &path);

public slots:
    void slotVersionsContextMenuRequested();
    void slotVersionsCopy();

protected:
    virtual void showContextMenu(QMenu *menu);

    QTabWidget *tabWidget = nullptr;
    QVBoxLayout *titleLayout = nullptr;
    QTextBrowser *aboutTextBrowser = nullptr;
    QTextBrowser *dunvikTextBrowser = nullptr;
    QTextBrowser *licenseTextBrowser = nullptr;
    QTextBrowser *lgplTextBrowser = nullptr;
    QTextBrowser *changelogTextBrowser = nullptr;
    bool germanTexts = false;
    QTableWidget *versionsTable = nullptr;
    QAction *copyAction = nullptr;

private:
    void setVersionRow(int row, const QString &productName, const QString &version);
    QTextBrowser *addTextTab(const char *objectName, const QString &title);
};
