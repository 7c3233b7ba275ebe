/*
 * Feeds source texts to a navigator and reads back the tree it makes: file nodes at the top,
 * groups below them, then declarations with their line numbers, with locals below their
 * subroutine. outline flattens the part under a file node into lines that can be compared as a
 * whole. Each test builds its own navigator, so no tree state passes between tests. An update may
 * replace the items below a file node, so they have to be looked up again after it.
 */
#include "views/OrvanViewCodeNavigator.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QtTest>

namespace {

using Nav = OrvanViewCodeNavigator;

// The outline below a file node, one line per node: its depth by two blanks, its line number
// in brackets (none for groups) and its text with its tabs shown as "\t".
QStringList outline(const QTreeWidgetItem *node, int depth = 0)
{
    QStringList lines;
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem *child = node->child(i);
        // Lines count from 0, so 0 is a real line and groups must hold -1. An item without this
        // role would read as 0 and show up as "[0]".
        const int line = child->data(0, Nav::CodeNavigatorLineRole).toInt();
        QString text = QString(depth * 2, QLatin1Char(' '));
        if (line >= 0)
            text += QStringLiteral("[%1] ").arg(line);
        // The text keeps the blanks of its source line, which come on top of the indent for the
        // depth. In "    [4]   BYTE counter" four blanks are depth 2, and of the three after the
        // bracket one is the separator and two are from the source.
        text += QString(child->text(0)).replace(QLatin1Char('\t'), QLatin1String("\\t"));
        lines << text;
        // Children follow directly after their parent, so the list has the order of a fully
        // expanded tree.
        lines << outline(child, depth + 1);
    }
    return lines;
}

QTreeWidgetItem *childWithText(QTreeWidgetItem *parent, const QString &text)
{
    // Compares the whole text with case and leading blanks, and looks at direct children only.
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    }
    return nullptr;
}

// Runs the context menu and reads the enabled states of its two entries while it is open.
QPair<bool, bool> menuStates(Nav &nav)
{
    QPair<bool, bool> states{false, false};
    bool seen = false;
    // Queued before the menu opens and run by the menu's own event loop. The lambda holds
    // references to this function's locals, which works because the slot returns only after the
    // menu has closed.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        const QList<QAction *> actions = menu->actions();
        if (actions.size() == 2 && actions.at(0)->text() == QLatin1String("Remove")
            && actions.at(1)->text() == QLatin1String("Clear")) {
            states = {actions.at(0)->isEnabled(), actions.at(1)->isEnabled()};
            seen = true;
        }
        // Done even when the entries are not the expected ones, since an open menu would keep the
        // slot below from returning.
        menu->close();
    });
    nav.slotCustomMenuRequested();
    return seen ? states : QPair<bool, bool>{true, false}; // an impossible pair when the menu was not seen
}

} // namespace

