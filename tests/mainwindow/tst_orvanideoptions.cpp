/*
 * Runs the real main window against a temporary home and work folder and drives its options dialog
 * as a user would, with clicks, typed keys and box selections. A test builds a window, opens the
 * dialog through its menu action, edits pages inside a callback while the dialog is modal, and
 * checks the window afterwards: settings, log, editors, project view, or the settings file. The
 * window subclass answers the restart question itself and records what would be started. The tests
 * share the two folders and the settings file, which is removed after each of them, so a test that
 * needs stored settings builds its second window itself.
 */
#include "IsolatedHome.h"
#include "ModalAnswer.h"
#include "NamedChild.h"
#include "Retype.h"
#include "SettingsFields.h"
#include "WindowTabs.h"
#include "WindowTestFiles.h"
#include "app/SettingsStore.h"
#include "app/theme/Theme.h"
#include "dialogs/GlobalSettingsDialog.h"
#include "editor/OrvanEditor.h"
#include "editor/OrvanLexer.h"
#include "mainwindow/OrvanIDE.h"
#include "views/OrvanViewProject.h"
#include "views/OrvanViewTextEdit.h"

#include "TestTimeouts.h"
#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTreeView>

#include <QtTest>

// The window with the restart question answered by the test; a restart records what it would
// start instead of starting it.
class OptionsWindow : public OrvanIDE
{
public:
    OptionsWindow()
        : OrvanIDE(QString())
    { }

    // False by default, so a language change only records the question;
    // languageChangeRestartsWhenAsked sets it before opening the dialog.
    bool restartNow = false;
    QStringList questions;
    // Program and arguments flattened into one list: the path first, then one entry per argument.
    QStringList started;

protected:
    bool askRestartNow(const QString &title, const QString &text) override
    {
        questions << title + QStringLiteral(": ") + text;
        return restartNow;
    }
    bool startProgramDetached(const QString &program, const QStringList &arguments) override
    {
        started << program << arguments;
        // Reports success, so the caller carries on as if the new process were running.
        return true;
    }
};

using WindowTabs::editorAt;

