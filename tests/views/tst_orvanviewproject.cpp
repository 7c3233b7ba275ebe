/*
 * Feeds source files from disk to an OrvanViewProject and checks the model behind its tree view
 * once the jobs on the thread pool are done. Adding a file disables the style box at once and the
 * end of the work enables it again, which waitIdle() uses as its sign; checks on a result
 * therefore come after that wait. describe() turns the model into lines of text that are compared
 * with expected lists. The style box switches between the include tree (index 0) and the sorted
 * list (index 1), and several tests move between the two because the list is built from the tree.
 */
#include "TestTimeouts.h"
#include "views/OrvanViewProject.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyle>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>

namespace {

// ORVAN_SOURCE_DIR has to be defined by the build as a string literal, because it is joined with
// the rest of the path at compile time.
const QString example = QStringLiteral(ORVAN_SOURCE_DIR "/examples/project");

QString examplePath(const QString &name)
{
    return example + QLatin1Char('/') + name;
}

// A view whose "Add file..." dialog answers with the files the test gives it.
class TestedProjectView : public OrvanViewProject
{
public:
    using OrvanViewProject::OrvanViewProject;
    // The files the dialog answers with. Left empty, it stands for a cancelled dialog.
    QStringList chosen;
    // Caption, folder and filter of the latest call, in this order.
    QStringList askedWith;

protected:
    // Replaces the modal dialog, which would wait for a user and stop the test.
    QStringList askOpenFiles(const QString &caption, const QString &folder, const QString &filter) override
    {
        askedWith = QStringList{caption, folder, filter};
        return chosen;
    }
};

// QIcon has no comparison operator, so icons are drawn at 16 pixels and compared as images.
QImage iconImage(const QVariant &decoration)
{
    return decoration.value<QIcon>().pixmap(16).toImage();
}

// The shown model, one line per node: its depth by two blanks, its name, " [W]" for the
// warning icon, " [E]" for the critical icon, " *" when bold, then " | " and its tool tip
// when it has one.
QStringList describe(const QAbstractItemModel *model, const QModelIndex &parent = {}, int depth = 0)
{
    // The two standard icons are drawn once per call, in the same way as those of the rows, so
    // that equal icons give equal images.
    const QImage warning = iconImage(qApp->style()->standardIcon(QStyle::SP_MessageBoxWarning));
    const QImage critical = iconImage(qApp->style()->standardIcon(QStyle::SP_MessageBoxCritical));
    QStringList lines;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        QString line = QString(depth * 2, QLatin1Char(' ')) + index.data().toString();
        const QVariant decoration = index.data(Qt::DecorationRole);
        // A row without an icon may return no value or an empty icon; both leave the line
        // unmarked.
        if (decoration.isValid() && !decoration.value<QIcon>().isNull()) {
            const QImage image = iconImage(decoration);
            // An icon that is neither of the two shows as [?], so an unexpected one makes the
            // comparison fail instead of going unnoticed.
            line += image == warning ? QStringLiteral(" [W]") : image == critical ? QStringLiteral(" [E]")
                                                                                  : QStringLiteral(" [?]");
        }
        // 75 is the weight of a bold font on the scale of 0 to 99 that Qt 5 uses.
        if (index.data(Qt::FontRole).value<QFont>().weight() == 75)
            line += QStringLiteral(" *");
        const QString tip = index.data(Qt::ToolTipRole).toString();
        if (!tip.isEmpty())
            line += QStringLiteral(" | ") + tip;
        lines << line;
        // The children follow directly after their parent, one level deeper, so the lines have the
        // order of a fully expanded tree.
        lines << describe(model, index, depth + 1);
    }
    return lines;
}

} // namespace

