#pragma once

#include "dialogs/AboutDialog.h"

// The environment's about box: the base tabs with the product description, the environment's own
// changelog and a System tab that shows the system-information report once it has been written.
class AboutDialogIde : public AboutDialog
{
    Q_OBJECT
public:
    AboutDialogIde(QWidget *parent, const QPixmap &logo, const QString &applicationName,
                   const QString &applicationVersion, bool germanTexts);

public slots:
    void slotOrvanSystemInformationReady(QString file);
    void on_aboutTextBrowser_customContextMenuRequested();
    void on_dunvikTextBrowser_customContextMenuRequested();
    void on_licenseTextBrowser_customContextMenuRequested();
    void on_lgplTextBrowser_customContextMenuRequested();
    void on_changelogTextBrowser_customContextMenuRequested();
    void on_systemTextBrowser_customContextMenuRequested();

protected:
    void showContextMenu(QMenu *menu) override;

private:
    void showTextBrowserMenu(QTextBrowser *browser);

    QTextBrowser *systemTextBrowser = nullptr;
};