// The options dialog opened from the window's menu action: what its pages write reaches the
// window's settings on OK and Apply, its editors, its log and the next start; Cancel leaves
// everything as it was.
class TestOrvanIDEOptions : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QTemporaryDir m_work;

    static QString logText(OrvanIDE &window)
    {
        // Looks the log up by type, without a name, so the first such view below the window is
        // taken. An absent view reads as an empty log.
        auto *log = window.findChild<OrvanViewTextEdit *>();
        return log ? log->toPlainText() : QString();
    }

    // Opens the options from the menu action and runs the edit on the dialog while it waits;
    // the edit closes it with one of its buttons.
    static void withOptions(OrvanIDE &window, std::function<void(GlobalSettingsDialog &)> edit)
    {
        // Has to be set up before the action is triggered: trigger() does not return while the
        // modal dialog is open, so the edit can only run from inside the dialog's own event loop.
        // That is also why callers may capture their locals by reference.
        const auto answered = answerNextModal<GlobalSettingsDialog>([edit](GlobalSettingsDialog *dialog) {
            // The key events that edits send to the line edits need an active window; a window
            // that does not become active gives a warning here, which explains a failure further
            // on.
            QApplication::setActiveWindow(dialog);
            if (!QTest::qWaitForWindowActive(dialog))
                qWarning("the options dialog did not become active");
            edit(*dialog);
            // A failed QCOMPARE or QVERIFY inside an edit returns from the edit alone, before it
            // reaches its button. Rejecting the dialog then lets trigger() return, so the failure
            // is reported instead of the test hanging.
            if (dialog->isVisible())
                dialog->reject();
        });
        window.findChild<QAction *>(QStringLiteral("actionOptions"))->trigger();
        // Catches an action that opened no options dialog, in which case the edit never ran and
        // the checks after it would mean nothing.
        QVERIFY(*answered);
    }

    static QString currentPage(GlobalSettingsDialog &dialog)
    {
        return namedChild<QStackedWidget>(dialog, "stackedWidget")->currentWidget()->objectName();
    }

    // Selects a category by a real click, so the page changes through the tree's own signals. The
    // name must match the shown text exactly, and it is searched for at every depth of the tree.
    static void clickCategory(GlobalSettingsDialog &dialog, const QString &name)
    {
        auto *tree = namedChild<QTreeView>(dialog, "treeView");
        const QModelIndex hit = tree->model()
                                    ->match(tree->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                            Qt::MatchRecursive | Qt::MatchExactly)
                                    .value(0);
        // value(0) gives an invalid index when nothing matched. A wrong name is a mistake in the
        // test itself, so it aborts the run rather than clicking at an empty rectangle.
        if (!hit.isValid())
            qFatal("no category %s", qPrintable(name));
        // Expands collapsed parents and brings the row into view; without it visualRect() could be
        // empty or lie outside the viewport, and the click would miss. The rectangle is in
        // viewport coordinates, so the click goes to the viewport and not to the tree.
        tree->scrollTo(hit);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(hit).center());
    }

    static void press(GlobalSettingsDialog &dialog, QDialogButtonBox::StandardButton which)
    {
        QTest::mouseClick(namedChild<QDialogButtonBox>(dialog, "mainButtonsButtonBox")->button(which), Qt::LeftButton);
    }

    // A check box stretched by its layout reacts only to clicks on its box and its text.
    static void toggle(QCheckBox *box)
    {
        QStyleOptionButton option;
        // Gives the style the size and state of this very box, so the indicator rectangle comes
        // back in the box's own coordinates.
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
    }

    static void chooseAppearance(GlobalSettingsDialog &dialog, const QString &name)
    {
        auto *box = namedChild<QComboBox>(dialog, "appearanceComboBox");
        // Goes by the item's data and not by its visible label. A name that is not found gives -1,
        // which clears the selection.
        box->setCurrentIndex(box->findData(name));
    }

    // Chooses a colour for one row of the keyword list through the colour dialog. It changes the
    // styles of the appearance selected in the dialog at that moment, so call chooseAppearance
    // first when the other set is meant.
    static void pickTextColour(GlobalSettingsDialog &dialog, int row, const QColor &colour)
    {
        namedChild<QListWidget>(dialog, "keywordListWidget")->setCurrentRow(row);
        // Set up before the button is clicked, because the click returns only after the colour
        // dialog has closed.
        const auto answered = answerNextModal<QColorDialog>([colour](QColorDialog *picker) {
            picker->setCurrentColor(colour);
            picker->accept();
        });
        QTest::mouseClick(namedChild<QPushButton>(dialog, "colorPushButton"), Qt::LeftButton);
        if (!*answered)
            qWarning("the colour dialog was not answered");
    }

    // The family the font box offers that differs from the one shown.
    static QString otherFamily(GlobalSettingsDialog &dialog)
    {
        auto *fonts = namedChild<QFontComboBox>(dialog, "fontNameComboBox");
        for (int i = 0; i < fonts->count(); ++i) {
            if (fonts->itemText(i) != fonts->currentText())
                return fonts->itemText(i);
        }
        // Reached when the box offers a single family. settingsReachTheEditorsAndTheNextStart
        // checks for the empty string once its dialog has closed.
        return QString();
    }

    static void chooseFamily(GlobalSettingsDialog &dialog, const QString &family)
    {
        auto *fonts = namedChild<QFontComboBox>(dialog, "fontNameComboBox");
        fonts->setCurrentIndex(fonts->findText(family));
    }

    // Creates a folder below the work folder, so that a path entered in the dialog really exists;
    // mkpath also succeeds when it is already there.
    QString folder(const QString &name)
    {
        const QString path = m_work.filePath(name);
        QDir().mkpath(path);
        return path;
    }