// The project view over the example project with the real preprocessor on the thread pool:
// trees and sorted lists, warnings and errors, the queue of added files and the actions.
class TestOrvanViewProject : public QObject
{
    Q_OBJECT
private:
    // Looked up by type alone, like the tree below, so the view needs no object names, but a
    // second combo box in it could be found instead.
    static QComboBox *styleBox(OrvanViewProject &view) { return view.findChild<QComboBox *>(); }
    static QTreeView *tree(OrvanViewProject &view) { return view.findChild<QTreeView *>(); }
    // Finds an action by its exact current text and returns null when there is none. Some texts
    // change with the editor's file or the selection, so the lookup has to be repeated after such
    // a change.
    static QAction *action(OrvanViewProject &view, const QString &text)
    {
        for (QAction *a : view.findChildren<QAction *>()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }

    // Waits until no job runs and the view shows its result.
    static bool waitIdle(OrvanViewProject &view)
    {
        // qWaitFor() keeps the event loop running, which results from another thread need in order
        // to reach the view. The box is already disabled when the call that adds files returns, so
        // the wait cannot end too early.
        return QTest::qWaitFor([&] { return styleBox(view)->isEnabled(); }, scaledTimeout(30000));
    }

    // QComboBox emits activated() only when a user picks an entry, not when the index is set by
    // code, so the signal is sent by hand.
    static void chooseStyle(OrvanViewProject &view, int index)
    {
        styleBox(view)->setCurrentIndex(index);
        emit styleBox(view)->activated(index);
    }

    // Replaces the selection with exactly these rows. The indexes must come from the model as it
    // is now, because a finished job or a change of style can replace its rows.
    static void select(OrvanViewProject &view, const QList<QModelIndex> &indexes)
    {
        QItemSelectionModel *selection = tree(view)->selectionModel();
        selection->clearSelection();
        for (const QModelIndex &index : indexes)
            selection->select(index, QItemSelectionModel::Select);
    }

    static QModelIndex top(OrvanViewProject &view, int row) { return tree(view)->model()->index(row, 0); }

    // pins.inc appears twice because motor.inc includes it and project.orv does so itself. Neither
    // place carries a warning.
    const QStringList projectTree{"project.orv *", "  motor.inc", "    pins.inc", "  pins.inc"};
    // The three rows named pins.inc are two different files: the first two are the one beside the
    // sources, included twice, and the last is old/pins.inc, whose name clashes with it.
    const QStringList unfinishedTree{
        "unfinished.orv [E] * | File parsing error, Orvan view probably incomplete.", "  pins.inc",
        "  pins.inc [W] | Warning: This file is already included", "  pins.inc [W] | Warning: This filename is not unique"};

private slots:
    // When this check fails, Qt Test skips the other tests, so a wrong source folder shows up once
    // and not in each of them.
    void initTestCase()
    {
        // The example is read in place: a tree job writes nothing beside the sources.
        QVERIFY(QFileInfo::exists(examplePath(QStringLiteral("project.orv"))));
    }

    // Takes two files through the tree, the sorted list and back, and checks the signals sent on
    // the way.
    void treeAndSortedListOfTheExample()
    {
        TestedProjectView view({}, QString(), QString());
        QSignalSpy finished(&view, &OrvanViewProject::signalProjectViewPreprocessorFinished);
        QSignalSpy errors(&view, &OrvanViewProject::signalProjectViewPreprocessorError);
        QSignalSpy progress(&view, &OrvanViewProject::signalPreprocInfo);
        // The files go in against the alphabet. The signals must keep this order, while the view
        // shows project.orv first.
        view.slotUpdateOrAddFilesToView({examplePath(QStringLiteral("unfinished.orv")), examplePath(QStringLiteral("project.orv"))});
        // The box and the cursor are checked before the event loop runs again, so the busy state
        // has to be set within the call itself.
        QVERIFY(!styleBox(view)->isEnabled());
        QCOMPARE(view.cursor().shape(), Qt::WaitCursor);
        QVERIFY(waitIdle(view));
        QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);

        QCOMPARE(finished.count(), 2);
        // The second argument tells the two results apart: 1 for the file with the missing
        // include, 0 for the other.
        QCOMPARE(finished.at(0), (QVariantList{examplePath(QStringLiteral("unfinished.orv")), 1}));
        QCOMPARE(finished.at(1), (QVariantList{examplePath(QStringLiteral("project.orv")), 0}));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0), (QVariantList{QStringLiteral("Error: No such file or directory: display.inc"), 2}));
        QVERIFY(progress.count() >= 2);
        for (const QVariantList &signal : qAsConst(progress))
            QCOMPARE(signal.at(1).toInt(), 3);

        // Sorted on every level after the batch: the twice-included file is shown twice.
        QCOMPARE(describe(tree(view)->model()), projectTree + unfinishedTree);
        QVERIFY(tree(view)->isExpanded(top(view, 0)));
        // The eight rows of the tree come down to five paths. Each file is listed once, where it
        // first appears, and old/pins.inc is kept apart from pins.inc by its folder.
        QCOMPARE(view.projectFiles(),
                 (QStringList{examplePath(QStringLiteral("project.orv")), examplePath(QStringLiteral("motor.inc")),
                              examplePath(QStringLiteral("pins.inc")), examplePath(QStringLiteral("unfinished.orv")),
                              examplePath(QStringLiteral("old/pins.inc"))}));

        // The sorted list: each file once, the first occurrence with its warning.
        chooseStyle(view, 1);
        QVERIFY(waitIdle(view));
        QCOMPARE(describe(tree(view)->model()),
                 (QStringList{"project.orv *", "  motor.inc", "  pins.inc",
                              "unfinished.orv [E] * | File parsing error, Orvan view probably incomplete.", "  pins.inc",
                              "  pins.inc [W] | Warning: This filename is not unique"}));
        // Both rows read pins.inc, so the path role has to show that this one comes from the old
        // folder.
        QCOMPARE(tree(view)->model()->index(1, 0, top(view, 1)).data(OrvanViewProject::FilePathRole).toString(),
                 examplePath(QStringLiteral("old/pins.inc")));
        // The file list always comes from the tree.
        QCOMPARE(view.projectFiles().size(), 5);

        // Going back to the tree needs no wait; the rows are there as soon as the style is chosen.
        chooseStyle(view, 0);
        QCOMPARE(describe(tree(view)->model()), projectTree + unfinishedTree);
    }

    // A file that is already shown is read again and its row replaced. Two top rows remain, and
    // the include that is gone from the source is gone from the view too.
    void addingAFileAgainReplacesItsRow()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The QFile closes when the lambda returns, so the text is on disk before a job reads it.
        const auto write = [&](const QString &name, const QByteArray &text) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        write(QStringLiteral("b.orv"), "#INCLUDE \"one.inc\"\n");
        write(QStringLiteral("a.orv"), "");
        write(QStringLiteral("one.inc"), "");
        write(QStringLiteral("two.inc"), "");
        OrvanViewProject view({}, QString(), QString());
        view.slotUpdateOrAddFilesToView({dir.filePath(QStringLiteral("b.orv")), dir.filePath(QStringLiteral("a.orv"))});
        QVERIFY(waitIdle(view));
        QCOMPARE(describe(tree(view)->model()), (QStringList{"a.orv *", "b.orv *", "  one.inc"}));
        // Opening with WriteOnly empties the file first, so the include of one.inc does not
        // survive.
        write(QStringLiteral("b.orv"), "#INCLUDE \"two.inc\"\n");
        view.slotUpdateOrAddFileToView(dir.filePath(QStringLiteral("b.orv")));
        QVERIFY(waitIdle(view));
        QCOMPARE(describe(tree(view)->model()), (QStringList{"a.orv *", "b.orv *", "  two.inc"}));
    }

    // An include through ".." names its file by the path that the editor, the navigator and the
    // search use for it too, so that they take it for the file that they know.
    void includesThroughTheParentFolderHaveCleanPaths()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid() && QDir(dir.path()).mkpath(QStringLiteral("sub")));
        const auto write = [&](const QString &name, const QByteArray &text) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        // One include goes up a folder and one names the current folder. Neither the ".." nor the
        // "." may remain in the paths expected below.
        write(QStringLiteral("sub/main.orv"), "#INCLUDE \"../shared.inc\"\n#INCLUDE \"./local.inc\"\n");
        write(QStringLiteral("shared.inc"), "");
        write(QStringLiteral("sub/local.inc"), "");
        OrvanViewProject view({}, QString(), QString());
        view.slotUpdateOrAddFileToView(dir.filePath(QStringLiteral("sub/main.orv")));
        QVERIFY(waitIdle(view));
        QCOMPARE(describe(tree(view)->model()), (QStringList{"main.orv *", "  local.inc", "  shared.inc"}));
        const QStringList files{dir.filePath(QStringLiteral("sub/main.orv")), dir.filePath(QStringLiteral("sub/local.inc")),
                                dir.filePath(QStringLiteral("shared.inc"))};
        QCOMPARE(view.projectFiles(), files);

        QSignalSpy clicked(&view, &OrvanViewProject::signalProjectViewNodeClicked);
        QSignalSpy navigator(&view, &OrvanViewProject::signalCodeNavigatorRequested);
        // Row 1 is shared.inc, because local.inc sorts before it.
        const QModelIndex shared = tree(view)->model()->index(1, 0, top(view, 0));
        emit tree(view)->doubleClicked(shared);
        select(view, {shared});
        action(view, QStringLiteral("Add to code navigator"))->trigger();
        // value(0) gives an empty list when no signal came, so the comparison fails with a message
        // where at(0) would run past the end.
        QCOMPARE(clicked.value(0).value(0).toString(), files.at(2));
        QCOMPARE(navigator.value(0).value(0).toString(), files.at(2));
    }

    // Files may arrive while a job or a conversion is running. They must wait their turn and none
    // may be lost.
    void filesAddedWhileBusyAreQueued()
    {
        OrvanViewProject view({}, QString(), QString());
        QSignalSpy finished(&view, &OrvanViewProject::signalProjectViewPreprocessorFinished);
        view.slotUpdateOrAddFileToView(examplePath(QStringLiteral("project.orv")));
        // While the first job runs.
        view.slotUpdateOrAddFilesToView({examplePath(QStringLiteral("unfinished.orv"))});
        QVERIFY(waitIdle(view));
        QCOMPARE(finished.count(), 2);
        QCOMPARE(view.projectFiles().size(), 5);

        // While the sorted list is being built: the end of the first batch starts the conversion,
        // and the file added right then waits for it.
        view.slotUpdateOrAddFileToView(examplePath(QStringLiteral("project.orv")));
        QVERIFY(waitIdle(view));
        chooseStyle(view, 1);
        QVERIFY(waitIdle(view));
        bool added = false;
        // Runs at the first finished signal of the next batch. The flag stops it from adding the
        // file again when that file's own signal arrives.
        connect(&view, &OrvanViewProject::signalProjectViewPreprocessorFinished, this, [&] {
            if (!added) {
                added = true;
                // The view is still busy here, so the call on the next line has to go into the
                // queue.
                QVERIFY(!styleBox(view)->isEnabled());
                view.slotUpdateOrAddFileToView(examplePath(QStringLiteral("project.orv")));
            }
        });
        view.slotUpdateOrAddFileToView(examplePath(QStringLiteral("unfinished.orv")));
        // Five signals are due: two from the first part, one for the file added alone and two from
        // the last round. Waiting for the box alone would not prove that the queued file had its
        // turn.
        QVERIFY(QTest::qWaitFor([&] { return finished.count() == 5 && styleBox(view)->isEnabled(); }, scaledTimeout(30000)));
        // Six rows is the size of the sorted list of both files, so the view is still in that
        // style and nothing is doubled.
        QCOMPARE(describe(tree(view)->model()).size(), 6);
    }

    // Works through the keyboard shortcuts and actions that change the set of files, first in the
    // tree and then in the sorted list.
    void refreshRemoveAndClear()
    {
        TestedProjectView view({}, QString(), QString());
        view.show();
        view.activateWindow();
        // Qt runs shortcuts only in the active window, so being visible is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QSignalSpy finished(&view, &OrvanViewProject::signalProjectViewPreprocessorFinished);

        // Ctrl+R on an empty view starts nothing.
        tree(view)->setFocus();
        QTest::keyClick(tree(view), Qt::Key_R, Qt::ControlModifier);
        // A started job would have disabled the box before the key press returned.
        QVERIFY(styleBox(view)->isEnabled());

        view.slotUpdateOrAddFilesToView({examplePath(QStringLiteral("project.orv")), examplePath(QStringLiteral("unfinished.orv"))});
        // Ctrl+R while the jobs run is dropped.
        QTest::keyClick(tree(view), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(waitIdle(view));
        QCOMPARE(finished.count(), 2);

        QTest::keyClick(tree(view), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(waitIdle(view));
        // Refresh All reads both files once more, 2 + 2 = 4 signals, in the order of the rows.
        QCOMPARE(finished.count(), 4);
        QCOMPARE(finished.at(2).at(0).toString(), examplePath(QStringLiteral("project.orv")));

        // Refresh selected takes top files only.
        select(view, {top(view, 1), tree(view)->model()->index(0, 0, top(view, 0))});
        action(view, QStringLiteral("Refresh selected"))->trigger();
        QVERIFY(waitIdle(view));
        QCOMPARE(finished.count(), 5);
        QCOMPARE(finished.at(4).at(0).toString(), examplePath(QStringLiteral("unfinished.orv")));

        // Delete with only an include selected removes nothing; with a top file, that file.
        select(view, {tree(view)->model()->index(0, 0, top(view, 0))});
        QTest::keyClick(tree(view), Qt::Key_Delete);
        QCOMPARE(tree(view)->model()->rowCount(), 2);
        // Removing project.orv also takes its includes away, so the rows of unfinished.orv are
        // left on their own.
        select(view, {top(view, 0)});
        QTest::keyClick(tree(view), Qt::Key_Delete);
        QCOMPARE(describe(tree(view)->model()), unfinishedTree);

        // Removed from the sorted list only, the file is back with the tree.
        view.slotUpdateOrAddFileToView(examplePath(QStringLiteral("project.orv")));
        QVERIFY(waitIdle(view));
        chooseStyle(view, 1);
        QVERIFY(waitIdle(view));
        // The list is a separate copy of the tree's content. Deleting a row from it leaves the
        // tree as it was, as the return to style 0 shows.
        select(view, {top(view, 0)});
        QTest::keyClick(tree(view), Qt::Key_Delete);
        QCOMPARE(tree(view)->model()->rowCount(), 1);
        chooseStyle(view, 0);
        QCOMPARE(describe(tree(view)->model()), projectTree + unfinishedTree);

        action(view, QStringLiteral("Clear"))->trigger();
        QCOMPARE(tree(view)->model()->rowCount(), 0);
        // QStandardItemModel::clear() drops the headers along with the rows, so the title has to
        // be there again afterwards.
        QCOMPARE(tree(view)->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Projects"));
        QVERIFY(view.projectFiles().isEmpty());

        view.slotUpdateOrAddFileToView(examplePath(QStringLiteral("project.orv")));
        QVERIFY(waitIdle(view));
        chooseStyle(view, 1);
        QVERIFY(waitIdle(view));
        // Unlike Delete, Clear empties the tree too, even when it is chosen in the list.
        // projectFiles() reads the tree and proves it.
        action(view, QStringLiteral("Clear"))->trigger();
        QCOMPARE(tree(view)->model()->rowCount(), 0);
        QVERIFY(view.projectFiles().isEmpty());
    }

    void doubleClickAndCodeNavigatorRequest()
    {
        OrvanViewProject view({}, QString(), QString());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.slotUpdateOrAddFileToView(examplePath(QStringLiteral("project.orv")));
        QVERIFY(waitIdle(view));
        QSignalSpy clicked(&view, &OrvanViewProject::signalProjectViewNodeClicked);
        QSignalSpy navigator(&view, &OrvanViewProject::signalCodeNavigatorRequested);
        // The first include of project.orv, motor.inc.
        const QModelIndex motor = tree(view)->model()->index(0, 0, top(view, 0));
        emit tree(view)->doubleClicked(motor);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toString(), examplePath(QStringLiteral("motor.inc")));

        select(view, {motor});
        action(view, QStringLiteral("Add to code navigator"))->trigger();
        QCOMPARE(navigator.count(), 1);
        QCOMPARE(navigator.at(0).at(0).toString(), examplePath(QStringLiteral("motor.inc")));
        // The navigator takes one file at a time, so with two rows selected the action must not
        // send a request.
        select(view, {motor, top(view, 0)});
        action(view, QStringLiteral("Add to code navigator"))->trigger();
        QCOMPARE(navigator.count(), 1);

        // While a job runs, a double click is dropped.
        view.slotUpdateOrAddFileToView(examplePath(QStringLiteral("project.orv")));
        emit tree(view)->doubleClicked(top(view, 0));
        QCOMPARE(clicked.count(), 1);
        // Waits for the job, so that it does not run on into the next test.
        QVERIFY(waitIdle(view));
    }

    // Describes the menu for four combinations of editor file and selection. The texts themselves
    // change: with one top file selected, Refresh and Remove name it, otherwise they say
    // "selected".
    void contextMenuEntries_data()
    {
        QTest::addColumn<QString>("editorFile");
        QTest::addColumn<QList<int>>("selectedRows"); // top rows; -1 for the first include of row 0
        // Entries as "text" with "-" in front when disabled, hidden ones left out.
        QTest::addColumn<QStringList>("entries");
        // Without an editor file the entry for adding it is missing altogether, and Add all is
        // disabled.
        QTest::newRow("no editor, nothing selected")
            << QString() << QList<int>{}
            << QStringList{"-Refresh selected", "Refresh All", "-Add all", "Add file...", "-Add to code navigator",
                           "-Remove selected", "Clear"};
        // An include file cannot be a top file, so its entry is shown but disabled. Add all is
        // available because the editor has a file.
        QTest::newRow("include file in the editor, one top file")
            << QStringLiteral("/somewhere/lib.inc") << QList<int>{0}
            << QStringList{"Refresh \"project.orv\"", "Refresh All", "-Add \"lib.inc\"", "Add all", "Add file...",
                           "Add to code navigator", "Remove \"project.orv\"", "Clear"};
        QTest::newRow("source in the editor, two top files")
            << QStringLiteral("/somewhere/main.orv") << QList<int>{0, 1}
            << QStringList{"Refresh selected", "Refresh All", "Add \"main.orv\"", "Add all", "Add file...",
                           "-Add to code navigator", "Remove selected", "Clear"};
        // Refresh and Remove apply to top files and stay disabled here, while the navigator
        // accepts an include.
        QTest::newRow("only an include selected")
            << QString() << QList<int>{-1}
            << QStringList{"-Refresh selected", "Refresh All", "-Add all", "Add file...", "Add to code navigator",
                           "-Remove selected", "Clear"};
    }

    void contextMenuEntries()
    {
        QFETCH(QString, editorFile);
        QFETCH(QList<int>, selectedRows);
        QFETCH(QStringList, entries);
        OrvanViewProject view({}, QString(), QString());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.slotUpdateOrAddFilesToView({examplePath(QStringLiteral("project.orv")), examplePath(QStringLiteral("unfinished.orv"))});
        QVERIFY(waitIdle(view));
        view.slotUpdateCurrentEditorFilename(editorFile);
        QList<QModelIndex> indexes;
        for (int row : selectedRows)
            indexes << (row < 0 ? tree(view)->model()->index(0, 0, top(view, 0)) : top(view, row));
        select(view, indexes);

        QStringList shown;
        // Set up before the menu opens, because the request below returns only after the menu has
        // closed. The timer fires in the menu's own event loop, notes the entries and closes it.
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions()) {
                if (!a->isSeparator() && a->isVisible())
                    shown << (a->isEnabled() ? QString() : QStringLiteral("-")) + a->text();
            }
            menu->close();
        });
        // Sent by hand, as a right click would do it. The position plays no part in the entries.
        emit view.customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(shown, entries);
        // Afterwards the shortcuts of Remove and Refresh All work again.
        for (QAction *a : view.actions()) {
            // A disabled action ignores its shortcut. The menu disables Remove when no top file is
            // selected, so that state has to be undone when it closes, or Delete would stop
            // working until the menu is opened again.
            if (!a->shortcut().isEmpty())
                QVERIFY2(a->isEnabled(), qPrintable(a->text()));
        }
    }

    void addActionsAskTheWindowOrTheDialog()
    {
        // The second argument is the editor's file, which gives the first action its name, and the
        // third is the folder in which the dialog starts.
        TestedProjectView view({QStringLiteral("/inc")}, examplePath(QStringLiteral("project.orv")), QStringLiteral("/start"));
        QSignalSpy askAll(&view, &OrvanViewProject::signalAskForAllOrvFiles);
        QSignalSpy askCurrent(&view, &OrvanViewProject::signalUpdateProjectViewForCurrentFile);
        QSignalSpy lastOpened(&view, &OrvanViewProject::signalUpdateLastOpenedFile);
        QSignalSpy finished(&view, &OrvanViewProject::signalProjectViewPreprocessorFinished);

        // The view does not add the editor's file by itself; it only sends a signal that asks for
        // it.
        action(view, QStringLiteral("Add \"project.orv\""))->trigger();
        QCOMPARE(askCurrent.count(), 1);

        // Cancelled dialog: nothing.
        action(view, QStringLiteral("Add file..."))->trigger();
        QCOMPARE(view.askedWith, (QStringList{"Open files", "/start", "Orv files (*.orv)"}));
        QCOMPARE(lastOpened.count(), 0);

        view.slotUpdateFilePath(QStringLiteral("/elsewhere"));
        view.chosen = QStringList{examplePath(QStringLiteral("unfinished.orv")), examplePath(QStringLiteral("project.orv"))};
        action(view, QStringLiteral("Add file..."))->trigger();
        // The new folder counts from the next dialog on.
        QCOMPARE(view.askedWith.at(1), QStringLiteral("/elsewhere"));
        QCOMPARE(lastOpened.count(), 1);
        // Of several chosen files the first is reported as last opened, and just once, though both
        // are added.
        QCOMPARE(lastOpened.at(0).at(0).toString(), examplePath(QStringLiteral("unfinished.orv")));
        QVERIFY(waitIdle(view));
        QCOMPARE(finished.count(), 2);

        action(view, QStringLiteral("Add all"))->trigger();
        QCOMPARE(askAll.count(), 1);
        // Add all empties the view before the answer to its signal arrives; the two files shown
        // until now are gone.
        QCOMPARE(tree(view)->model()->rowCount(), 0);
    }

    // Deletes the view right after its job was started. Twenty rounds give the job and the
    // deletion different chances to overlap.
    void viewGoneWhileItsJobRuns()
    {
        // The job keeps writing its tree after the view has gone; nothing it touches is freed.
        for (int i = 0; i < 20; ++i) {
            auto *view = new OrvanViewProject({}, QString(), QString());
            view->slotUpdateOrAddFileToView(examplePath(QStringLiteral("project.orv")));
            delete view;
        }
        // The jobs outlive their views, so the test waits for the pool to make sure that they all
        // finish while it is still running.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(scaledTimeout(30000)));
    }
};

// Supplies main() and the QApplication. The moc output is included below because the class with
// Q_OBJECT is defined here and not in a header.
QTEST_MAIN(TestOrvanViewProject)
#include "tst_orvanviewproject.moc"
