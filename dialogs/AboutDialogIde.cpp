/*
 * Extends the base about box with the environment's own texts, a System tab and context menus with
 * a copy icon. The base constructor has already built and filled its tabs, so this one adds a tab
 * at the end and overwrites the about and changelog texts. The System tab holds a placeholder
 * until slotOrvanSystemInformationReady is called with the path of a report. Menus of the text
 * browsers go through showTextBrowserMenu, while the versions table's menu comes from the base
 * class and only gets its icon here.
 */
#include "dialogs/AboutDialogIde.h"

#include "app/theme/Theme.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QMenu>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextStream>
#include <memory>

namespace {

// The result is shown through setHtml, so the break tags take effect. The text refers to the
// License and LGPL tabs by their titles and must be kept in step with them.
QString aboutText(const QString &name, bool german)
{
    if (german) {
        return QStringLiteral("Mit der OrvanIDE Entwicklungsumgebung kann Orvan-Source-Code in Orvan-BASIC "
                              "programmiert werden. Dieser Source-Code kann kompiliert und auf Orvan-Module "
                              "downgeloaded werden.<br><br>Die ausführbare Datei des ")
               + name
               + QStringLiteral(" wird Ihnen unter der Lizenzvereinbarung überlassen, die der Tab „Lizenz“ zeigt. ")
               + name
               + QStringLiteral(" benutzt Qt-Bibliotheken, welche unter der LGPL stehen. Der LGPL-Tab beschreibt die "
                                "Rechte und Pflichten die sich daraus ergeben.<br><br>")
               + QStringLiteral("Copyright © Dunvik Technology. Alle Rechte vorbehalten.");
    }
    return QStringLiteral("This OrvanIDE development environment is for programming Orvan source code with "
                          "Orvan-BASIC. This source code can be compiled and downloaded to Orvan modules.<br><br>"
                          "The executable file of the ")
           + name + QStringLiteral(" is given to you under the licence agreement that the License tab shows. ") + name
           + QStringLiteral(" uses Qt-libraries, which are shipped with the executable. These libraries are under the "
                            "LGPL. The LGPL-tab describes the rights and obligations.<br><br>")
           + QStringLiteral("Copyright © Dunvik Technology. All rights reserved.");
}

} // namespace

AboutDialogIde::AboutDialogIde(QWidget *parent, const QPixmap &logo, const QString &applicationName,
                               const QString &applicationVersion, bool germanTexts)
    : AboutDialog(parent, logo, applicationName, applicationVersion, germanTexts)
{
    systemTextBrowser = new QTextBrowser;
    systemTextBrowser->setObjectName(QStringLiteral("systemTextBrowser"));
    QFont font(QStringLiteral("Courier New"), 8);
    // If the named font is not installed, the hint makes Qt look for another fixed-width one,
    // which keeps columns in the report aligned.
    font.setStyleHint(QFont::Monospace);
    systemTextBrowser->setFont(font);
    tabWidget->addTab(systemTextBrowser, tr("System"));

    // Replaces the text of changelog.txt, which the base constructor has loaded by now.
    setChangelogFile(QStringLiteral("changelog_orvan_ide.txt"));
    setAboutText(aboutText(QCoreApplication::applicationName(), germanTexts));
    systemTextBrowser->setPlainText(tr("Loading..."));

    // Pairs each browser with its slot so that one loop sets the policy and makes the connection.
    // A new text tab needs a row here to get the menu with the icon.
    const struct
    {
        QTextBrowser *browser;
        void (AboutDialogIde::*slot)();
    } menus[] = {
        {aboutTextBrowser, &AboutDialogIde::on_aboutTextBrowser_customContextMenuRequested},
        {dunvikTextBrowser, &AboutDialogIde::on_dunvikTextBrowser_customContextMenuRequested},
        {licenseTextBrowser, &AboutDialogIde::on_licenseTextBrowser_customContextMenuRequested},
        {lgplTextBrowser, &AboutDialogIde::on_lgplTextBrowser_customContextMenuRequested},
        {changelogTextBrowser, &AboutDialogIde::on_changelogTextBrowser_customContextMenuRequested},
        {systemTextBrowser, &AboutDialogIde::on_systemTextBrowser_customContextMenuRequested},
    };
    for (const auto &menu : menus) {
        menu.browser->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(menu.browser, &QWidget::customContextMenuRequested, this, menu.slot);
    }
}

// Each call replaces the tab's whole text, be it the placeholder, an earlier report or the error
// word. Text mode turns CR LF line ends into LF.
void AboutDialogIde::slotOrvanSystemInformationReady(QString file)
{
    QFile report(file);
    if (!report.open(QIODevice::ReadOnly | QIODevice::Text)) {
        systemTextBrowser->setPlainText(tr("Error"));
        return;
    }
    QTextStream stream(&report);
    systemTextBrowser->setPlainText(stream.readAll());
}

void AboutDialogIde::showContextMenu(QMenu *menu)
{
    // For the versions table the first entry is the base class's copy action. That same action is
    // used for each menu, so setting the icon again changes nothing.
    const QList<QAction *> actions = menu->actions();
    if (!actions.isEmpty())
        actions.first()->setIcon(Theme::icon(QStringLiteral(":icons/16x16/copy.png"), QString()));
    AboutDialog::showContextMenu(menu);
}

void AboutDialogIde::showTextBrowserMenu(QTextBrowser *browser)
{
    // The caller owns the menu that Qt creates here. Since exec returns only after the menu has
    // closed, the pointer can delete it at the end of this method. A text browser is read-only, so
    // its standard menu has no undo or cut entries and begins with the copy entry, which gets the
    // icon.
    std::unique_ptr<QMenu> menu(browser->createStandardContextMenu());
    const QList<QAction *> actions = menu->actions();
    if (!actions.isEmpty())
        actions.first()->setIcon(Theme::icon(QStringLiteral(":icons/16x16/copy.png"), QString()));
    menu->exec(QCursor::pos());
}

// The signal tells only the position, not the browser, so each browser has a slot of its own that
// names it.
void AboutDialogIde::on_aboutTextBrowser_customContextMenuRequested()
{
    showTextBrowserMenu(aboutTextBrowser);
}

void AboutDialogIde::on_dunvikTextBrowser_customContextMenuRequested()
{
    showTextBrowserMenu(dunvikTextBrowser);
}

void AboutDialogIde::on_licenseTextBrowser_customContextMenuRequested()
{
    showTextBrowserMenu(licenseTextBrowser);
}

void AboutDialogIde::on_lgplTextBrowser_customContextMenuRequested()
{
    showTextBrowserMenu(lgplTextBrowser);
}

void AboutDialogIde::on_changelogTextBrowser_customContextMenuRequested()
{
    showTextBrowserMenu(changelogTextBrowser);
}

void AboutDialogIde::on_systemTextBrowser_customContextMenuRequested()
{
    showTextBrowserMenu(systemTextBrowser);
}
