/*
 * Builds a tabbed about box in code and fills it from built-in texts, text files and a table of
 * product versions. The constructor creates the widgets first and only then calls the setters,
 * which write into those widgets without checking them. Text files pass through textFileToHtml,
 * which escapes them and gives a message in place of a file that cannot be opened. The versions
 * table shares one copy action between its shortcut and its context menu, and the menu is shown
 * through a virtual method that a subclass can extend.
 */
#include "dialogs/AboutDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The texts come in English and German pairs, and the constructor picks one of each by
// germanTexts. A change to one language needs the same change in the other.
const char *const contactEnglish = "<p><b>Dunvik Technology</b></p>"
                                   "<p>Makers of the Orvan multitasking modules, the Orvan-BASIC language and this development "
                                   "environment.</p>"
                                   "<p>For questions about your modules, the language or this environment, please use the contact "
                                   "details in the documentation that came with your module.</p>";

const char *const contactGerman = "<p><b>Dunvik Technology</b></p>"
                                  "<p>Hersteller der multitaskingfähigen Orvan-Module, der Sprache Orvan-BASIC und dieser "
                                  "Entwicklungsumgebung.</p>"
                                  "<p>Bei Fragen zu Ihren Modulen, zur Sprache oder zu dieser Entwicklungsumgebung nutzen Sie bitte "
                                  "die Kontaktangaben in der Dokumentation, die Ihrem Modul beiliegt.</p>";

// Clause 3 names the LGPL tab by its title, so it must change along with the title given to
// addTextTab.
const char *const licenseEnglish = "<p><b>Licence agreement</b></p>"
                                   "<p>1. Dunvik Technology grants you the right to install this software on any number of computers "
                                   "and to use it to write, compile, download and debug programs for Orvan modules.</p>"
                                   "<p>2. The programs you write with this software are yours. You may pass on the files the compiler "
                                   "makes from them without restriction.</p>"
                                   "<p>3. You may not sell, rent or modify this software, except for the Qt libraries, whose licence "
                                   "the LGPL tab shows.</p>"
                                   "<p>4. The software is provided as it is, without any warranty. Dunvik Technology is not liable "
                                   "for damage caused by its use, as far as the law allows.</p>";

const char *const licenseGerman = "<p><b>Lizenzvereinbarung</b></p>"
                                  "<p>1. Dunvik Technology räumt Ihnen das Recht ein, diese Software auf beliebig vielen Rechnern zu "
                                  "installieren und damit Programme für Orvan-Module zu schreiben, zu kompilieren, zu laden und zu "
                                  "debuggen.</p>"
                                  "<p>2. Die Programme, die Sie mit dieser Software schreiben, gehören Ihnen. Die Dateien, die der "
                                  "Compiler daraus erzeugt, dürfen Sie ohne Einschränkung weitergeben.</p>"
                                  "<p>3. Sie dürfen diese Software weder verkaufen, vermieten noch verändern, ausgenommen die "
                                  "Qt-Bibliotheken, deren Lizenz der Tab LGPL zeigt.</p>"
                                  "<p>4. Die Software wird ohne jede Gewährleistung überlassen. Dunvik Technology haftet nicht für "
                                  "Schäden durch ihre Benutzung, soweit das Gesetz es zulässt.</p>";

} // namespace

