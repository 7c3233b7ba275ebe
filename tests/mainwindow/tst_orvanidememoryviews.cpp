/*
 * Drives the main window's memory and string docks through their actions, the views' signals and
 * the settings file, without a module. Each test builds its own window and finds views and actions
 * in it by type or object name. init() deletes the settings file before each test, since a window
 * reads its view states from there and writes them back on saving or closing. The settings test
 * relies on that order: it writes the file first, then constructs the window, then compares what
 * storedWorkspace() reads back.
 */
#include "CopiedText.h"
#include "IsolatedHome.h"
#include "app/SettingsStore.h"
#include "app/settings/IdeSettings.h"
#include "app/settings/SettingsDocument.h"
#include "app/theme/Theme.h"
#include "mainwindow/OrvanIDE.h"
#include "views/OrvanViewFlashSectors.h"
#include "views/OrvanViewMemory.h"
#include "views/OrvanViewString.h"
#include "views/OrvanViewTextEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// The docks "Flash memory" and "Evaluate string" of the main window: made on first use from the
// states the settings file kept, shown and hidden by their View actions, fed by the hidden test
// pattern and a sector click, and their states written back when the settings are saved.
class TestOrvanIDEMemoryViews : public QObject
{
    Q_OBJECT
private:
    // Holds the settings file of the whole run; QTemporaryDir deletes the folder when the test
    // object is destroyed, so it has to outlive the windows.
    QTemporaryDir m_home;

    static QAction *action(OrvanIDE &window, const char *name)
    {
        return window.findChild<QAction *>(QLatin1String(name));
    }

    // QDockWidget::setWidget() makes the dock the parent of its widget, so one step up is enough.
    // A null view, or one whose parent is something else, gives null, which the callers check.
    static QDockWidget *dockOf(QWidget *view)
    {
        return view ? qobject_cast<QDockWidget *>(view->parentWidget()) : nullptr;
    }

    static QString log(OrvanIDE &window)
    {
        auto *view = window.findChild<OrvanViewTextEdit *>();
        return view ? view->toPlainText() : QString();
    }

    // Reads the file from disk anew on each call, so a comparison sees what was really written and
    // not what a window holds in memory. A file that cannot be loaded gives default settings,
    // which differ from the values the test stores.
    static WorkspaceSettings storedWorkspace()
    {
        QDomDocument document;
        if (!SettingsStore::loadDocument(SettingsStore::xmlFilePath(), document))
            return WorkspaceSettings();
        IdeSettings settings;
        WorkspaceSettings workspace;
        SettingsDocument::read(document, settings, workspace);
        return workspace;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useIsolatedHome(m_home);
    }

    void init()
    {
        // A closing window saves its settings; without this, the view states of one test would be
        // the starting point of the next. A missing file is no error here, so the result is not
        // checked.
        QFile::remove(SettingsStore::xmlFilePath());
    }

    void viewActionsShowTheDocks()
    {
        // The braces matter: with round brackets, OrvanIDE window(QString()) would declare a
        // function instead of a window.
        OrvanIDE window{QString()};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.findChild<OrvanViewMemory *>());
        action(window, "actionFlashMemory_view")->setChecked(true);
        action(window, "actionEvaluateString_view")->setChecked(true);
        auto *memory = window.findChild<OrvanViewMemory *>();
        auto *strings = window.findChild<OrvanViewString *>();
        QVERIFY(memory && strings);
        QDockWidget *memoryDock = dockOf(memory);
        QDockWidget *stringDock = dockOf(strings);
        QVERIFY(memoryDock && stringDock);
        QCOMPARE(memoryDock->windowTitle(), QStringLiteral("Flash memory"));
        QCOMPARE(stringDock->windowTitle(), QStringLiteral("Evaluate string"));
        QCOMPARE(window.dockWidgetArea(memoryDock), Qt::RightDockWidgetArea);
        QCOMPARE(window.dockWidgetArea(stringDock), Qt::RightDockWidgetArea);
        QVERIFY(window.tabifiedDockWidgets(memoryDock).contains(stringDock));
        QVERIFY2(!log(window).contains(QStringLiteral("The view \"")), qPrintable(log(window)));

        // Without a debug session nothing can be read.
        QVERIFY(!memory->findChild<QPushButton *>(QStringLiteral("readButton"))->isEnabled());
        QVERIFY(!strings->findChild<QPushButton *>(QStringLiteral("readButton"))->isEnabled());
        QVERIFY(!strings->findChild<QComboBox *>(QStringLiteral("nameComboBox"))->isEnabled());

