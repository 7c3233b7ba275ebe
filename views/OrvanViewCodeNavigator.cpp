/*
 * Scans a source file's text line by line and shows the lines that declare something as a tree
 * below that file's node. Adding, updating and saving a file lead to buildOutline, which throws
 * the file's old entries away and makes new ones from the whole text. The expand states are
 * therefore saved under string keys before the old entries go and put back once the new ones are
 * in the tree. A file node has to be in the tree, with its key set, before its outline is built.
 * Items carry their line number from 0, or -1 for a file or a group.
 */
#include "views/OrvanViewCodeNavigator.h"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>

namespace {

// Compiled once and shared: the outline is rebuilt on every keystroke.
struct LinePatterns
{
    static QRegularExpression pattern(const char *text)
    {
        QRegularExpression expression(QLatin1String(text), QRegularExpression::CaseInsensitiveOption);
        expression.optimize();
        return expression;
    }

    const QRegularExpression define = pattern("^\\s*#define\\s+.+");
    // A datalabel line matches although data comes first in the list: data must be followed by a
    // blank, and where there is none the later alternatives are tried.
    const QRegularExpression variable = pattern("^\\s*(byte|word|long|real|string|data|datalabel|array|fifo)\\s+.+");
    const QRegularExpression head = pattern("^\\s*(sub|task)\\s+[a-zA-Z_]\\w*.*");
    // Matches end alone or with more words behind it, as in "end sub", but not "endsub", because
    // \b needs the word to stop after end.
    const QRegularExpression bodyEnd = pattern("^\\s*end\\s*\\b.*");
};

const LinePatterns &linePatterns()
{
    // Built at the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const LinePatterns patterns;
    return patterns;
}

bool matches(const QRegularExpression &expression, const QStringRef &line)
{
    return expression.match(line).hasMatch();
}

// Whether any of the patterns may match: each needs, after blanks, "#" or one of its words.
// Most lines of a program are statements that begin otherwise, and a match costs far more than
// this look. A character outside ASCII goes to the patterns, which know their own blanks,
// letters and letter cases.
bool mayMatch(const QStringRef &line)
{
    // Has to hold every word a pattern can begin with; a word added to a pattern but not here
    // would never reach that pattern.
    static const char *const words[] = {"byte", "word", "long", "real", "string", "data", "datalabel",
                                        "array", "fifo", "sub", "task", "end"};
    const int size = line.size();
    int start = 0;
    while (start < size) {
        const ushort code = line.at(start).unicode();
        if (code != ' ' && code != '\t' && code != '\v' && code != '\f')
            break;
        ++start;
    }
    if (start == size)
        return false;
    const ushort first = line.at(start).unicode();
    if (first >= 0x80 || first == '#')
        return true;
    // Gathers ASCII letters only, so "byte1" yields byte and passes, and the variable pattern then
    // turns it down for want of a blank. A wrong yes costs a little time, but a wrong no would
    // lose an entry.
    int end = start;
    while (end < size && line.at(end).isLetter() && line.at(end).unicode() < 0x80)
        ++end;
    if (end < size && line.at(end).unicode() >= 0x80)
        return true;
    const QStringRef word = line.mid(start, end - start);
    for (const char *candidate : words) {
        if (word.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QTreeWidgetItem *newNode(const QString &text, int line, const QString &key)
{
    auto *item = new QTreeWidgetItem(0);
    item->setText(0, text);
    item->setData(0, OrvanViewCodeNavigator::CodeNavigatorLineRole, line);
    item->setData(0, OrvanViewCodeNavigator::CodeNavigatorKeyRole, key);
    return item;
}

// Calls take for each line of the text with its number from 0. Lines end at LF, CR LF or CR,
// as they do in the editor, so that a number is the editor's line and no CR stays in a text.
template <typename Take>
void forEachLine(const QString &text, Take take)
{
    const int size = text.size();
    const QChar *chars = text.constData();
    int start = 0;
    int number = 0;
    for (int i = 0; i < size; ++i) {
        const QChar c = chars[i];
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        take(text.midRef(start, i - start), number++);
        // Steps over the LF of a CR LF pair, which would otherwise count as a line of its own and
        // push up all later numbers.
        if (c == QLatin1Char('\r') && i + 1 < size && chars[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    take(text.midRef(start), number);
}

} // namespace

// The group titles are translated once and kept, since they also form part of the expand keys and
// are how forEachKeptItem recognises the task group.
OrvanViewCodeNavigator::OrvanViewCodeNavigator(QWidget *parent)
    : QTreeWidget(parent)
    , definesText(tr("Defines"))
    , globalVariablesText(tr("Global Variables"))
    , tasksSubsText(tr("Tasks/Subs"))
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    removeAction = new QAction(tr("Remove"), this);
    removeAction->setEnabled(false);
    connect(removeAction, &QAction::triggered, this, &OrvanViewCodeNavigator::slotRemoveFileFromCodeNavigator,
            Qt::UniqueConnection);
    clearAction = new QAction(tr("Clear"), this);
    clearAction->setEnabled(false);
    connect(clearAction, &QAction::triggered, this, &OrvanViewCodeNavigator::slotRemoveAll, Qt::UniqueConnection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &OrvanViewCodeNavigator::slotCustomMenuRequested);
}

// Makes the name absolute first and ignores letter case when comparing. The result is null for a
// file without a node.
QTreeWidgetItem *OrvanViewCodeNavigator::findFileNode(const QString &filename) const
{
    const QString path = QFileInfo(filename).absoluteFilePath();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = topLevelItem(i);
        if (node->data(0, CodeNavigatorPathRole).toString().compare(path, Qt::CaseInsensitive) == 0)
            return node;
    }
    return nullptr;
}

// A file that already has a node is only selected, scrolled to and rebuilt, so adding it twice
// makes no second node.
void OrvanViewCodeNavigator::slotAddToCodeNavigator(const QString &filename, const QString &text)
{
    QTreeWidgetItem *node = findFileNode(filename);
    if (!node) {
        const QFileInfo info(filename);
        node = new QTreeWidgetItem(0);
        QFont bold;
        bold.setWeight(75);
        node->setData(0, Qt::FontRole, bold);
        node->setText(0, info.fileName());
        node->setData(0, CodeNavigatorPathRole, info.absoluteFilePath());
        node->setData(0, CodeNavigatorKeyRole, info.absoluteFilePath());
        node->setData(0, CodeNavigatorLineRole, -1);
        // Has to come before buildOutline, which saves and restores the expand states by walking
        // down from the top-level items.
        addTopLevelItem(node);
    }
    clearSelection();
    node->setSelected(true);
    scrollToItem(node, QAbstractItemView::EnsureVisible);
    buildOutline(node, text);
}

// A file without a node is ignored, so editing a file does not by itself put it into the outline.
void OrvanViewCodeNavigator::slotUpdateCodeNavigator(const QString &filename, const QString &text)
{
    if (QTreeWidgetItem *node = findFileNode(filename))
        buildOutline(node, text);
}

void OrvanViewCodeNavigator::updateSavedFile(const QString &oldName, const QString &newName, const QString &text)
{
    // The node of the new name first, wherever it stands: renaming the old node to a name that
    // another node already has would leave two nodes for one file.
    QTreeWidgetItem *oldNode = nullptr;
    const QString newPath = QFileInfo(newName).absoluteFilePath();
    const QString oldPath = QFileInfo(oldName).absoluteFilePath();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = topLevelItem(i);
        const QString path = node->data(0, CodeNavigatorPathRole).toString();
        if (path == newPath) {
            buildOutline(node, text);
            return;
        }
        if (!oldNode && path == oldPath)
            oldNode = node;
    }
    // Neither name has a node, and a save does not add one.
    if (!oldNode)
        return;
    const QFileInfo info(newName);
    // Only .orv and .inc files stay in the outline: saving main.orv as notes.txt removes its node.
    // If the new name already had a node, the loop has dealt with it, whatever its ending.
    if (info.fileName().endsWith(QLatin1String(".orv"), Qt::CaseInsensitive)
        || info.fileName().endsWith(QLatin1String(".inc"), Qt::CaseInsensitive)) {
        oldNode->setText(0, info.fileName());
        oldNode->setData(0, CodeNavigatorPathRole, info.filePath());
        oldNode->setData(0, CodeNavigatorKeyRole, info.filePath());
        buildOutline(oldNode, text);
    } else {
        clearSelection();
        delete oldNode;
    }
}

// Serves both the menu action and the Delete key. Only file nodes can be removed; with a group or
// a line selected nothing happens.
void OrvanViewCodeNavigator::slotRemoveFileFromCodeNavigator()
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.isEmpty() || selected.first()->parent())
        return;
    clearSelection();
    // The list was copied before the selection was cleared, so its pointer still names the node.
    // Deleting an item also takes it and its children out of the tree.
    delete selected.first();
}

void OrvanViewCodeNavigator::slotRemoveFile(const QString &filename)
{
    if (QTreeWidgetItem *node = findFileNode(filename)) {
        if (node->isSelected())
            clearSelection();
        delete node;
    }
}

void OrvanViewCodeNavigator::slotRemoveAll()
{
    clear();
}

void OrvanViewCodeNavigator::buildOutline(QTreeWidgetItem *fileNode, const QString &text)
{
    // Reads the states from the items themselves, so it has to run before they are deleted.
    saveExpandStates();
    qDeleteAll(fileNode->takeChildren());

    const LinePatterns &patterns = linePatterns();
    const QString fileKey = fileNode->data(0, CodeNavigatorKeyRole).toString();
    // Leaves can share one key because forEachKeptItem does not visit them.
    const QString leafKey = QStringLiteral(" ");
    // Built apart from the tree and handed over at once: the view then lays them out once.
    QList<QTreeWidgetItem *> groups;
    QTreeWidgetItem *defines = nullptr;
    QTreeWidgetItem *globals = nullptr;
    QTreeWidgetItem *tasksSubs = nullptr;
    QTreeWidgetItem *body = nullptr;
    auto group = [&](QTreeWidgetItem *&item, const QString &title) {
        if (!item) {
            item = newNode(title, -1, fileKey + title);
            groups.append(item);
        }
        return item;
    };
    forEachLine(text, [&](const QStringRef &line, int number) {
        if (!mayMatch(line))
            return;
        // Tested before the body is looked at, so a #define inside a task is listed with the other
        // defines.
        if (matches(patterns.define, line)) {
            group(defines, definesText)->addChild(newNode(line.toString(), number, leafKey));
        } else if (matches(patterns.variable, line)) {
            QTreeWidgetItem *owner = body ? body : group(globals, globalVariablesText);
            owner->addChild(newNode(line.toString(), number, leafKey));
        } else if (body) {
            // Inside a body no new head is looked for. The next line whose first word is end
            // closes it; without one, all later variables go to this body.
            if (matches(patterns.bodyEnd, line))
                body = nullptr;
        } else if (matches(patterns.head, line)) {
            const QString head = line.toString();
            body = newNode(head, number, fileKey + head);
            group(tasksSubs, tasksSubsText)->addChild(body);
        }
    });
    // Has to precede restoreExpandStates, since an item can only be expanded once it belongs to a
    // tree.
    fileNode->addChildren(groups);
    restoreExpandStates();
}

template <typename Visit>
void OrvanViewCodeNavigator::forEachKeptItem(Visit visit) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *file = topLevelItem(i);
        visit(file);
        for (int g = 0; g < file->childCount(); ++g) {
            QTreeWidgetItem *group = file->child(g);
            visit(group);
            if (group->text(0) != tasksSubsText)
                continue;
            for (int t = 0; t < group->childCount(); ++t)
                visit(group->child(t));
        }
    }
}

