/*
 * Drives a breakpoint table with clicks, keys and menu choices, and compares its cells and signals
 * with what the list behind it demands. init gives each test a new focused view, the test fills it
 * and listens with QSignalSpy. Much turns on the gap between rows and list indices: a
 * run-to-cursor entry takes an index but gets no row. Menu tests must call answerNextMenu before
 * opening the menu, because the open menu holds up the caller. The macro stands above the includes
 * since Qt Test's header reads it, to send widget mouse events through the window.
 */
#define QTEST_QPA_MOUSE_HANDLING

#include "ShownText.h"
#include "platform/ExactCaseFileInfo.h"
#include "views/OrvanViewBreakpoints.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Reads the entries of the next popup menu, then closes it and triggers the entry named trigger.
void answerNextMenu(QStringList *entries, const QString &trigger = QString())
{
    // The timer has no parent and deletes itself once it has found a menu. It ticks inside the
    // event loop that the open menu runs, so it must be started first, and entries must stay alive
    // until the menu has closed.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, entries, trigger] {
        // Nothing is open on the early ticks, perhaps; the timer then simply tries again 10 ms
        // later.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before anything else, so that no later tick can append the entries a second
        // time. deleteLater is needed because the timer is still sending the signal that runs this
        // code.
        timer->stop();
        timer->deleteLater();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            // The mark for a disabled entry goes only into the recorded text; the search for the
            // trigger below compares the bare text.
            entries->append(action->isSeparator() ? QStringLiteral("-")
                                                  : action->text() + (action->isEnabled() ? "" : " (disabled)"));
            if (!action->isSeparator() && action->text() == trigger)
                chosen = action;
        }
        // Closing ends the menu without a choice, so whatever the test then sees comes from the
        // action's own triggered signal.
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    timer->start();
}

} // namespace

// The breakpoint table: its rows, and the six signals, whose indices are those of the list
// the table was given.
class TestOrvanViewBreakpoints : public QObject
{
    Q_OBJECT
private:
    // Holds real files, because the table shows a name as it is spelt on disk.
    QTemporaryDir m_dir;
    // Made by init and deleted by cleanup around each test function and each of its data rows, so
    // no rows, selection or connections carry over.
    OrvanViewBreakpoints *m_view = nullptr;

    // The line counts from 0, while the table shows it from 1. The blanks around and inside the
    // line text give the table something to tidy.
    Breakpoint breakpoint(const QString &name, int line, bool enabled = true, quint32 passCount = 1)
    {
        Breakpoint b(ExactCaseFileInfo(m_dir.filePath(name)), line);
        b.setEnabled(enabled);
        b.setPassCount(passCount);
        b.setLineText(QStringLiteral("  PRINT   %1  ").arg(line));
        return b;
    }

    static Breakpoint runToCursor(const Breakpoint &where)
    {
        Breakpoint b(where.file(), where.line() + 100);
        b.setRunToCursor(true);
        return b;
    }

    // Five breakpoints in rows 0 to 4; a temporary entry stands before the last two, so that
    // rows 3 and 4 show list indices 4 and 5.
    QList<Breakpoint> listWithTemporaryEntry()
    {
        QList<Breakpoint> list;
        for (int i = 0; i < 3; ++i)
            list << breakpoint(QStringLiteral("main.orv"), i * 10, i != 1);
        list << runToCursor(list.first());
        list << breakpoint(QStringLiteral("lib.inc"), 4) << breakpoint(QStringLiteral("lib.inc"), 8, false);
        return list;
    }

    QPoint cellCentre(int row, int column) const
    {
        // visualRect answers in viewport coordinates, so clicks at this point must go to the
        // viewport and not to the view itself.
        return m_view->visualRect(m_view->model()->index(row, column)).center();
    }