        // Closing a dock unchecks its action; checking it again shows the same view.
        memoryDock->close();
        // Retried because the action may follow the closing of the dock only after events have
        // run.
        QTRY_VERIFY(!action(window, "actionFlashMemory_view")->isChecked());
        action(window, "actionFlashMemory_view")->setChecked(true);
        QVERIFY(memoryDock->isVisible());
        // One view found, and the same pointer as before, proves that the action shows the
        // existing dock again instead of building a second view.
        QCOMPARE(window.findChildren<OrvanViewMemory *>().size(), 1);
        QCOMPARE(window.findChild<OrvanViewMemory *>(), memory);
        action(window, "actionEvaluateString_view")->setChecked(false);
        QVERIFY(!stringDock->isVisible());
    }

    void testPatternAndSectorClick()
    {
        OrvanIDE window{QString()};
        // trigger() ignores the enabled state; the user reaches the action only when it is enabled.
        QVERIFY(action(window, "actionCompile_Message")->isEnabled());
        // Without the view the hidden action does nothing.
        action(window, "actionCompile_Message")->trigger();
        QVERIFY(!window.findChild<OrvanViewMemory *>());

        // A click on a sector of the flash-sector view opens the flash memory view at it.
        window.showFlashSectorsView(true);
        // Offset and size go in as hexadecimal numbers and appear in the boxes as decimal text:
        // 0x20000 is 131072 and 0x1000 is 4096. The memory view does not exist at this point, so
        // the signal has to create it as well as fill it.
        emit window.findChild<OrvanViewFlashSectors *>()->signalSectorClicked(0x20000, 0x1000);
        auto *memory = window.findChild<OrvanViewMemory *>();
        QVERIFY(memory);
        QVERIFY(action(window, "actionFlashMemory_view")->isChecked());
        QCOMPARE(memory->findChild<QComboBox *>(QStringLiteral("orvanViewMemoryAddressComboBox"))->currentText(),
                 QStringLiteral("131072"));
        QCOMPARE(memory->findChild<QComboBox *>(QStringLiteral("orvanViewMemoryLengthComboBox"))->currentText(),
                 QStringLiteral("4096"));

        action(window, "actionCompile_Message")->trigger();
        const QStringList digits = copiedText(*memory->findChild<MemoryViewer *>()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The pattern counts upwards and wraps after each 256 bytes: index 255 shows FF and index
        // 256 shows 00 again. The last index, 199999, is 781 * 256 + 63, and 63 is 3F.
        QCOMPARE(digits.size(), 200000);
        QCOMPARE(digits.at(0), QStringLiteral("00"));
        QCOMPARE(digits.at(255), QStringLiteral("FF"));
        QCOMPARE(digits.at(256), QStringLiteral("00"));
        QCOMPARE(digits.at(199999), QStringLiteral("3F"));
    }

    void viewErrorsReachTheLog()
    {
        OrvanIDE window{QString()};
        window.showFlashMemoryView(true);
        window.showEvaluateStringView(true);
        // The signals are emitted from outside in place of real file errors, so no such files are
        // needed. Two come from the MemoryViewer inside a view and one from the memory view
        // itself; each sender needs its own connection to the log.
        emit window.findChild<OrvanViewMemory *>()->findChild<MemoryViewer *>()->signalError(
            QStringLiteral("Cannot open file /no/such/dump.bin"));
        emit window.findChild<OrvanViewMemory *>()->signalWarning(QStringLiteral("Please choose a length greater than 0"));
        emit window.findChild<OrvanViewString *>()->findChild<MemoryViewer *>()->signalError(
            QStringLiteral("Cannot write file /full/disk.txt"));
        const QString text = log(window);
        QVERIFY2(text.contains(QStringLiteral("Cannot open file /no/such/dump.bin")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Please choose a length greater than 0")));
        QVERIFY(text.contains(QStringLiteral("Cannot write file /full/disk.txt")));
    }

    void programLeavingItsStopGreysTheStrings()
    {
        OrvanIDE window{QString()};
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showEvaluateStringView(true);
        auto *strings = window.findChild<OrvanViewString *>();
        strings->setStringResult(QStringLiteral("a$"), QStringLiteral("abc"), 3, 10, 0);
        auto *viewer = strings->findChild<MemoryViewer *>();
        // The change is judged by pixels: the picture has to differ after the window's signal, and
        // has to equal the first one again once the same result is set anew. So greying touches
        // the look only and ends with the next result.
        QImage before = viewer->viewport()->grab().toImage();
        emit window.signalBasicInstructionPointerDeleted();
        QImage after = viewer->viewport()->grab().toImage();
        QVERIFY(before != after);
        strings->setStringResult(QStringLiteral("a$"), QStringLiteral("abc"), 3, 10, 0);
        QCOMPARE(viewer->viewport()->grab().toImage(), before);
    }

    // The states kept in the settings file fill the views when they are first shown; saving
    // the settings writes what the views hold then. Views never shown keep what was read.
    void statesThroughTheSettingsFile()
    {
        IdeSettings settings;
        WorkspaceSettings stored;
        stored.flashView.addressHistory = QStringList{QStringLiteral("4096")};
        stored.flashView.addressText = QStringLiteral("4096");
        stored.flashView.lengthText = QStringLiteral("64");
        stored.flashView.path = m_home.path();
        stored.flashView.fileFilter = 2;
        stored.stringView.nameHistory = QStringList{QStringLiteral("text$"), QStringLiteral("line$")};
        stored.stringView.nameText = QStringLiteral("line$");
        stored.stringView.wholeString = true;
        QVERIFY(SettingsStore::saveDocument(SettingsStore::xmlFilePath(), SettingsDocument::build(settings, stored)));

        {
            OrvanIDE window{QString()};
            // No view exists yet, so the window has to write back the states it read at its
            // construction. Saving defaults for views that were never opened would lose the user's
            // histories.
            QVERIFY(window.saveSettings());
            QVERIFY(storedWorkspace().flashView == stored.flashView);
            QVERIFY(storedWorkspace().stringView == stored.stringView);

            window.showFlashMemoryView(true);
            auto *memory = window.findChild<OrvanViewMemory *>();
            QVERIFY(memory->viewSettings() == stored.flashView);
            // Changes address and length only. The file filter must still be 2 after saving, and
            // the string view, not shown so far, must still save what was read.
            memory->setAddressAndLength(8192, 16);
            QVERIFY(window.saveSettings());
            QCOMPARE(storedWorkspace().flashView.addressText, QStringLiteral("8192"));
            QCOMPARE(storedWorkspace().flashView.lengthText, QStringLiteral("16"));
            QCOMPARE(storedWorkspace().flashView.fileFilter, 2);
            QVERIFY(storedWorkspace().stringView == stored.stringView);

            window.showEvaluateStringView(true);
            auto *strings = window.findChild<OrvanViewString *>();
            QVERIFY(strings->viewSettings() == stored.stringView);
            strings->addNameToHistory(QStringLiteral("buffer$"));
            // Without the file, whatever storedWorkspace() finds below can only have been written
            // by close().
            QFile::remove(SettingsStore::xmlFilePath());
            QVERIFY(window.close());
        }
        // Closing the window saved them as well.
        const WorkspaceSettings closed = storedWorkspace();
        // A new name goes to the front: buffer$ was added last and now stands before text$ and
        // line$, which keep their order.
        QCOMPARE(closed.stringView.nameHistory, QStringList({"buffer$", "text$", "line$"}));
        QCOMPARE(closed.flashView.addressText, QStringLiteral("8192"));

        OrvanIDE again{QString()};
        again.showEvaluateStringView(true);
        QCOMPARE(again.findChild<OrvanViewString *>()->viewSettings().nameHistory,
                 QStringList({"buffer$", "text$", "line$"}));
    }

    void stringViewFollowsTheTheme()
    {
        OrvanIDE window{QString()};
        window.setThemeName(QStringLiteral("Light"));
        window.showEvaluateStringView(true);
        // The view is already open when the theme changes, so its style sheet has to be set again
        // by the change and not just at construction.
        auto *error = window.findChild<OrvanViewString *>()->findChild<QLineEdit *>(QStringLiteral("errorLineEdit"));
        QCOMPARE(error->styleSheet(), QStringLiteral("QLineEdit { color: #ff0000; }"));
        window.setThemeName(QStringLiteral("Dark"));
        QCOMPARE(error->styleSheet(), QStringLiteral("QLineEdit { color: #ff6b6b; }"));
        window.setThemeName(QStringLiteral("Light"));
    }
};

QTEST_MAIN(TestOrvanIDEMemoryViews)
#include "tst_orvanidememoryviews.moc"