// Replaces the whole map, so the states of removed files drop out. Two equal head lines in one
// file share a key, and the one visited last decides for both.
void OrvanViewCodeNavigator::saveExpandStates()
{
    QMap<QString, bool> states;
    forEachKeptItem([&states](QTreeWidgetItem *item) {
        states.insert(item->data(0, CodeNavigatorKeyRole).toString(), item->isExpanded());
    });
    expandStates = states;
}

// An unknown key counts as collapsed. New files start that way, and so does a task whose head line
// was edited, because the key contains that line.
void OrvanViewCodeNavigator::restoreExpandStates()
{
    forEachKeptItem([this](QTreeWidgetItem *item) {
        const bool expand = expandStates.value(item->data(0, CodeNavigatorKeyRole).toString(), false);
        // Most items already are as they should be; asking the view to collapse each one again
        // would cost a layout step each.
        if (item->isExpanded() != expand)
            item->setExpanded(expand);
    });
}

void OrvanViewCodeNavigator::updateActions()
{
    removeAction->setText(tr("Remove"));
    clearAction->setText(tr("Clear"));
    const bool haveFiles = topLevelItemCount() > 0;
    const QList<QTreeWidgetItem *> selected = selectedItems();
    clearAction->setEnabled(haveFiles);
    removeAction->setEnabled(haveFiles && !selected.isEmpty() && !selected.first()->parent());
}

// exec() returns when the menu closes. The actions belong to this widget, so they outlive the menu
// and serve again next time.
void OrvanViewCodeNavigator::slotCustomMenuRequested()
{
    updateActions();
    auto *menu = new QMenu(this);
    menu->addAction(removeAction);
    menu->addAction(clearAction);
    menu->exec(QCursor::pos());
    menu->deleteLater();
}

// A click beside the items drops the selection, so that Remove and the Delete key no longer act on
// the file selected before.
void OrvanViewCodeNavigator::mousePressEvent(QMouseEvent *event)
{
    if (!itemAt(event->pos()))
        clearSelection();
    QTreeView::mousePressEvent(event);
}

// Enter reports the selected item with its stored line, which is -1 for files and groups, so a
// receiver has to expect that. The base class gets the key afterwards in any case.
void OrvanViewCodeNavigator::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        slotRemoveFileFromCodeNavigator();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QList<QTreeWidgetItem *> selected = selectedItems();
        if (selected.size() == 1)
            emit enterPressed(selected.first(), selected.first()->data(0, CodeNavigatorLineRole).toInt());
    }
    QTreeView::keyPressEvent(event);
}
