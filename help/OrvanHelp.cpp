/*
 * Runs the help window around one web view. Keywords come from the constructor, from the input
 * descriptor or from the index list, and all pass through showKeyword(), which picks a page and a
 * tab. The contents tree and the search list hold page references of their own and go straight to
 * loadReference(). The constructor loads the keyword files before it shows the first keyword,
 * since both the lookup and the index list depend on them.
 */
#include "help/OrvanHelp.h"

#include "help/ContentsFile.h"
#include "help/HelpPageUrl.h"
#include "ui_OrvanHelp.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegExp>
#include <QStyle>
#include <QWebEngineSettings>

#include <cstdio>

namespace {

bool runPrintDialog(QPrinter *printer)
{
    QPrintDialog dialog(printer);
    return dialog.exec() == QDialog::Accepted;
}

// Each line is one keyword; of lines that arrived together the last is the one still wanted.
QByteArray lastLine(QByteArray lines)
{
    if (lines.endsWith('\n'))
        lines.chop(1);
    return lines.mid(lines.lastIndexOf('\n') + 1);
}

void writeWindowIdLine(WId id)
{
    std::printf("HWND:%llu\n", static_cast<unsigned long long>(id));
    // Output to a pipe is buffered, so without this the reader would not see the line yet.
    std::fflush(stdout);
}

} // namespace

OrvanHelp::OrvanHelp(const QString &keyword, QWidget *parent, const QString &programDir, int inputFd)
    : QWidget(parent)
    , ui(new Ui::OrvanHelp)
    , stdinReader(nullptr, inputFd)
    , printAction(new QAction)
    , programDir(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir)
    , printDialogRunner(runPrintDialog)
{
    // The resources sit in a static library, so nothing would pull them in otherwise.
    Q_INIT_RESOURCE(OrvanHelp);
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/windowicon.ico")));

    // The parameter hides the member and may be empty, hence this->.
    keywordMap.load(this->programDir + QStringLiteral("/help/orvanidefunctions.xml"));
    keywordMap.load(this->programDir + QStringLiteral("/help/orvanidedrivers.xml"));

    ui->webEngineView->settings()->setAttribute(QWebEngineSettings::LinksIncludedInFocusChain, false);
    ui->webEngineView->setZoomFactor(2.0);
    ui->webEngineView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->webEngineView, SIGNAL(customContextMenuRequested(QPoint)), this, SLOT(slotProvideContextMenu(QPoint)));
    ui->webEngineView->show();

    connect(&stdinReader, &StdinReader::readyRead, this, &OrvanHelp::slotReadyReadFromStdin);

    // Forces the native window into being; effectiveWinId() does not create one and could return
    // 0.
    winId();
    writeWindowIdLine(effectiveWinId());

    keywordList = keywordMap.keywords();
    ui->listWidgetIndex->addItems(keywordList);
    // Wide enough for the longest keyword plus a scroll bar, so the entries must already be in the
    // list.
    ui->listWidgetIndex->setMinimumSize(
        style()->pixelMetric(QStyle::PM_ScrollBarExtent) + ui->listWidgetIndex->sizeHintForColumn(0) + 5, 0);
    connect(ui->listWidgetIndex, &QListWidget::itemActivated, this, &OrvanHelp::slotIndexItemActivated);

    // Comes after the list is filled, so that the keyword's entry can be selected.
    showKeyword(keyword);

    loadContents(this->programDir + QStringLiteral("/help/orvanidecontents.xml"));
    ui->listWidgetSearch->addItems(contentsNames);

    printAction->setText(tr("Print"));
    printAction->setIcon(QIcon(QStringLiteral(":icons/16x16/print.png")));
    connect(printAction.get(), &QAction::triggered, this, &OrvanHelp::slotPrint);
}

// The flag is cleared before the QWidget destructor takes down the web view; print callbacks hold
// their own share of it and can still read it afterwards.
OrvanHelp::~OrvanHelp()
{
    *alive = false;
    delete ui;
}

// The runner must not be empty, as slotPrint() calls it unchecked.
void OrvanHelp::setPrintDialogRunner(PrintDialogRunner runner)
{
    printDialogRunner = std::move(runner);
}