    // A signal's arguments as text: index lists in brackets, the rest as QVariant writes them.
    static QString describe(const QVariantList &arguments)
    {
        QStringList parts;
        for (const QVariant &argument : arguments) {
            // QVariant has no text for a list of int and toString would give an empty string, so
            // the list is written out here. The arguments {2, 1} and false become "[2 1] false"; a
            // signal without arguments gives an empty text.
            if (argument.userType() == qMetaTypeId<QList<int>>()) {
                QStringList numbers;
                for (int n : argument.value<QList<int>>())
                    numbers << QString::number(n);
                parts << QLatin1Char('[') + numbers.join(QLatin1Char(' ')) + QLatin1Char(']');
            } else {
                parts << argument.toString();
            }
        }
        return parts.join(QLatin1Char(' '));
    }

    // Where a row's check box is drawn, as the item delegate finds it.
    QPoint checkBox(int row) const
    {
        QStyleOptionViewItem option;
        option.initFrom(m_view->viewport());
        option.widget = m_view;
        // The cell's rectangle is in viewport coordinates, and therefore so is the box's centre
        // that the style works out from it.
        option.rect = m_view->visualRect(m_view->model()->index(row, 0));
        // Tells the style that the cell has a check box; without this feature the layout leaves no
        // room for one.
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        option.checkState = m_view->item(row, 0)->checkState();
        return m_view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, m_view).center();
    }

    void selectRows(const QList<int> &rows)
    {
        // The old selection has to go first, because a click with Control switches a row over and
        // would deselect one already chosen. For the same reason a row may stand only once in the
        // list. The rows are clicked in the given order, which the menu tests rely on, and in
        // column 2, away from the check boxes.
        m_view->clearSelection();
        for (int row : rows)
            QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(row, 2));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Empty files are enough: the tests give the line texts themselves and need only the names
        // on disk.
        for (const char *name : {"main.orv", "lib.inc"}) {
            QFile file(m_dir.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }

    void init()
    {
        m_view = new OrvanViewBreakpoints;
        m_view->resize(760, 300);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
        QApplication::setActiveWindow(m_view);
        m_view->setFocus();
        // Activation and focus arrive through events, so the check is repeated for a while instead
        // of made once.
        QTRY_VERIFY(m_view->hasFocus());
    }

    void cleanup()
    {
        // Runs after a failed test as well, so the next init starts without a leftover window.
        delete m_view;
        m_view = nullptr;
    }

    // A file name or a source line that looks like markup reads as written in the tips.
    void markupInTipsReadsAsWritten()
    {
        // No file of this name is created, so the tip has to show the name as it was given.
        const QString name = QStringLiteral("<font size=7 color=red>FLASH ERASED<font size=1>.orv");
        Breakpoint marked(ExactCaseFileInfo(m_dir.filePath(name)), 3);
        marked.setLineText(QStringLiteral("PRINT \"<b>bold</b> &amp; more\""));
        m_view->setBreakpoints({marked});
        QCOMPARE(shownText(m_view->item(0, 1)->toolTip()), nativeFilePath(QFileInfo(m_dir.filePath(name))));
        // The &amp; must come out as the five characters typed in the source line. A tip that
        // passed the text on unescaped would show a lone ampersand and a bold word.
        QCOMPARE(shownText(m_view->item(0, 2)->toolTip()), QStringLiteral("PRINT \"<b>bold</b> &amp; more\""));
    }

    void rowsAndToolTips()
    {
        // Spelt MAIN.orv here but main.orv on disk; the row below must show the spelling on disk.
        Breakpoint first(ExactCaseFileInfo(m_dir.filePath(QStringLiteral("MAIN.orv"))), 0);
        first.setLineText(QStringLiteral("  IF  a > b \t THEN "));
        Breakpoint second = breakpoint(QStringLiteral("lib.inc"), 9, false, 5);
        // Replaces the text that breakpoint() has set, for the case of a source line that is empty
        // and so has no tip.
        second.setLineText(QString());
        m_view->setBreakpoints({first, second, runToCursor(first)});
        // Three entries went in, but the run-to-cursor one gets no row.
        QCOMPARE(m_view->rowCount(), 2);

        QCOMPARE(m_view->item(0, 0)->checkState(), Qt::Checked);
        QCOMPARE(m_view->item(1, 0)->checkState(), Qt::Unchecked);
        // The name as found on disk, and the line counted from 1.
        QCOMPARE(m_view->item(0, 1)->text(), QStringLiteral("main.orv:1"));
        QCOMPARE(m_view->item(0, 1)->toolTip(), nativeFilePath(QFileInfo(m_dir.filePath(QStringLiteral("main.orv")))));
        QCOMPARE(m_view->item(1, 1)->text(), QStringLiteral("lib.inc:10"));
        // Blanks at both ends are dropped, and each run of blanks and tabs inside shrinks to one
        // blank.
        QCOMPARE(m_view->item(0, 2)->text(), QStringLiteral("IF a > b THEN"));
        QCOMPARE(m_view->item(0, 2)->toolTip(), QStringLiteral("IF a > b THEN"));
        QVERIFY(m_view->item(1, 2)->toolTip().isEmpty());
        // A pass count of 1 stops every time, so its tip stays empty; 5 gets a tip that explains
        // the number.
        QCOMPARE(m_view->item(0, 3)->text(), QStringLiteral("1"));
        QVERIFY(m_view->item(0, 3)->toolTip().isEmpty());
        QCOMPARE(m_view->item(1, 3)->text(), QStringLiteral("5"));
        QCOMPARE(m_view->item(1, 3)->toolTip(), QStringLiteral("The program stops every 5 times this line is passed."));
        QCOMPARE(m_view->item(1, 3)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        for (int column = 0; column < 4; ++column) {
            QVERIFY(!(m_view->item(0, column)->flags() & Qt::ItemIsEditable));
            // Only column 0 may be checkable, or the other cells would draw boxes of their own.
            QCOMPARE(bool(m_view->item(0, column)->flags() & Qt::ItemIsUserCheckable), column == 0);
        }
        QStringList headers;
        for (int column = 0; column < 4; ++column)
            headers << m_view->horizontalHeaderItem(column)->text();
        QCOMPARE(headers, QStringList({"", "Location", "Source", "Pass count"}));
        QVERIFY(!m_view->verticalHeader()->isVisible());

        // A double click on a cell does not open an editor.
        QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(0, 2));
        QCOMPARE(m_view->item(0, 2)->text(), QStringLiteral("IF a > b THEN"));
        // An open cell editor would be a QLineEdit below the view, so finding none shows that the
        // double click started no editing.
        QVERIFY(!m_view->findChild<QLineEdit *>());
    }

    void deleteKeyGivesIndicesHighestFirst_data()
    {
        QTest::addColumn<bool>("temporaryEntry");
        QTest::addColumn<QList<int>>("expected");
        // Both cases select rows 1 and 3 of five. With the temporary entry at index 3, row 3
        // stands for index 4, hence {4, 1}. The highest index comes first so that entries can be
        // removed in this order without shifting those still to go.
        QTest::newRow("rows are list indices") << false << QList<int>{3, 1};
        QTest::newRow("a temporary entry before row 3") << true << QList<int>{4, 1};
    }

    void deleteKeyGivesIndicesHighestFirst()
    {
        QFETCH(bool, temporaryEntry);
        QFETCH(QList<int>, expected);
        QList<Breakpoint> list = listWithTemporaryEntry();
        // Takes out the run-to-cursor entry, so that rows and indices agree; the table has five
        // rows either way.
        if (!temporaryEntry)
            list.removeAt(3);
        m_view->setBreakpoints(list);
        QCOMPARE(m_view->rowCount(), 5);
        QSignalSpy spy(m_view, &OrvanViewBreakpoints::signalDeleteBreakpoints);
        // Selected from the top down, so the falling order in the signal cannot just be the order
        // of the clicks.
        selectRows({1, 3});
        QTest::keyClick(m_view, Qt::Key_Delete);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<QList<int>>(), expected);
    }

    void clicksAndDoubleClicks()
    {
        m_view->setBreakpoints(listWithTemporaryEntry());
        QSignalSpy switched(m_view, &OrvanViewBreakpoints::signalEnableDisableBreakpoints);
        QSignalSpy goTo(m_view, &OrvanViewBreakpoints::signalGoToBreakpoint);

        // The box of row 4 (list index 5, inactive) becomes checked: one row, active.
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, checkBox(4));
        QCOMPARE(m_view->item(4, 0)->checkState(), Qt::Checked);
        // Setting the box and reporting it must give one signal, not one for the click and another
        // for the changed item.
        QCOMPARE(switched.size(), 1);
        QCOMPARE(switched.at(0).at(0).value<QList<int>>(), QList<int>{5});
        QCOMPARE(switched.at(0).at(1).toBool(), true);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, checkBox(0));
        QCOMPARE(switched.size(), 2);
        QCOMPARE(switched.at(1).at(0).value<QList<int>>(), QList<int>{0});
        // Row 0 began checked, so the click clears its box and the signal carries the new state,
        // false.
        QCOMPARE(switched.at(1).at(1).toBool(), false);

        // Location and Source answer a click with nothing, a double click with the line.
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(3, 1));
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(3, 2));
        QCOMPARE(switched.size(), 2);
        QCOMPARE(goTo.size(), 0);
        QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(3, 1));
        QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1, 2));
        QCOMPARE(goTo.size(), 2);
        // Row 3 lies behind the temporary entry and sends 4, while row 1 lies before it and sends
        // its own number.
        QCOMPARE(goTo.at(0).at(0).toInt(), 4);
        QCOMPARE(goTo.at(1).at(0).toInt(), 1);
    }

    void contextMenuWithoutSelection()
    {
        m_view->setBreakpoints(listWithTemporaryEntry());
        QSignalSpy deleted(m_view, &OrvanViewBreakpoints::signalDeleteBreakpoints);
        QStringList entries;
        // Set up before the slot is called, since the slot does not return until the menu has
        // closed.
        answerNextMenu(&entries, QStringLiteral("Delete breakpoint"));
        m_view->slotCustomMenuRequested(QPoint(5, 5));
        // Without a selection only the entry for the editor and the one for the pass count are
        // disabled. The delete entry stays enabled, and the switch entry reads Enable.
        QCOMPARE(entries, QStringList({"Show in editor (disabled)", "-", "Set pass count... (disabled)", "-",
                                       "Delete breakpoint", "Delete all breakpoints", "-", "Enable breakpoint", "-",
                                       "Enable all breakpoints", "Disable all breakpoints"}));
        QCOMPARE(deleted.size(), 1);
        // The signal is sent even so, with an empty list, so a receiver has to accept one.
        QVERIFY(deleted.at(0).at(0).value<QList<int>>().isEmpty());
    }

    // Each menu entry with a selection: the texts it shows and the signal it sends.
    void contextMenuChoices_data()
    {
        // rows are clicked in the order given. choice is the entry to trigger, and deleteText and
        // switchText are two texts that must be in the menu. signal is a key of the spies map in
        // contextMenuChoices, and payload holds the arguments as describe writes them.
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("deleteText");
        QTest::addColumn<QString>("switchText");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("payload");
        // Rows 0 to 4 show list indices 0, 1, 2, 4 and 5; rows 1 and 4 are unchecked.
        QTest::newRow("show one in the editor") << QList<int>{3} << "Show in editor"
                                                << "Delete breakpoint"
                                                << "Disable breakpoint"
                                                << "goTo"
                                                << "4";
        // Rows 0 and 4 are indices 0 and 5. Row 0 was clicked first and is checked, so the switch
        // entry offers to disable.
        QTest::newRow("pass count of two") << QList<int>{0, 4} << "Set pass count..."
                                           << "Delete selected breakpoints"
                                           << "Disable selected breakpoints"
                                           << "count"
                                           << "[5 0]";
        // This row and the next select the same two breakpoints in opposite order. Row 2 is
        // checked and row 1 is not, so the row clicked first turns the switch to false here and to
        // true there, while the indices stay "[2 1]" in both.
        QTest::newRow("switch decided by the first row, checked")
            << QList<int>{2, 1} << "Disable selected breakpoints"
            << "Delete selected breakpoints"
            << "Disable selected breakpoints"
            << "switch"
            << "[2 1] false";
        QTest::newRow("switch decided by the first row, unchecked")
            << QList<int>{1, 2} << "Enable selected breakpoints"
            << "Delete selected breakpoints"
            << "Enable selected breakpoints"
            << "switch"
            << "[2 1] true";
        QTest::newRow("switch one") << QList<int>{4} << "Enable breakpoint"
                                    << "Delete breakpoint"
                                    << "Enable breakpoint"
                                    << "switch"
                                    << "[5] true";
        QTest::newRow("delete selected") << QList<int>{0, 3} << "Delete selected breakpoints"
                                         << "Delete selected breakpoints"
                                         << "Disable selected breakpoints"
                                         << "delete"
                                         << "[4 0]";
        // The signal has no arguments, so describe gives an empty payload, and the selected row
        // has no bearing on it.
        QTest::newRow("delete all") << QList<int>{0} << "Delete all breakpoints"
                                    << "Delete breakpoint"
                                    << "Disable breakpoint"
                                    << "deleteAll"
                                    << "";
        // Row 1 is unchecked, which shows in the text of the switch entry; the signal itself
        // carries only the new state for the whole list.
        QTest::newRow("enable all") << QList<int>{1} << "Enable all breakpoints"
                                    << "Delete breakpoint"
                                    << "Enable breakpoint"
                                    << "all"
                                    << "true";
        QTest::newRow("disable all") << QList<int>{1} << "Disable all breakpoints"
                                     << "Delete breakpoint"
                                     << "Enable breakpoint"
                                     << "all"
                                     << "false";
    }

    void contextMenuChoices()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QString, choice);
        QFETCH(QString, deleteText);
        QFETCH(QString, switchText);
        QFETCH(QString, signal);
        QFETCH(QString, payload);
        m_view->setBreakpoints(listWithTemporaryEntry());
        QSignalSpy deleted(m_view, &OrvanViewBreakpoints::signalDeleteBreakpoints);
        QSignalSpy deletedAll(m_view, &OrvanViewBreakpoints::signalDeleteAllBreakpoints);
        QSignalSpy switched(m_view, &OrvanViewBreakpoints::signalEnableDisableBreakpoints);
        QSignalSpy goTo(m_view, &OrvanViewBreakpoints::signalGoToBreakpoint);
        QSignalSpy all(m_view, &OrvanViewBreakpoints::signalEnableDisableAllBreakpoints);
        QSignalSpy count(m_view, &OrvanViewBreakpoints::signalSetBreakpointCount);
        // Ties the signal names of the data rows to the spies, so that one loop can check all six.
        const QMap<QString, QSignalSpy *> spies{{"delete", &deleted}, {"deleteAll", &deletedAll}, {"switch", &switched}, {"goTo", &goTo}, {"all", &all}, {"count", &count}};
        selectRows(rows);
        QStringList entries;
        answerNextMenu(&entries, choice);
        m_view->slotCustomMenuRequested(cellCentre(rows.first(), 1));
        QVERIFY2(entries.contains(deleteText), qPrintable(entries.join(", ")));
        QVERIFY2(entries.contains(switchText), qPrintable(entries.join(", ")));
        // A disabled entry is recorded with " (disabled)" after its text and so does not match.
        // The comparison therefore says that the entry is enabled for exactly one selected row.
        QCOMPARE(entries.contains(QStringLiteral("Show in editor")), rows.size() == 1);
        QVERIFY(entries.contains(QStringLiteral("Set pass count...")));
        for (auto it = spies.cbegin(); it != spies.cend(); ++it) {
            // The signals not named must stay silent, which catches an entry wired to two of them.
            QCOMPARE(it.value()->size(), it.key() == signal ? 1 : 0);
            if (it.key() == signal)
                QCOMPARE(describe(it.value()->at(0)), payload);
        }
    }

    void showAndCountNeedASelection()
    {
        m_view->setBreakpoints(listWithTemporaryEntry());
        QSignalSpy goTo(m_view, &OrvanViewBreakpoints::signalGoToBreakpoint);
        QSignalSpy count(m_view, &OrvanViewBreakpoints::signalSetBreakpointCount);
        // Called directly, because the menu disables both entries while nothing is selected and
        // would never get this far.
        m_view->slotGoToBreakpoint();
        m_view->slotSetBreakpointCount();
        selectRows({0, 1});
        // Two rows are as bad as none for going to a line, which needs exactly one target.
        m_view->slotGoToBreakpoint();
        QCOMPARE(goTo.size(), 0);
        QCOMPARE(count.size(), 0);
    }

    // Check boxes follow the list by identity of the entry each row shows.
    void updateCheckStates()
    {
        QList<Breakpoint> list = listWithTemporaryEntry();
        m_view->setBreakpoints(list);
        // Changes only the test's own list; the table learns of it through the call below. The
        // temporary entry is flipped too, but has no row to show it.
        for (Breakpoint &b : list)
            b.setEnabled(!b.isEnabled());
        m_view->updateCheckStates(list);
        const QList<Qt::CheckState> flipped{Qt::Unchecked, Qt::Checked, Qt::Unchecked, Qt::Unchecked, Qt::Checked};
        for (int row = 0; row < 5; ++row)
            QCOMPARE(m_view->item(row, 0)->checkState(), flipped.at(row));

        // Once the temporary entry is gone, the last two rows name entries that moved: they keep
        // their boxes until the view is filled again.
        list.removeAt(3);
        for (Breakpoint &b : list)
            b.setEnabled(true);
        m_view->updateCheckStates(list);
        // The list is now one shorter, while rows 3 and 4 still stand for indices 4 and 5. Index 4
        // holds the breakpoint that was at 5, and index 5 is past the end, so neither row finds
        // its own entry and both keep their boxes. Rows 0 to 2 still match and become checked.
        const QList<Qt::CheckState> after{Qt::Checked, Qt::Checked, Qt::Checked, Qt::Unchecked, Qt::Checked};
        for (int row = 0; row < 5; ++row)
            QCOMPARE(m_view->item(row, 0)->checkState(), after.at(row));
        // With an empty list no index is in range, so every row must be passed over without a
        // change.
        m_view->updateCheckStates({});
        QCOMPARE(m_view->item(3, 0)->checkState(), Qt::Unchecked);
    }

    // A breakpoint appended after a temporary entry names its own list index.
    void addedRowKeepsItsIndex()
    {
        QList<Breakpoint> list{breakpoint(QStringLiteral("main.orv"), 1)};
        m_view->setBreakpoints(list);
        list << runToCursor(list.first()) << breakpoint(QStringLiteral("main.orv"), 7);
        // The row is added at the end of the table, but its index is handed in: row 1 stands for
        // index 2, as the run-to-cursor entry takes index 1.
        m_view->addBreakpointRow(list.last(), list.size() - 1);
        QCOMPARE(m_view->rowCount(), 2);
        QCOMPARE(m_view->item(1, 1)->text(), QStringLiteral("main.orv:8"));
        QSignalSpy goTo(m_view, &OrvanViewBreakpoints::signalGoToBreakpoint);
        // Column 3, the pass count, answers a double click as Location and Source do.
        QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1, 3));
        QCOMPARE(goTo.size(), 1);
        QCOMPARE(goTo.at(0).at(0).toInt(), 2);
        // An empty list must also take away the row added on its own.
        m_view->setBreakpoints({});
        QCOMPARE(m_view->rowCount(), 0);
    }
};

QTEST_MAIN(TestOrvanViewBreakpoints)
#include "tst_orvanviewbreakpoints.moc"