AboutDialog::AboutDialog(QWidget *parent, const QPixmap &logo, const QString &applicationName,
                         const QString &applicationVersion, bool germanTexts)
    : QDialog(parent)
    , germanTexts(germanTexts)
{
    setWindowTitle(tr("About"));

    // The row and its labels have no parent yet. They become the dialog's when the row is added to
    // the main layout, which is installed on the dialog.
    auto *titleRow = new QHBoxLayout;
    auto *logoLabel = new QLabel;
    logoLabel->setPixmap(logo);
    titleRow->addWidget(logoLabel);
    // Kept as a member, so a subclass can add lines beneath the title after this constructor has
    // run.
    titleLayout = new QVBoxLayout;
    auto *titleLabel = new QLabel(applicationName + QLatin1Char(' ') + applicationVersion);
    QFont titleFont(QStringLiteral("MS Shell Dlg 2"), 10);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    titleLayout->addWidget(titleLabel);
    titleRow->addLayout(titleLayout);
    titleRow->addStretch();

    // Every tab title shows whole: the dialog is at least as wide as all of them, in any language,
    // rather than hiding some behind scroll arrows.
    tabWidget = new QTabWidget;
    tabWidget->setUsesScrollButtons(false);
    tabWidget->setElideMode(Qt::ElideNone);

    aboutTextBrowser = addTextTab("aboutTextBrowser", tr("About"));
    dunvikTextBrowser = addTextTab("dunvikTextBrowser", QStringLiteral("Dunvik"));
    dunvikTextBrowser->setOpenExternalLinks(true);
    licenseTextBrowser = addTextTab("licenseTextBrowser", tr("License"));
    lgplTextBrowser = addTextTab("lgplTextBrowser", QStringLiteral("LGPL"));
    changelogTextBrowser = addTextTab("changelogTextBrowser", QStringLiteral("Changelog"));

    versionsTable = new QTableWidget(0, 2);
    versionsTable->setObjectName(QStringLiteral("versionsTable"));
    versionsTable->verticalHeader()->hide();
    // The header's minimum section size follows the style and font. Rows and the column header
    // both take it, which keeps the table compact and its lines equally high.
    const int rowHeight = versionsTable->verticalHeader()->minimumSectionSize();
    versionsTable->verticalHeader()->setDefaultSectionSize(rowHeight);
    versionsTable->horizontalHeader()->setFixedHeight(rowHeight);
    versionsTable->setHorizontalHeaderLabels({tr("Product"), tr("Version")});
    versionsTable->horizontalHeader()->setStretchLastSection(true);
    versionsTable->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal is emitted only under the custom policy set above. It carries a position that the
    // slot does not take; the menu opens at the cursor instead.
    connect(versionsTable, &QWidget::customContextMenuRequested, this, &AboutDialog::slotVersionsContextMenuRequested);
    copyAction = new QAction(tr("Copy"), versionsTable);
    copyAction->setShortcut(QKeySequence::Copy);
    // Limits the shortcut to the time when the table or a child of it has the focus, so it does
    // not compete with the text browsers' own copy shortcut. The action must also be added to the
    // table for the shortcut to work at all.
    copyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    versionsTable->addAction(copyAction);
    connect(copyAction, &QAction::triggered, this, &AboutDialog::slotVersionsCopy);
    tabWidget->addTab(versionsTable, tr("Versions"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->addLayout(titleRow);
    mainLayout->addWidget(tabWidget);
    mainLayout->addWidget(buttons);

    dunvikTextBrowser->setHtml(QString::fromUtf8(germanTexts ? contactGerman : contactEnglish));
    // A relative path, resolved against the process's current directory. If the file cannot be
    // opened, the tab shows the message from textFileToHtml.
    setLgplFile(QStringLiteral("lgpl.txt"));
    licenseTextBrowser->setHtml(QString::fromUtf8(germanTexts ? licenseGerman : licenseEnglish));
    setChangelogFile(QStringLiteral("changelog.txt"));

    addVersion(applicationName, applicationVersion);
    resize(428, 334);
}

QTextBrowser *AboutDialog::addTextTab(const char *objectName, const QString &title)
{
    // Created without a parent: addTab hands the browser to the tab widget, which must therefore
    // exist before the first call.
    auto *browser = new QTextBrowser;
    browser->setObjectName(QLatin1String(objectName));
    tabWidget->addTab(browser, title);
    return browser;
}

void AboutDialog::addVersion(const QString &productName, const QString &version)
{
    // The row count is the index after the last row, so each call appends, and a product added
    // twice gets two rows.
    const int row = versionsTable->rowCount();
    versionsTable->insertRow(row);
    setVersionRow(row, productName, version);
    // Only the first column is fitted to its text; the last one stretches over the rest.
    versionsTable->resizeColumnToContents(0);
}

void AboutDialog::setVersionRow(int row, const QString &productName, const QString &version)
{
    int column = 0;
    // Column 0 takes the name and column 1 the version. The table owns the items after setItem,
    // and the row must already exist. Without the editable flag a cell can be selected and copied
    // but not changed.
    for (const QString &text : {productName, version}) {
        auto *item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        versionsTable->setItem(row, column++, item);
    }
}

void AboutDialog::setAboutText(const QString &text)
{
    aboutTextBrowser->setHtml(text);
}

void AboutDialog::setLgplFile(const QString &path)
{
    lgplTextBrowser->setHtml(textFileToHtml(path));
}

void AboutDialog::setChangelogFile(const QString &path)
{
    // Replaces the whole text, so a subclass can call this again to show another file than the one
    // the constructor loaded.
    changelogTextBrowser->setHtml(textFileToHtml(path));
}

QString AboutDialog::textFileToHtml(const QString &path)
{
    QFile file(path);
    // The message is shown as HTML like the file's text would be, so the path is escaped too.
    if (!file.open(QIODevice::ReadOnly))
        return tr("File %1 not found").arg(path.toHtmlEscaped());
    // An empty file gives just this empty element.
    QString html = QStringLiteral("<b></b>");
    while (!file.atEnd()) {
        // The line keeps its end characters, which HTML takes for white space; the visible break
        // comes from the tag added below.
        QByteArray line = file.readLine();
        // Whatever follows a NUL byte is dropped up to the end of that line, and reading goes on
        // with the next line.
        const int zero = line.indexOf('\0');
        if (zero >= 0)
            line.truncate(zero);
        // The files are plain text: a "<" in a line is shown, not taken for markup.
        QString text = QString::fromUtf8(line).toHtmlEscaped();
        // Tested on the raw bytes, so a line with a blank before the word stays plain. The tags go
        // on after the escaping, or they would show as text.
        if (line.startsWith("Version:"))
            text = QStringLiteral("<b>") + text + QStringLiteral("</b>");
        html += text + QStringLiteral("<br>");
    }
    return html;
}

void AboutDialog::slotVersionsCopy()
{
    // Maps iterate in key order, so the text runs by row and then by column, whatever order the
    // selection is listed in.
    QMap<int, QMap<int, QString>> grid;
    for (const QTableWidgetItem *item : versionsTable->selectedItems())
        grid[item->row()][item->column()] = item->text();
    QString text;
    for (const QMap<int, QString> &row : qAsConst(grid)) {
        bool added = false;
        for (const QString &cell : row) {
            // Empty cells add no blank, and a row with nothing but empty cells adds no line.
            if (cell.isEmpty())
                continue;
            text += cell + QLatin1Char(' ');
            added = true;
        }
        if (added)
            text += QLatin1Char('\n');
    }
    // Removes the last blank and line end: the row "Orvan", "1.0" is built as "Orvan 1.0 \n" and
    // copied as "Orvan 1.0". Earlier rows keep the blank before their line end. With nothing
    // selected the text is empty, and chop leaves it so.
    text.chop(2);
    QApplication::clipboard()->setText(text);
}

void AboutDialog::slotVersionsContextMenuRequested()
{
    auto *menu = new QMenu(this);
    // The menu does not take ownership of the action, so deleting the menu leaves it in place for
    // the shortcut and the next menu.
    menu->addAction(copyAction);
    showContextMenu(menu);
}

void AboutDialog::showContextMenu(QMenu *menu)
{
    // Blocks until the menu closes, so the chosen action has already run when the menu is marked
    // for deletion. An override should prepare the menu first and then call this one.
    menu->exec(QCursor::pos());
    menu->deleteLater();
}