// Case does not matter. An unknown or empty keyword shows the start page and the first tab.
void OrvanHelp::showKeyword(const QString &keyword)
{
    const QString key = keyword.toUpper();
    const QString reference = keywordMap.reference(key);
    if (reference.isEmpty()) {
        ui->webEngineView->load(helpStartPageUrl(programDir));
        ui->tabWidget->setCurrentIndex(0);
        return;
    }
    loadReference(reference);
    const QList<QListWidgetItem *> items =
        ui->listWidgetIndex->findItems(key, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // The filter may have removed the entry from the list; the page still loads, but the tab stays
    // as it is.
    if (!items.isEmpty()) {
        ui->tabWidget->setCurrentIndex(1);
        ui->listWidgetIndex->setCurrentItem(items.first());
    }
}

void OrvanHelp::loadContents(const QString &filePath)
{
    addContents(ContentsFile::read(filePath), nullptr);
    ui->treeContents->resizeColumnToContents(0);
}

// Adds the nodes depth first, each before its children, so the search list follows document order.
// A null parent means the top level, and the tree owns the items.
void OrvanHelp::addContents(const QList<ContentsNode> &nodes, QTreeWidgetItem *parent)
{
    for (const ContentsNode &node : nodes) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ui->treeContents);
        item->setText(0, node.name);
        // Column 1 carries the reference that the click and activation slots read back.
        item->setText(1, node.ref);
        contentsMap.insert(node.name, node.ref);
        contentsNames.append(node.name);
        addContents(node.children, item);
    }
}

void OrvanHelp::loadReference(const QString &reference)
{
    if (!reference.isEmpty())
        ui->webEngineView->load(helpPageUrl(programDir, reference));
}

void OrvanHelp::slotProvideContextMenu(const QPoint &)
{
    QMenu menu;
    // The menu only borrows the action, which outlives it.
    menu.addAction(printAction.get());
    menu.exec(QCursor::pos());
}

void OrvanHelp::slotReadyReadFromStdin()
{
    const QByteArray line = lastLine(stdinReader.takeData());
    // An empty line leads to the start page.
    showKeyword(QString::fromUtf8(line.constData()).trimmed());
    // raise() alone does not bring back a minimized window.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void OrvanHelp::slotIndexItemActivated(QListWidgetItem *item)
{
    showKeyword(item->text());
}

void OrvanHelp::slotPrint()
{
    // On the heap because print() returns before the printing is done.
    auto *printer = new QPrinter(QPrinter::HighResolution);
    if (!printDialogRunner(printer)) {
        delete printer;
        return;
    }
    // The page reports an unfinished print as done when it is destroyed, while its printing
    // thread may still paint on the printer: only a print that really ended frees it.
    ui->webEngineView->page()->print(printer, [printer, alive = alive](bool) {
        if (*alive)
            delete printer;
    });
}

// Filters the full keyword list, not the visible entries, so shortening the pattern brings entries
// back. A match anywhere in a keyword is enough, and an empty pattern shows them all.
void OrvanHelp::on_lineEditIndexFilter_textEdited(const QString &text)
{
    ui->listWidgetIndex->clear();
    ui->listWidgetIndex->addItems(keywordList.filter(QRegExp(text, Qt::CaseInsensitive, QRegExp::Wildcard)));
}

// Entries further down are indented, so the needed width changes with what is open.
void OrvanHelp::on_treeContents_itemExpanded(QTreeWidgetItem *)
{
    ui->treeContents->resizeColumnToContents(0);
}

void OrvanHelp::on_treeContents_itemCollapsed(QTreeWidgetItem *)
{
    ui->treeContents->resizeColumnToContents(0);
}

void OrvanHelp::on_treeContents_itemActivated(QTreeWidgetItem *item, int)
{
    loadReference(item->text(1));
}

void OrvanHelp::on_treeContents_itemClicked(QTreeWidgetItem *item, int)
{
    loadReference(item->text(1));
}

void OrvanHelp::on_lineEditSearch_textEdited(const QString &text)
{
    ui->listWidgetSearch->clear();
    ui->listWidgetSearch->addItems(contentsNames.filter(QRegExp(text, Qt::CaseInsensitive, QRegExp::Wildcard)));
}

// Names and references were stored together by addContents(); a name without a reference would
// give an empty text, which loadReference() ignores.
void OrvanHelp::on_listWidgetSearch_itemActivated(QListWidgetItem *item)
{
    loadReference(contentsMap.value(item->text()));
}
