#pragma once

#include "help/KeywordIndex.h"
#include "help/StdinReader.h"

#include <QMap>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QListWidgetItem;
class QPrinter;
class QTreeWidgetItem;
struct ContentsNode;

namespace Ui {
class OrvanHelp;
}

// The help viewer's window: pages by keyword, contents tree, keyword index and search list.
class OrvanHelp : public QWidget
{
    Q_OBJECT

public:
    // Runs the print dialog on the printer; true when the user accepted it.
    using PrintDialogRunner = std::function<bool(QPrinter *)>;

    // programDir is the folder below which "help/" lies; inputFd is where keywords arrive.
    explicit OrvanHelp(const QString &keyword, QWidget *parent = nullptr,
                       const QString &programDir = QString(), int inputFd = STDIN_FILENO);
    ~OrvanHelp() override;

    void showKeyword(const QString &keyword);
    void loadContents(const QString &filePath);
    void setPrintDialogRunner(PrintDialogRunner runner);

private slots:
    void slotProvideContextMenu(const QPoint &pos);
    void slotReadyReadFromStdin();
    void slotIndexItemActivated(QListWidgetItem *item);
    void slotPrint();
    void on_lineEditIndexFilter_textEdited(const QString &text);
    void on_treeContents_itemExpanded(QTreeWidgetItem *item);
    void on_treeContents_itemCollapsed(QTreeWidgetItem *item);
    void on_treeContents_itemActivated(QTreeWidgetItem *item, int column);
    void on_treeContents_itemClicked(QTreeWidgetItem *item, int column);
    void on_lineEditSearch_textEdited(const QString &text);
    void on_listWidgetSearch_itemActivated(QListWidgetItem *item);

private:
    void addContents(const QList<ContentsNode> &nodes, QTreeWidgetItem *parent);
    void loadReference(const QString &reference);

    Ui::OrvanHelp *ui;
    KeywordIndex keywordMap;
    StdinReader stdinReader;
    QStringList keywordList;
    QMap<QString, QString> contentsMap;
    QStringList contentsNames;
    std::unique_ptr<QAction> printAction;
    const QString programDir;
    PrintDialogRunner printDialogRunner;
    // Cleared when the window goes; a print still running then keeps its printer.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