// The code navigator's outline of source texts, its expand states across rebuilds, and the
// keys, clicks and saves that change it.
class TestOrvanViewCodeNavigator : public QObject
{
    Q_OBJECT
private:
    // Only a name for the node: the text is always passed beside it, so no such file is needed.
    const QString file = QStringLiteral("/project/main.orv");

private slots:
    void outlineOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("a body with its local, then a global")
            << QStringLiteral("' demo\n\n\nSUB Init\n  BYTE counter\nEND SUB\n\nbyte flag\n")
            << QStringList{"Tasks/Subs", "  [3] SUB Init", "    [4]   BYTE counter", "Global Variables", "  [7] byte flag"};
        // SUB 1x opens no body, so BYTE a counts as global. The small letters of task and end show
        // that case does not matter.
        QTest::newRow("a digit after the blank is no head, a task is")
            << QStringLiteral("SUB 1x\nBYTE a\ntask main\nBYTE b\nend")
            << QStringList{"Global Variables", "  [1] BYTE a", "Tasks/Subs", "  [2] task main", "    [3] BYTE b"};
        QTest::newRow("ENDIF keeps the body open, End If ends it")
            << QStringLiteral("TASK main\n IF x THEN\n  BYTE a\n ENDIF\n WORD b\n End If\nLONG g\nENDSUB\n")
            << QStringList{"Tasks/Subs", "  [0] TASK main", "    [2]   BYTE a", "    [4]  WORD b", "Global Variables",
                           "  [6] LONG g"};
        QTest::newRow("leading tabs are kept")
            << QStringLiteral("\tSTRING s$\nSUB x\n\t\tREAL r\nEND")
            << QStringList{"Global Variables", "  [0] \\tSTRING s$", "Tasks/Subs", "  [1] SUB x", "    [2] \\t\\tREAL r"};
        QTest::newRow("CR LF lines lose their CR, numbers stay the editor's")
            << QStringLiteral("SUB Init\r\n  BYTE counter\r\nEND SUB\r\n\r\n#define MAX 10\r\n")
            << QStringList{"Tasks/Subs", "  [0] SUB Init", "    [1]   BYTE counter", "Defines", "  [4] #define MAX 10"};
        QTest::newRow("CR alone ends a line too")
            << QStringLiteral("fifo f\rSUB s\rEND\rbyte b")
            << QStringList{"Global Variables", "  [0] fifo f", "  [3] byte b", "Tasks/Subs", "  [1] SUB s"};
        // The define goes to its own group even from inside a body and does not close it. SUB
        // inner, met in an open body, is neither listed nor starts a new one, so DATALABEL d still
        // belongs to TASK a.
        QTest::newRow("a define inside a body, a head inside a body, an end outside")
            << QStringLiteral("END\nTASK a\n  #DEFINE X 1\nSUB inner\nDATALABEL d\nEnd\nArray q(3)")
            << QStringList{"Tasks/Subs", "  [1] TASK a", "    [4] DATALABEL d", "Defines", "  [2]   #DEFINE X 1",
                           "Global Variables", "  [6] Array q(3)"};
        // A keyword must be a whole word with something after it, so a bare #define or byte gives
        // nothing. An underscore may begin a name, and DATA is listed although a digit follows.
        QTest::newRow("words that only begin like a keyword")
            << QStringLiteral("bytes x\nSUBx y\nsub_y\n#defined\n#define\nbyte\nTASK _t1\nDATA 1,2\nEND_x\nENDE\nend;")
            << QStringList{"Tasks/Subs", "  [6] TASK _t1", "    [7] DATA 1,2"};
        // A group exists only once it has an entry, so the file node stays without children here.
        QTest::newRow("nothing to outline") << QStringLiteral("PRINT \"hello\"\n\n") << QStringList{};
        QTest::newRow("empty text") << QString() << QStringList{};
    }

    void outlineOfText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        Nav nav;
        nav.slotAddToCodeNavigator(file, text);
        // The file gets its node even when the outline is empty.
        QCOMPARE(nav.topLevelItemCount(), 1);
        QTreeWidgetItem *node = nav.topLevelItem(0);
        QCOMPARE(node->text(0), QStringLiteral("main.orv"));
        // 75 is QFont::Bold on the scale that runs from 0 to 99.
        QCOMPARE(node->font(0).weight(), 75);
        QCOMPARE(node->data(0, Nav::CodeNavigatorPathRole).toString(), file);
        QCOMPARE(node->data(0, Nav::CodeNavigatorLineRole).toInt(), -1);
        QCOMPARE(outline(node), expected);
    }

    void sameFileInAnotherCaseKeepsOneNodeAndSelectsIt()
    {
        Nav nav;
        nav.slotAddToCodeNavigator(file, QStringLiteral("byte a"));
        nav.slotAddToCodeNavigator(QStringLiteral("/project/other.orv"), QStringLiteral("byte o"));
        // Adding a file moves the selection to its node, away from the one before.
        QCOMPARE(nav.selectedItems(), QList<QTreeWidgetItem *>{nav.topLevelItem(1)});
        nav.slotAddToCodeNavigator(QStringLiteral("/PROJECT/Main.ORV"), QStringLiteral("word w"));
        QCOMPARE(nav.topLevelItemCount(), 2);
        QCOMPARE(nav.selectedItems(), QList<QTreeWidgetItem *>{nav.topLevelItem(0)});
        // The second text replaces the first in the same node, so byte a is gone.
        QCOMPARE(outline(nav.topLevelItem(0)), (QStringList{"Global Variables", "  [0] word w"}));

        // An update for a file in the tree rebuilds it without touching the selection; one for a
        // file that is not there changes nothing.
        nav.slotUpdateCodeNavigator(QStringLiteral("/project/other.orv"), QStringLiteral("long l"));
        QCOMPARE(outline(nav.topLevelItem(1)), (QStringList{"Global Variables", "  [0] long l"}));
        QCOMPARE(nav.selectedItems(), QList<QTreeWidgetItem *>{nav.topLevelItem(0)});
        nav.slotUpdateCodeNavigator(QStringLiteral("/project/absent.orv"), QStringLiteral("long l"));
        QCOMPARE(nav.topLevelItemCount(), 2);
    }

    void expandStatesSurviveRebuilds()
    {
        Nav nav;
        QString text = QStringLiteral("byte g\nSUB one\nbyte a\nEND\nSUB two\nbyte b\nEND\n");
        nav.slotAddToCodeNavigator(file, text);
        nav.slotAddToCodeNavigator(QStringLiteral("/project/lib.inc"), QStringLiteral("SUB lib\nbyte l\nEND"));
        QTreeWidgetItem *main = nav.topLevelItem(0);
        QTreeWidgetItem *lib = nav.topLevelItem(1);
        // Every expanded state below is set by the test, so a state found after the rebuild must
        // have been carried over.
        QVERIFY(!main->isExpanded()); // a new file node starts collapsed
        main->setExpanded(true);
        childWithText(main, QStringLiteral("Tasks/Subs"))->setExpanded(true);
        childWithText(childWithText(main, QStringLiteral("Tasks/Subs")), QStringLiteral("SUB one"))->setExpanded(true);
        lib->setExpanded(true);

        // Typing in the first file: a line more above the subroutines, the head of the second
        // changed, a new subroutine at the end.
        nav.slotUpdateCodeNavigator(file, QStringLiteral("' new\n") + text.replace(QLatin1String("SUB two"), QLatin1String("SUB Two"))
                                              + QStringLiteral("SUB three\nbyte c\nEND\n"));
        // Looked up again because the update may have put new items in place of the old ones.
        main = nav.topLevelItem(0);
        QTreeWidgetItem *tasks = childWithText(main, QStringLiteral("Tasks/Subs"));
        QVERIFY(main->isExpanded());
        QVERIFY(tasks->isExpanded());
        QVERIFY(!childWithText(main, QStringLiteral("Global Variables"))->isExpanded());
        QVERIFY(childWithText(tasks, QStringLiteral("SUB one"))->isExpanded());
        QVERIFY(!childWithText(tasks, QStringLiteral("SUB Two"))->isExpanded());
        QVERIFY(!childWithText(tasks, QStringLiteral("SUB three"))->isExpanded());
        QCOMPARE(childWithText(tasks, QStringLiteral("SUB one"))->data(0, Nav::CodeNavigatorLineRole).toInt(), 2);
        // The other file keeps its state through the first file's rebuild.
        QVERIFY(nav.topLevelItem(1)->isExpanded());
        // The group of the same name in the first file is expanded, so states must be kept apart
        // by file.
        QVERIFY(!childWithText(nav.topLevelItem(1), QStringLiteral("Tasks/Subs"))->isExpanded());
    }

    void deleteRemovesFileNodesOnly()
    {
        Nav nav;
        nav.slotAddToCodeNavigator(file, QStringLiteral("SUB s\nbyte b\nEND"));
        QTreeWidgetItem *group = nav.topLevelItem(0)->child(0);
        // One item of each kind below the file: the group, the subroutine and its local. The
        // pointers stay good through the loop because none of the key presses may change the tree.
        for (QTreeWidgetItem *item : {group, group->child(0), group->child(0)->child(0)}) {
            nav.clearSelection();
            item->setSelected(true);
            QTest::keyClick(&nav, Qt::Key_Delete);
            QCOMPARE(nav.topLevelItemCount(), 1);
        }
        nav.clearSelection();
        nav.topLevelItem(0)->setSelected(true);
        QTest::keyClick(&nav, Qt::Key_Delete);
        QCOMPARE(nav.topLevelItemCount(), 0);
    }

    void enterEmitsTheItemAndItsLine_data()
    {
        QTest::addColumn<QList<int>>("path"); // child indices from the file node; empty: the file node
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("line");
        QTest::newRow("leaf, Return") << QList<int>{0, 0, 0} << int(Qt::Key_Return) << 4;
        QTest::newRow("subroutine, Enter") << QList<int>{0, 0} << int(Qt::Key_Enter) << 3;
        // Groups and file nodes send the signal as well, with -1 for the line they do not have.
        QTest::newRow("group") << QList<int>{0} << int(Qt::Key_Return) << -1;
        QTest::newRow("file") << QList<int>{} << int(Qt::Key_Return) << -1;
    }

    void enterEmitsTheItemAndItsLine()
    {
        QFETCH(QList<int>, path);
        QFETCH(int, key);
        QFETCH(int, line);
        Nav nav;
        nav.slotAddToCodeNavigator(file, QStringLiteral("\n\n\nSUB Init\n  BYTE counter\nEND SUB\n"));
        QTreeWidgetItem *item = nav.topLevelItem(0);
        // An empty path leaves the item at the file node.
        for (int index : path)
            item = item->child(index);
        nav.clearSelection();
        item->setSelected(true);
        QList<QPair<QTreeWidgetItem *, int>> emitted;
        connect(&nav, &Nav::enterPressed, this, [&emitted](QTreeWidgetItem *i, int l) { emitted.append({i, l}); });
        QTest::keyClick(&nav, Qt::Key(key));
        QCOMPARE(emitted.size(), 1);
        QCOMPARE(emitted.at(0).first, item);
        QCOMPARE(emitted.at(0).second, line);

        nav.clearSelection();
        // With nothing selected the key must send nothing, even if the tree still has a current
        // item from before.
        QTest::keyClick(&nav, Qt::Key(key));
        QCOMPARE(emitted.size(), 1);
    }

    void clickOnEmptySpaceClearsTheSelection()
    {
        Nav nav;
        nav.resize(300, 300);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        nav.slotAddToCodeNavigator(file, QStringLiteral("byte a"));
        QCOMPARE(nav.selectedItems().size(), 1);
        // The new file node is collapsed and takes one row at the top, so a point 10 pixels above
        // the lower edge of a 300 pixel view hits no item.
        QTest::mouseClick(nav.viewport(), Qt::LeftButton, {}, QPoint(10, nav.viewport()->height() - 10));
        QVERIFY(nav.selectedItems().isEmpty());
        QTest::mouseClick(nav.viewport(), Qt::LeftButton, {}, nav.visualItemRect(nav.topLevelItem(0)).center());
        QCOMPARE(nav.selectedItems(), QList<QTreeWidgetItem *>{nav.topLevelItem(0)});
    }

    void savesRebuildRenameOrRemove_data()
    {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("shownName"); // empty: the node is gone
        QTest::addColumn<QString>("path");
        QTest::newRow("saved under its name") << file << file << "main.orv" << file;
        // The ending is accepted in capitals, and the node is renamed in place instead of being
        // added again.
        QTest::newRow("saved as .INC") << file << "/project/Lib.INC"
                                       << "Lib.INC"
                                       << "/project/Lib.INC";
        // A name ending in .txt has no place in the tree, so the save removes the node.
        QTest::newRow("saved as .txt") << file << "/project/notes.txt" << QString() << QString();
        // Neither name is known, so the save adds nothing and leaves the node of main.orv as it
        // was.
        QTest::newRow("a file not in the tree") << "/project/absent.orv"
                                                << "/project/absent2.orv"
                                                << "main.orv" << file;
    }

    void savesRebuildRenameOrRemove()
    {
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(QString, shownName);
        QFETCH(QString, path);
        Nav nav;
        nav.slotAddToCodeNavigator(file, QStringLiteral("byte a"));
        nav.updateSavedFile(oldName, newName, QStringLiteral("word w"));
        if (shownName.isEmpty()) {
            QCOMPARE(nav.topLevelItemCount(), 0);
            return;
        }
        QCOMPARE(nav.topLevelItemCount(), 1);
        QTreeWidgetItem *node = nav.topLevelItem(0);
        QCOMPARE(node->text(0), shownName);
        QCOMPARE(node->data(0, Nav::CodeNavigatorPathRole).toString(), path);
        // The key has to follow the path after a rename, or later updates under the new name would
        // miss the node. It keeps its capitals, as /project/Lib.INC shows.
        QCOMPARE(node->data(0, Nav::CodeNavigatorKeyRole).toString(), path);
        // Only a save of the file in the tree brings in the new text; otherwise the old outline
        // must still be there.
        const bool rebuilt = oldName == file;
        QCOMPARE(outline(node), rebuilt ? QStringList({"Global Variables", "  [0] word w"})
                                        : QStringList({"Global Variables", "  [0] byte a"}));
    }

    void saveUnderANameInTheTreeRebuildsThatNode()
    {
        // Saving the first file under the second's name rebuilds the second and leaves the first
        // alone: renaming the first would give the file two nodes.
        Nav nav;
        nav.slotAddToCodeNavigator(file, QStringLiteral("byte a"));
        nav.slotAddToCodeNavigator(QStringLiteral("/project/b.orv"), QStringLiteral("byte b"));
        // The old name has a node and so has the new one; the new name wins, and both nodes stay
        // in their places.
        nav.updateSavedFile(file, QStringLiteral("/project/b.orv"), QStringLiteral("long l"));
        QCOMPARE(nav.topLevelItem(0)->text(0), QStringLiteral("main.orv"));
        QCOMPARE(outline(nav.topLevelItem(0)), (QStringList{"Global Variables", "  [0] byte a"}));
        QCOMPARE(outline(nav.topLevelItem(1)), (QStringList{"Global Variables", "  [0] long l"}));
    }

    void removingByNameAndClearing()
    {
        Nav nav;
        nav.slotAddToCodeNavigator(file, QStringLiteral("byte a"));
        nav.slotAddToCodeNavigator(QStringLiteral("/project/b.orv"), QStringLiteral("byte b"));
        // The name matches in another case, as it does when a file is added.
        nav.slotRemoveFile(QStringLiteral("/PROJECT/b.orv"));
        QCOMPARE(nav.topLevelItemCount(), 1);
        QCOMPARE(nav.topLevelItem(0)->text(0), QStringLiteral("main.orv"));
        // Removing an unknown file is allowed and changes nothing.
        nav.slotRemoveFile(QStringLiteral("/project/absent.orv"));
        QCOMPARE(nav.topLevelItemCount(), 1);
        nav.slotRemoveAll();
        QCOMPARE(nav.topLevelItemCount(), 0);
    }

    void contextMenuEnablesWhatApplies()
    {
        Nav nav;
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        // In an empty tree there is nothing to remove or clear, so both entries are disabled.
        QCOMPARE(menuStates(nav), qMakePair(false, false));
        nav.slotAddToCodeNavigator(file, QStringLiteral("byte a"));
        // No click is needed for Remove to be enabled, since adding the file has selected its
        // node.
        QCOMPARE(menuStates(nav), qMakePair(true, true));
        nav.clearSelection();
        nav.topLevelItem(0)->child(0)->setSelected(true);
        // The selected item is a group, and Remove applies to file nodes only, as the Delete key
        // does. Clear needs no selection, just a tree that is not empty.
        QCOMPARE(menuStates(nav), qMakePair(false, true));
        nav.clearSelection();
        QCOMPARE(menuStates(nav), qMakePair(false, true));
    }
};

QTEST_MAIN(TestOrvanViewCodeNavigator)
#include "tst_orvanviewcodenavigator.moc"