private slots:
    // The isolated home comes first, before any window or settings path is used. The fixed
    // preference probe keeps the appearance independent of the desktop the tests run on. The work
    // folder becomes the current one because the dialog reads the device type table from there by
    // its bare name.
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_work.isValid());
        useIsolatedHome(m_home);
        Theme::setSystemPreferenceProbe([]() { return false; });
        QVERIFY(QDir::setCurrent(m_work.path()));
        QFile table(QStringLiteral("OrvanTypes.csv"));
        QVERIFY(table.open(QIODevice::WriteOnly));
        // A comment line, a header and three data rows. The rows differ on purpose: the second has
        // a data flash of plain 0 without a unit, and the last stops after three of the five
        // fields.
        table.write("; module types\r\nName;RAM;Program flash;Data flash;Type\r\n"
                    "KRW-1/4-PLUS;128 KB;1 MB;1 MB;p\r\n"
                    "SOLO-S;512 KB;2 MB;0;S\r\n"
                    "SHORT;1 KB;2 KB\r\n");
    }

    // Runs after each test, also a failed one. A file left behind would give the next window the
    // previous test's settings instead of the defaults.
    void cleanup() { QFile::remove(SettingsStore::xmlFilePath()); }

    // One value changed on each of the fourteen pages reaches the window's settings with OK,
    // and nothing else changes.
    void onePerPageThenOk()
    {
        OptionsWindow window;
        // A copy, taken before the dialog opens, on which the expected settings are built further
        // down.
        const IdeSettings before = window.settings();
        const QString includes = folder(QStringLiteral("includes"));
        const QString system = folder(QStringLiteral("system"));
        withOptions(window, [&](GlobalSettingsDialog &dialog) {
            // With no remembered category the dialog opens on this page, so the first edit needs
            // no click in the tree.
            QCOMPARE(currentPage(dialog), QStringLiteral("communicationPage"));
            retype(namedChild<QLineEdit>(dialog, "securityCodeLineEdit"), QStringLiteral("s3cret"));
            clickCategory(dialog, QStringLiteral("Language"));
            namedChild<QComboBox>(dialog, "languageComboBox")->setCurrentText(QStringLiteral("Deutsch"));
            clickCategory(dialog, QStringLiteral("General"));
            // Comes before the Colors page on purpose: with Dark selected, the colour picked there
            // goes into syntaxStylesDark and leaves the light styles as they were.
            chooseAppearance(dialog, QStringLiteral("Dark"));
            clickCategory(dialog, QStringLiteral("Editor"));
            retype(namedChild<QLineEdit>(dialog, "tabSizeLineEdit"), QStringLiteral("8"));
            clickCategory(dialog, QStringLiteral("Fonts"));
            namedChild<QSpinBox>(dialog, "fontSizeSpinBox")->setValue(15);
            clickCategory(dialog, QStringLiteral("Colors"));
            pickTextColour(dialog, 1, QColor("#c01080"));
            clickCategory(dialog, QStringLiteral("Auto-Indent"));
            namedChild<QSpinBox>(dialog, "numberOfWhitespaceSpinBox")->setValue(3);
            clickCategory(dialog, QStringLiteral("Print"));
            namedChild<QComboBox>(dialog, "printHeaderComboBox")->setCurrentIndex(3);
            clickCategory(dialog, QStringLiteral("Compiler"));
            auto *types = namedChild<QComboBox>(dialog, "OrvanTypeComboBox");
            // One entry for each data row of the table, the incomplete last one included.
            QCOMPARE(types->count(), 3);
            types->setFocus();
            // Moves from the first entry to the second. A key press also emits the combo box's
            // activated signal, which setCurrentIndex would not do.
            QTest::keyClick(types, Qt::Key_Down);
            QCOMPARE(types->currentText(), QStringLiteral("SOLO-S"));
            clickCategory(dialog, QStringLiteral("Max. Errors / Warnings"));
            retype(namedChild<QLineEdit>(dialog, "MaxErrorsLineEdit"), QStringLiteral("55"));
            clickCategory(dialog, QStringLiteral("Include & FLASH directories"));
            // Appends to the paths already listed, while the system folders below are replaced as
            // a whole; the expected settings mirror this with << for the one and a new list for
            // the other.
            namedChild<QPlainTextEdit>(dialog, "includeFilesTextEdit")->appendPlainText(includes);
            clickCategory(dialog, QStringLiteral("Drivers & system directories"));
            namedChild<QPlainTextEdit>(dialog, "systemFilesTextEdit")->setPlainText(system);
            clickCategory(dialog, QStringLiteral("Debug"));
            toggle(namedChild<QCheckBox>(dialog, "RefreshWatchesCheckBox"));
            // Changes no value, but being the last category shown at OK it becomes
            // optionsPageName.
            clickCategory(dialog, QStringLiteral("Import / Export"));
            press(dialog, QDialogButtonBox::Ok);
        });

        IdeSettings expected = before;
        expected.securityCode = QStringLiteral("s3cret");
        expected.language = QStringLiteral("Deutsch");
        expected.theme = QStringLiteral("Dark");
        expected.tabSize = 8;
        expected.editorFont.setPointSize(15);
        expected.syntaxStylesDark[1].foreground = QStringLiteral("#c01080");
        expected.indentWidth = 3;
        expected.printHeader = 3;
        expected.moduleName = QStringLiteral("SOLO-S");
        // The sizes follow from the SOLO-S row, in bytes: 512 KB is 512 * 1024 = 524288, and 2 MB
        // is 2 * 1024 * 1024 = 2097152.
        expected.ramSize = 524288;
        expected.programFlashSize = 2097152;
        expected.dataFlashSize = 0;
        expected.moduleTypeChar = QLatin1Char('S');
        expected.maxErrors = 55;
        expected.includePaths << includes;
        expected.systemFilePaths = QStringList{system};
        expected.refreshWatch = !before.refreshWatch;
        expected.optionsPageName = QStringLiteral("Import / Export");
        // Compares the list of differences with an empty string, so a failure prints the fields
        // that differ. This also catches a page that altered something nobody edited.
        QCOMPARE(settingsDifferences(expected, window.settings()).join(QLatin1Char('\n')), QString());
        QCOMPARE(window.autoIndenter().indentWidth(), 3);
        // The whole list is compared, so the question must have been asked exactly once. As it was
        // answered with no, nothing may have been started.
        QCOMPARE(window.questions,
                 QStringList{QStringLiteral("Change language: Language was changed.\nTo switch to the new language, a "
                                            "program restart is needed.")});
        QVERIFY(window.started.isEmpty());
        const QString log = logText(window);
        QVERIFY2(log.contains(QStringLiteral("The appearance was changed.")), qPrintable(log));
        QVERIFY2(log.trimmed().endsWith(QStringLiteral("Options saved.")), qPrintable(log));
    }

    // Cancel drops every edit, including those a page keeps while the dialog is open.
    void cancelChangesNothing()
    {
        OptionsWindow window;
        const IdeSettings before = window.settings();
        // Kept because Cancel must not write to the log either, neither a changed appearance nor a
        // save message.
        const QString logBefore = logText(window);
        withOptions(window, [&](GlobalSettingsDialog &dialog) {
            clickCategory(dialog, QStringLiteral("Print"));
            namedChild<QComboBox>(dialog, "printMarginsComboBox")->setCurrentIndex(3);
            retype(namedChild<QLineEdit>(dialog, "printMarginsLeftLineEdit"), QStringLiteral("77"));
            clickCategory(dialog, QStringLiteral("Editor"));
            retype(namedChild<QLineEdit>(dialog, "tabSizeLineEdit"), QStringLiteral("9"));
            clickCategory(dialog, QStringLiteral("General"));
            chooseAppearance(dialog, QStringLiteral("Dark"));
            press(dialog, QDialogButtonBox::Cancel);
        });
        QCOMPARE(settingsDifferences(before, window.settings()).join(QLatin1Char('\n')), QString());
        QCOMPARE(logText(window), logBefore);
        QVERIFY(window.questions.isEmpty());
    }

    // The category shown last comes back at the next opening when OK, or Apply after choosing
    // it, took it over; Cancel forgets it.
    void rememberedCategory()
    {
        OptionsWindow window;
        // Returns the page shown at opening, read before the choice is clicked, so each call
        // reports what the previous one left behind. An empty choice only looks and clicks
        // nothing.
        const auto openAndShow = [&window](const QString &choice, QDialogButtonBox::StandardButton button) {
            QString shown;
            withOptions(window, [&](GlobalSettingsDialog &dialog) {
                shown = currentPage(dialog);
                if (!choice.isEmpty())
                    clickCategory(dialog, choice);
                press(dialog, button);
            });
            return shown;
        };
        QCOMPARE(openAndShow(QStringLiteral("Print"), QDialogButtonBox::Ok), QStringLiteral("communicationPage"));
        // Still opens on Print, taken over by the OK above; Debug is chosen here and dropped by
        // Cancel.
        QCOMPARE(openAndShow(QStringLiteral("Debug"), QDialogButtonBox::Cancel), QStringLiteral("printOptionsPage"));
        QString shown;
        withOptions(window, [&](GlobalSettingsDialog &dialog) {
            shown = currentPage(dialog);
            clickCategory(dialog, QStringLiteral("Fonts"));
            // Apply takes over Fonts while the dialog stays open. Colors, chosen after it, is lost
            // with Cancel, so the next opening must show fontsPage: Cancel goes back to the last
            // Apply, not to the state at opening.
            press(dialog, QDialogButtonBox::Apply);
            clickCategory(dialog, QStringLiteral("Colors"));
            press(dialog, QDialogButtonBox::Cancel);
        });
        QCOMPARE(shown, QStringLiteral("printOptionsPage"));
        QCOMPARE(openAndShow(QString(), QDialogButtonBox::Cancel), QStringLiteral("fontsPage"));
    }

    // Without a module the Auto request ends in the status request's failure: the dialog stops
    // waiting and says why.
    void autoRequestWithoutModule()
    {
        OptionsWindow window;
        QString reason;
        // Starts with a shape other than the expected arrow, so the comparison at the end can pass
        // only if the cursor was really read from the dialog.
        Qt::CursorShape cursor = Qt::BusyCursor;
        withOptions(window, [&](GlobalSettingsDialog &dialog) {
            clickCategory(dialog, QStringLiteral("Compiler"));
            // Waits for the message box before the button is clicked, as the box may appear at any
            // time after the request has started.
            const auto answered = answerNextModal<QMessageBox>([&](QMessageBox *box) {
                reason = box->text() + QStringLiteral(" / ") + box->informativeText();
                box->accept();
            });
            QTest::mouseClick(namedChild<QPushButton>(dialog, "AutoOrvanTypePushButton"), Qt::LeftButton);
            // The failure arrives through the event loop, which this wait keeps running. The
            // cursor is read only after the message was answered, when the waiting must be over.
            QTRY_VERIFY_WITH_TIMEOUT(*answered, scaledTimeout(60000));
            cursor = dialog.cursor().shape();
            press(dialog, QDialogButtonBox::Cancel);
        });
        QVERIFY2(reason.startsWith(QStringLiteral("Orvan module does not respond / ")), qPrintable(reason));
        // Being longer than the prefix means that informativeText() was not empty: the box must
        // also give the cause.
        QVERIFY2(reason.size() > QStringLiteral("Orvan module does not respond / ").size(), qPrintable(reason));
        QCOMPARE(cursor, Qt::ArrowCursor);
    }

    void missingFoldersReachTheLogInOrder()
    {
        OptionsWindow window;
        withOptions(window, [&](GlobalSettingsDialog &dialog) {
            // Fills the fields in the reverse of the order expected in the log, so the order found
            // there cannot simply be the order of editing.
            for (const char *name : {"systemFilesTextEdit", "flashFilesTextEdit", "deviceDriversTextEdit",
                                     "includeFilesTextEdit"})
                namedChild<QPlainTextEdit>(dialog, name)->setPlainText(QStringLiteral("/gone/") + QLatin1String(name));
            press(dialog, QDialogButtonBox::Ok);
        });
        const QString log = logText(window);
        const QStringList lines{
            QStringLiteral("Include files path could not be found: \"/gone/includeFilesTextEdit\""),
            QStringLiteral("Device drivers path could not be found: \"/gone/deviceDriversTextEdit\""),
            QStringLiteral("FLASH files path could not be found: \"/gone/flashFilesTextEdit\""),
            QStringLiteral("System files path could not be found: \"/gone/systemFilesTextEdit\""),
            QStringLiteral("Options saved."),
        };
        // Each search starts behind the previous hit, so a line that stands earlier in the log
        // than its predecessor is not found and the check fails, even though the text is there.
        int from = 0;
        for (const QString &line : lines) {
            const int at = log.indexOf(line, from);
            QVERIFY2(at >= 0, qPrintable(line + QStringLiteral("\nin\n") + log));
            from = at + line.size();
        }
        // A missing folder is reported but still stored as entered.
        QCOMPARE(window.settings().includePaths, QStringList{QStringLiteral("/gone/includeFilesTextEdit")});
    }

    // The project view, once open, finds include files in the folders the options name now.
    void includePathsReachTheOpenProjectView()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Includes the file by its bare name although it lies in lib, not beside main.orv, so it
        // can be found only through an include path.
        const QString main = WindowTestFiles::write(folder.filePath(QStringLiteral("main.orv")),
                                                    "#INCLUDE \"shared.inc\"\r\nTASK MAIN\r\nEND\r\n");
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("lib"))));
        const QString shared = WindowTestFiles::write(folder.filePath(QStringLiteral("lib/shared.inc")), "' shared\r\n");
        OptionsWindow window;
        window.show();
        window.showProjectView(true);
        auto *view = window.findChild<OrvanViewProject *>();
        QVERIFY(view);
        // Takes the view's combo box being enabled again as the sign that the view has finished
        // its work.
        const auto idle = [view] {
            return QTest::qWaitFor([view] { return view->findChild<QComboBox *>()->isEnabled(); }, scaledTimeout(30000));
        };
        view->slotUpdateOrAddFileToView(main);
        QVERIFY(idle());
        QTRY_VERIFY(view->projectFiles().contains(main));
        // Means something only after the wait above: before the view is done, the file would be
        // absent in any case.
        QVERIFY(!view->projectFiles().contains(shared));

        withOptions(window, [&](GlobalSettingsDialog &dialog) {
            namedChild<QPlainTextEdit>(dialog, "includeFilesTextEdit")->setPlainText(folder.filePath(QStringLiteral("lib")));
            press(dialog, QDialogButtonBox::Ok);
        });
        // The same file is handed over again, now with lib among the include paths; the view
        // itself stays open throughout.
        view->slotUpdateOrAddFileToView(main);
        QVERIFY(idle());
        QTRY_VERIFY_WITH_TIMEOUT(view->projectFiles().contains(shared), scaledTimeout(30000));
    }

    // Font, tab width and the colours of both appearances reach the open editors at once, and
    // the next window starts with them.
    void settingsReachTheEditorsAndTheNextStart()
    {
        const QString file =
            WindowTestFiles::write(m_work.filePath(QStringLiteral("shown.orv")), "Dim a\r\n\tPrint a\r\nEnd\r\n");
        // Both values live outside the block because the second window is checked against them
        // after the first is gone.
        QString family;
        int styleId = -1;
        {
            // The block destroys the first window before the second is built, so the second can
            // only know what was stored.
            OptionsWindow window;
            window.setThemeName(QStringLiteral("Light"));
            QVERIFY(window.loadFile(file, 0));
            OrvanEditor *editor = editorAt(window, 0);
            // Entry 1 of the styles belongs to row 1 of the keyword list used below; its style id
            // is what the lexer is asked for.
            styleId = window.settings().syntaxStyles.at(1).styleId;
            withOptions(window, [&](GlobalSettingsDialog &dialog) {
                clickCategory(dialog, QStringLiteral("Fonts"));
                family = otherFamily(dialog);
                chooseFamily(dialog, family);
                namedChild<QSpinBox>(dialog, "fontSizeSpinBox")->setValue(17);
                clickCategory(dialog, QStringLiteral("Editor"));
                retype(namedChild<QLineEdit>(dialog, "tabSizeLineEdit"), QStringLiteral("7"));
                clickCategory(dialog, QStringLiteral("Colors"));
                pickTextColour(dialog, 1, QColor("#c01080"));
                // Switches the appearance while the Colors page is open, so one visit gives row 1
                // a colour in both sets. Going back to Light before OK keeps the window's
                // appearance, and the editor must show #c01080 first.
                chooseAppearance(dialog, QStringLiteral("Dark"));
                pickTextColour(dialog, 1, QColor("#10c080"));
                chooseAppearance(dialog, QStringLiteral("Light"));
                press(dialog, QDialogButtonBox::Ok);
            });
            QVERIFY(!family.isEmpty());
            QCOMPARE(editor->tabWidth(), 7);
            QCOMPARE(editor->lexerFont().family(), family);
            QCOMPARE(editor->lexerFont().pointSize(), 17);
            QCOMPARE(editor->orvanLexer()->color(styleId), QColor("#c01080"));

            withOptions(window, [&](GlobalSettingsDialog &dialog) {
                clickCategory(dialog, QStringLiteral("General"));
                chooseAppearance(dialog, QStringLiteral("Dark"));
                press(dialog, QDialogButtonBox::Ok);
            });
            // The dark colour was stored by the first dialog and becomes visible only with the
            // change of appearance; font and tab width must survive that change.
            QCOMPARE(editor->orvanLexer()->color(styleId), QColor("#10c080"));
            QCOMPARE(editor->lexerFont().pointSize(), 17);
            QVERIFY(window.close());
        }
        OptionsWindow again;
        // No file is loaded here: the tab must come back from the stored session.
        OrvanEditor *editor = editorAt(again, 0);
        QVERIFY(editor);
        QCOMPARE(again.settings().theme, QStringLiteral("Dark"));
        QCOMPARE(editor->tabWidth(), 7);
        QCOMPARE(editor->lexerFont().family(), family);
        QCOMPARE(editor->lexerFont().pointSize(), 17);
        QCOMPARE(editor->orvanLexer()->color(styleId), QColor("#10c080"));
        // The light colour is still stored, although the window started dark and shows the other
        // one.
        QCOMPARE(again.settings().syntaxStyles.at(1).foreground, QStringLiteral("#c01080"));
        QVERIFY(again.close());
    }

    // Runs last: a restart ends the application's event loops, as it should.
    void languageChangeRestartsWhenAsked()
    {
        OptionsWindow window;
        window.restartNow = true;
        withOptions(window, [&](GlobalSettingsDialog &dialog) {
            clickCategory(dialog, QStringLiteral("Language"));
            namedChild<QComboBox>(dialog, "languageComboBox")->setCurrentText(QStringLiteral("Deutsch"));
            press(dialog, QDialogButtonBox::Ok);
        });
        // The program is started with one argument, an empty string, hence the second entry.
        QCOMPARE(window.started, (QStringList{QCoreApplication::applicationFilePath(), QString()}));
        QDomDocument written;
        // The test does not close the window itself: the new language must already be in the file,
        // since the started program reads it from there.
        QVERIFY(SettingsStore::loadDocument(SettingsStore::xmlFilePath(), written));
        QCOMPARE(SettingsStore::readLanguage(written, QString()), QStringLiteral("Deutsch"));
    }
};

QTEST_MAIN(TestOrvanIDEOptions)
#include "tst_orvanideoptions.moc"
