/*
 * Opens the options dialog on a settings record owned by the test, works its widgets mostly by
 * clicks and keys, and then looks at the record. The dialog gets a pointer to that record, so what
 * it writes is visible there at once. The device table is read from the current folder while the
 * dialog is built, so a test that wants another table writes it before that. Requests that the
 * dialog hands on as signals are counted by spies or answered by lambdas. The lightness of the
 * desktop comes from m_systemDark and not from the machine.
 */
#include "ModalAnswer.h"
#include "NamedChild.h"
#include "Retype.h"
#include "SettingsFields.h"
#include "ShownText.h"
#include "app/theme/Theme.h"
#include "dialogs/GlobalSettingsDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>

// The options dialog on its own: a settings record in, the record as the pages write it back
// out, with the device-type table in a temporary current folder.
class TestGlobalSettingsDialog : public QObject
{
    Q_OBJECT
private:
    // The current folder for the whole run, so the relative name OrvanTypes.csv leads here and not
    // to an installed table.
    QTemporaryDir m_folder;
    // Read by the probe set in initTestCase each time it is called, so a test can change it before
    // it builds a dialog.
    bool m_systemDark = false;

    // The record of a fresh start. Several tests count on its values: at most 10 errors and 20
    // warnings, a tab size of 4 and the type KRW-1/4-PLUS with 131072 bytes of RAM.
    static IdeSettings startSettings()
    {
        IdeSettings settings;
        applyStartDefaults(settings, QString());
        return settings;
    }

    // Replaces the whole table. It has an effect only on dialogs built afterwards, and the file is
    // closed, and so complete, when the function returns.
    static void writeTable(const QByteArray &text)
    {
        QFile file(QStringLiteral("OrvanTypes.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Shown and active, so that fields lose their focus as they do under a user's hands.
    static void showDialog(GlobalSettingsDialog &dialog)
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // As in the other helpers here, a failed check leaves only the helper; the test itself
        // goes on with the failure recorded.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }

    // The object name identifies the page whatever language its texts are in.
    static QString currentPage(GlobalSettingsDialog &dialog)
    {
        return namedChild<QStackedWidget>(dialog, "stackedWidget")->currentWidget()->objectName();
    }

    static void clickCategory(GlobalSettingsDialog &dialog, const QString &name)
    {
        auto *tree = namedChild<QTreeView>(dialog, "treeView");
        // The search goes down through the branches from the first top-level entry and stops at
        // one hit. It has to be exact, so that a name is not found as part of another.
        const QModelIndexList hits = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                                          Qt::MatchRecursive | Qt::MatchExactly);
        QVERIFY2(!hits.isEmpty(), qPrintable(name));
        // Brings the row into view and opens closed branches above it. Otherwise its rectangle
        // could be empty or lie outside the viewport, and the click would miss it.
        tree->scrollTo(hits.constFirst());
        // Item views take their mouse events on the viewport, so a click sent to the tree itself
        // would not choose a row.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(hits.constFirst()).center());
    }

    // Several tests use this on a dialog that was never shown, as the write-back does not depend
    // on being visible.
    static void clickButton(GlobalSettingsDialog &dialog, QDialogButtonBox::StandardButton which)
    {
        QTest::mouseClick(namedChild<QDialogButtonBox>(dialog, "mainButtonsButtonBox")->button(which), Qt::LeftButton);
    }

    // The colour dialog that the button opens is answered with this colour, or cancelled.
    static void pickColour(GlobalSettingsDialog &dialog, const char *button, const QColor &colour)
    {
        // Prepared before the click, because the click does not return until the colour dialog has
        // been closed. An invalid colour, QColor(), stands for cancelling.
        const auto answered = answerNextModal<QColorDialog>([colour](QColorDialog *picker) {
            if (colour.isValid()) {
                picker->setCurrentColor(colour);
                picker->accept();
            } else {
                picker->reject();
            }
        });
        QTest::mouseClick(namedChild<QPushButton>(dialog, button), Qt::LeftButton);
        // Fails when no colour dialog came up, which a cancelled choice would not show in the
        // settings.
        QVERIFY(*answered);
    }

    // The text colour of the sample line is how the tests read the foreground of the style entry
    // that is current.
    static QColor sampleText(GlobalSettingsDialog &dialog)
    {
        return namedChild<QLineEdit>(dialog, "sampleLineEdit")->palette().color(QPalette::Text);
    }

    // Four entries that share their colours, with the font styles 0, 1, 2 and 0 from i % 3.
    // fontStyleShowsInTheSample relies on entry 1 having style 1.
    static SyntaxStyleList styles(const QString &foreground, const QString &background)
    {
        SyntaxStyleList list;
        for (int i = 0; i < 4; ++i)
            list << SyntaxStyleEntry{i, QStringLiteral("Style %1").arg(i), foreground, i % 3, background};
        return list;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(QDir::setCurrent(m_folder.path()));
        // The probe captures this test object, which outlives every dialog made here.
        Theme::setSystemPreferenceProbe([this]() { return m_systemDark; });
    }

    // Qt Test calls this before each test function and before each of its data rows, so a table
    // changed or removed by one case does not reach the next.
    void init()
    {
        m_systemDark = false;
        // The rows serve autoAnswer: TWIN-A and TWIN-B differ in name only, so their sizes and
        // type fit both, while those of SOLO-S fit one row. The first row is the type of the start
        // settings.
        writeTable("; module types\r\nName;RAM;Program flash;Data flash;Type\r\n"
                   "KRW-1/4-PLUS;128 KB;1 MB;1 MB;p\r\n"
                   "TWIN-A;512 KB;1 MB;1 MB;G\r\n"
                   "TWIN-B;512 KB;1 MB;1 MB;G\r\n"
                   "SOLO-S;512 KB;2 MB;0;S\r\n");
    }

    void everyCategoryShowsItsPage_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("page");
        // Two categories, Appearance and General, lead to the same page, so the page alone does
        // not tell which of them was chosen.
        const char *const pairs[][2] = {
            {"Communication", "communicationPage"},
            {"Language", "languagePage"},
            {"Appearance", "appearancePage"},
            {"General", "appearancePage"},
            {"Editor", "editorPage"},
            {"Fonts", "fontsPage"},
            {"Colors", "colorsPage"},
            {"Auto-Indent", "autoIndentPage"},
            {"Print", "printOptionsPage"},
            {"Compiler", "compilerOptionsPage"},
            {"Max. Errors / Warnings", "maxErrorsWarningsOptionsPage"},
            {"Include & FLASH directories", "includeAndFlashDirOptionsPage"},
            {"Drivers & system directories", "driversAndSystemDirOptionsPage"},
            {"Debug", "debugOptionsPage"},
            {"Import / Export", "importExportPage"},
        };
        for (const auto &pair : pairs)
            QTest::newRow(pair[0]) << QString::fromLatin1(pair[0]) << QString::fromLatin1(pair[1]);
    }

    void everyCategoryShowsItsPage()
    {
        QFETCH(QString, category);
        QFETCH(QString, page);
        IdeSettings settings = startSettings();
        // Start elsewhere, so that the click has to change the page.
        settings.optionsPageName = category == QLatin1String("Debug") ? QStringLiteral("Print") : QStringLiteral("Debug");
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        clickCategory(dialog, category);
        QCOMPARE(currentPage(dialog), page);
        // The category is remembered as soon as it is clicked, without Apply or OK.
        QCOMPARE(settings.optionsPageName, category);
    }

    void keyboardMovesThePage_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("page");
        QTest::newRow("Down") << "Communication" << int(Qt::Key_Down) << "Language"
                              << "languagePage";
        // The sub-category is reached with a single Down, so the tree has to open with its
        // branches unfolded.
        QTest::newRow("Down into a sub-category") << "Appearance" << int(Qt::Key_Down) << "General"
                                                  << "appearancePage";
        QTest::newRow("Up") << "Print" << int(Qt::Key_Up) << "Auto-Indent"
                            << "autoIndentPage";
        QTest::newRow("End") << "Communication" << int(Qt::Key_End) << "Import / Export"
                             << "importExportPage";
        QTest::newRow("Home") << "Debug" << int(Qt::Key_Home) << "Communication"
                              << "communicationPage";
    }

    // The arrow keys move the current category; its page comes with it, and is the one the next
    // opening shows.
    void keyboardMovesThePage()
    {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(QString, category);
        QFETCH(QString, page);
        IdeSettings settings = startSettings();
        settings.optionsPageName = start;
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        auto *tree = namedChild<QTreeView>(dialog, "treeView");
        tree->setFocus();
        // The focus may arrive only after events have been handled, hence the wait instead of a
        // single check.
        QTRY_VERIFY(tree->hasFocus());
        QTest::keyClick(tree, Qt::Key(key));
        QCOMPARE(tree->currentIndex().data().toString(), category);
        QCOMPARE(currentPage(dialog), page);
        QCOMPARE(settings.optionsPageName, category);
    }

    void categoriesCannotBeEdited()
    {
        IdeSettings settings = startSettings();
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        auto *tree = namedChild<QTreeView>(dialog, "treeView");
        // Without the recursive flag only top-level entries are searched, which is enough for
        // Print. value(0) gives an invalid index when nothing is found, and the next check catches
        // that.
        const QModelIndex print = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Print")).value(0);
        QVERIFY(print.isValid());
        tree->setCurrentIndex(print);
        // F2 and a double click are the usual ways to start editing an item, so both are tried
        // before looking for an editor.
        QTest::keyClick(tree, Qt::Key_F2);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(print).center());
        // An editor of the delegate would be a line edit on the viewport.
        QVERIFY(!tree->viewport()->findChild<QLineEdit *>());
        QVERIFY(!(print.flags() & Qt::ItemIsEditable));
        QCOMPARE(print.data().toString(), QStringLiteral("Print"));
    }

    void rememberedCategory_data()
    {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("page");
        QTest::newRow("first opening") << QString() << "communicationPage";
        QTest::newRow("top level") << "Print"
                                   << "printOptionsPage";
        QTest::newRow("second level") << "General"
                                      << "appearancePage";
        QTest::newRow("third level") << "Colors"
                                     << "colorsPage";
        // A name that no category has falls back to the first category, just as an empty one does.
        QTest::newRow("unknown") << "Nowhere"
                                 << "communicationPage";
    }

    void rememberedCategory()
    {
        QFETCH(QString, remembered);
        QFETCH(QString, page);
        IdeSettings settings = startSettings();
        settings.optionsPageName = remembered;
        GlobalSettingsDialog dialog(nullptr, &settings);
        QCOMPARE(currentPage(dialog), page);
        // The marked row in the tree has to agree with the page, in the two fallback cases as
        // well.
        QCOMPARE(namedChild<QTreeView>(dialog, "treeView")->currentIndex().data().toString(),
                 remembered == QLatin1String("Nowhere") || remembered.isEmpty() ? QStringLiteral("Communication") : remembered);
    }

    // Apply writes the pages and says so every time; OK does it once more and closes; Cancel
    // writes nothing.
    void applyOkAndCancel()
    {
        IdeSettings settings = startSettings();
        // Opens the dialog on the page that holds the field, so that typing reaches a visible
        // widget.
        settings.optionsPageName = QStringLiteral("Max. Errors / Warnings");
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        QSignalSpy applied(&dialog, &GlobalSettingsDialog::signalApplyGlobalSettings);
        retype(namedChild<QLineEdit>(dialog, "MaxErrorsLineEdit"), QStringLiteral("55"));
        clickButton(dialog, QDialogButtonBox::Apply);
        QCOMPARE(applied.count(), 1);
        QCOMPARE(settings.maxErrors, 55);
        // Changes the record behind the dialog's back. The next Apply finds no new input and still
        // has to write the 55 that its page shows.
        settings.maxErrors = 7;
        clickButton(dialog, QDialogButtonBox::Apply);
        QCOMPARE(applied.count(), 2);
        QCOMPARE(settings.maxErrors, 55);
        QVERIFY(dialog.isVisible());
        clickButton(dialog, QDialogButtonBox::Ok);
        // Two from Apply and one from OK: OK sends the same signal before the dialog closes.
        QCOMPARE(applied.count(), 3);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());

        // A copy and not a reference, since the second dialog works on the record itself.
        const IdeSettings before = settings;
        GlobalSettingsDialog cancelled(nullptr, &settings);
        showDialog(cancelled);
        QSignalSpy notApplied(&cancelled, &GlobalSettingsDialog::signalApplyGlobalSettings);
        retype(namedChild<QLineEdit>(cancelled, "MaxErrorsLineEdit"), QStringLiteral("66"));
        // Set to the opposite of the stored value, so that it is a real change whatever the
        // default is.
        namedChild<QCheckBox>(cancelled, "RefreshWatchesCheckBox")->setChecked(!before.refreshWatch);
        clickButton(cancelled, QDialogButtonBox::Cancel);
        QCOMPARE(cancelled.result(), int(QDialog::Rejected));
        QCOMPARE(notApplied.count(), 0);
        // The helper lists the fields that differ. Comparing the joined list with an empty text
        // makes a failure name them.
        QCOMPARE(settingsDifferences(before, settings).join(QLatin1Char('\n')), QString());
    }

    // A record the dialog is opened on and closed with OK untouched comes back as it was, down to
    // the first style and a font this system only has a stand-in for.
    void untouchedOkKeepsEveryValue()
    {
        IdeSettings settings = startSettings();
        settings.editorFont = QFont(QStringLiteral("No Such Font Family"), 13);
        settings.syntaxStyles = styles(QStringLiteral("#102030"), QStringLiteral("#f0f0f0"));
        settings.syntaxStylesDark = styles(QStringLiteral("#c0d0e0"), QStringLiteral("#101010"));
        // A port that no machine is expected to list, so it has to be kept although it cannot be
        // found.
        settings.comPort = QStringLiteral("ttyNOPE9");
        settings.securityCode = QStringLiteral("code");
        settings.downloadSpeed = 2;
        // Values away from the start values, such as a tab size of 7 in place of 4 and 999
        // warnings in place of 20, let a page that falls back to its default show up as a
        // difference.
        settings.tabSize = 7;
        settings.indentWidth = 3;
        settings.maxWarnings = 999;
        settings.printMarginChoice = 2;
        settings.printHeader = 3;
        // A placeholder path and a folder that does not exist both have to survive, since a
        // missing folder is reported but not removed.
        settings.includePaths = QStringList{QStringLiteral("@RootDir/Includes"), QStringLiteral("/nowhere")};
        settings.optionsPageName = QStringLiteral("Communication");
        const IdeSettings before = settings;
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        clickButton(dialog, QDialogButtonBox::Ok);
        QCOMPARE(settingsDifferences(before, settings).join(QLatin1Char('\n')), QString());
    }

    void compilerPageFromTable()
    {
        // A settings type named twice selects the later row; the sizes shown stay the settings'.
        writeTable("Name;RAM;Program flash;Data flash;Type\nKRW-1/4-PLUS;1 KB;1 KB;1 KB;T\nOTHER;2 MB;2 MB;0;S\n"
                   "KRW-1/4-PLUS;4 KB;4 KB;4 KB;G\n");
        IdeSettings settings = startSettings();
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        auto *types = namedChild<QComboBox>(dialog, "OrvanTypeComboBox");
        // The three rows of the table and one blank entry behind them, which stands for no known
        // type.
        QCOMPARE(types->count(), 4);
        QCOMPARE(types->itemText(3), QStringLiteral(" "));
        // Index 2 is the second row named KRW-1/4-PLUS; the first one is at index 0.
        QCOMPARE(types->currentIndex(), 2);
        // The row chosen says 4 KB, but 131072 bytes from the settings show as "128k". Opening the
        // dialog must not replace stored sizes by those of the table.
        QCOMPARE(namedChild<QLineEdit>(dialog, "RamSizeLineEdit")->text(), QStringLiteral("128k"));
        QCOMPARE(namedChild<QLineEdit>(dialog, "ProgramFlashLineEdit")->text(), QStringLiteral("1M"));
        QCOMPARE(namedChild<QLineEdit>(dialog, "DataFlashLineEdit")->text(), QStringLiteral("1M"));
        // Follows the type character 'p' of the settings as well, and not the 'G' of the row.
        QCOMPARE(namedChild<QComboBox>(dialog, "OrvanGenerationComboBox")->currentText(), QStringLiteral("Orvan plus"));

        clickCategory(dialog, QStringLiteral("Compiler"));
        types->setFocus();
        // One step up from index 2 leads to OTHER. From this choice on the fields take the sizes
        // of the table, so 2 MB shows as "2M".
        QTest::keyClick(types, Qt::Key_Up); // a keyboard choice activates the entry like a click
        QCOMPARE(types->currentText(), QStringLiteral("OTHER"));
        QCOMPARE(namedChild<QLineEdit>(dialog, "RamSizeLineEdit")->text(), QStringLiteral("2M"));
        QCOMPARE(namedChild<QLineEdit>(dialog, "DataFlashLineEdit")->text(), QStringLiteral("0"));
        QCOMPARE(namedChild<QComboBox>(dialog, "OrvanGenerationComboBox")->currentText(), QStringLiteral("Orvan 2"));
        clickButton(dialog, QDialogButtonBox::Ok);
        QCOMPARE(settings.moduleName, QStringLiteral("OTHER"));
        // 2 * 1048576 = 2097152; the record gets the number of bytes and not the short text shown
        // in the field.
        QCOMPARE(settings.ramSize, 2097152u);
        QCOMPARE(settings.programFlashSize, 2097152u);
        QCOMPARE(settings.dataFlashSize, 0u);
        QCOMPARE(settings.moduleTypeChar, QChar('S'));
    }

    void missingTableIsReported()
    {
        // The table written by init is removed, so the dialog cannot open it.
        QVERIFY(QFile::remove(QStringLiteral("OrvanTypes.csv")));
        IdeSettings settings = startSettings();
        QString title;
        QString text;
        // Has to be prepared before the dialog is built, because the message appears while the
        // constructor runs and would hold it up.
        const auto answered = answerNextModal<QMessageBox>([&](QMessageBox *box) {
            title = box->windowTitle();
            text = box->text();
            box->accept();
        });
        GlobalSettingsDialog dialog(nullptr, &settings);
        QVERIFY(*answered);
        QCOMPARE(title, QStringLiteral("Error"));
        QCOMPARE(text, QStringLiteral("Cannot open \"OrvanTypes.csv\""));
        auto *types = namedChild<QComboBox>(dialog, "OrvanTypeComboBox");
        // Only the blank entry is left. The sizes do not depend on the table and still come from
        // the settings.
        QCOMPARE(types->count(), 1);
        QCOMPARE(types->currentText(), QStringLiteral(" "));
        QCOMPARE(namedChild<QLineEdit>(dialog, "RamSizeLineEdit")->text(), QStringLiteral("128k"));
    }

    void autoAnswer_data()
    {
        QTest::addColumn<uint>("programFlash");
        QTest::addColumn<uint>("dataFlash");
        QTest::addColumn<uint>("ram");
        QTest::addColumn<QChar>("type");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        // 2097152 bytes of program flash, no data flash, 524288 bytes of RAM and type 'S' fit
        // SOLO-S and no other row.
        QTest::newRow("one row") << 2097152u << 0u << 524288u << QChar('S') << "SOLO-S"
                                 << "SOLO-S";
        // TWIN-A and TWIN-B both fit, and the dialog does not pick one of them: the blank entry is
        // shown and an empty name is stored.
        QTest::newRow("two rows") << 1048576u << 1048576u << 524288u << QChar('G') << " "
                                  << "";
        QTest::newRow("no row") << 3145728u << 4096u << 65536u << QChar('T') << " "
                                << "";
        // The sizes are those of SOLO-S but the type is not, so the type takes part in the match.
        QTest::newRow("same sizes, other type") << 2097152u << 0u << 524288u << QChar('T') << " "
                                                << "";
    }

    // The module's answer arrives later, as it does from a module; until then the dialog waits.
    void autoAnswer()
    {
        QFETCH(uint, programFlash);
        QFETCH(uint, dataFlash);
        QFETCH(uint, ram);
        QFETCH(QChar, type);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        IdeSettings settings = startSettings();
        settings.optionsPageName = QStringLiteral("Compiler");
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        bool waitedWhileAsked = false;
        // Stands in for the part of the program that asks the module. It notes the cursor during
        // the signal, which shows that the waiting cursor is set before the request goes out.
        connect(&dialog, &GlobalSettingsDialog::signalStartOrvanStatus, &dialog, [&]() {
            waitedWhileAsked = dialog.cursor().shape() == Qt::WaitCursor;
            // The 50 ms let the click return first, so the answer comes while the dialog is back
            // in the event loop. The timer fires during the wait below, while the captured values
            // are still alive.
            QTimer::singleShot(50, &dialog, [&]() { dialog.slotSetCompilerOptionsAutoValues(programFlash, dataFlash, ram, type); });
        });
        QTest::mouseClick(namedChild<QPushButton>(dialog, "AutoOrvanTypePushButton"), Qt::LeftButton);
        QVERIFY(waitedWhileAsked);
        // The click has returned and the answer is still to come, so the dialog has to be waiting.
        QCOMPARE(dialog.cursor().shape(), Qt::WaitCursor);
        QTRY_COMPARE_WITH_TIMEOUT(dialog.cursor().shape(), Qt::ArrowCursor, scaledTimeout(30000));
        QCOMPARE(namedChild<QComboBox>(dialog, "OrvanTypeComboBox")->currentText(), shown);
        // The fields show what the module answered even where no row fits, so an unknown module
        // keeps its real sizes.
        QCOMPARE(namedChild<QLineEdit>(dialog, "ProgramFlashLineEdit")->text(), DeviceTypeTable::formatSize(programFlash));
        QCOMPARE(namedChild<QLineEdit>(dialog, "DataFlashLineEdit")->text(), DeviceTypeTable::formatSize(dataFlash));
        QCOMPARE(namedChild<QLineEdit>(dialog, "RamSizeLineEdit")->text(), DeviceTypeTable::formatSize(ram));
        QCOMPARE(namedChild<QComboBox>(dialog, "OrvanGenerationComboBox")->currentText(), DeviceTypeTable::generationName(type));
        clickButton(dialog, QDialogButtonBox::Ok);
        // The blank entry is a display text only; it is stored as an empty name and not as a
        // blank.
        QCOMPARE(settings.moduleName, stored);
        QCOMPARE(settings.programFlashSize, programFlash);
        QCOMPARE(settings.dataFlashSize, dataFlash);
        QCOMPARE(settings.ramSize, ram);
        QCOMPARE(settings.moduleTypeChar, type);
    }

    // A request refused at once answers before the button's click has returned: the wait ends
    // all the same, the user learns why, as written, and the page keeps what it showed.
    void refusedAutoRequest_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("busy module") << "The module is busy.";
        // The reason holds angle brackets that a message box could take for markup; they have to
        // be readable in it.
        QTest::newRow("port named like markup") << "No /dev/<font size=7 color=red>tty<font size=1>!";
    }
    void refusedAutoRequest()
    {
        QFETCH(QString, why);
        IdeSettings settings = startSettings();
        settings.optionsPageName = QStringLiteral("Compiler");
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        // The refusal is delivered inside the signal, before the click handler is done. The
        // handler must therefore not set the waiting cursor after it has sent the signal.
        connect(&dialog, &GlobalSettingsDialog::signalStartOrvanStatus, &dialog,
                [&]() { dialog.slotSetCompilerOptionsAutoError(why); });
        QString title;
        QString text;
        QString reason;
        // Prepared before the click, since the message box opens within it and blocks it until it
        // is accepted.
        const auto answered = answerNextModal<QMessageBox>([&](QMessageBox *box) {
            title = box->windowTitle();
            text = box->text();
            reason = shownText(box->informativeText());
            box->accept();
        });
        QTest::mouseClick(namedChild<QPushButton>(dialog, "AutoOrvanTypePushButton"), Qt::LeftButton);
        QVERIFY(*answered);
        QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(title, QStringLiteral("No connection"));
        QCOMPARE(text, QStringLiteral("Orvan module does not respond"));
        QCOMPARE(reason, why);
        // A refusal is no answer: the type chosen before stays, and OK writes it with its old
        // sizes.
        QCOMPARE(namedChild<QComboBox>(dialog, "OrvanTypeComboBox")->currentText(), QStringLiteral("KRW-1/4-PLUS"));
        clickButton(dialog, QDialogButtonBox::Ok);
        QCOMPARE(settings.moduleName, QStringLiteral("KRW-1/4-PLUS"));
        QCOMPARE(settings.ramSize, 131072u);
    }

    void typedLimits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("stored");
        QTest::newRow("in range") << "250"
                                  << "250" << 250;
        QTest::newRow("largest") << "999"
                                 << "999" << 999;
        // The keys are judged one by one: "100" is accepted and the next 0 would make four digits,
        // so it is dropped and 100 is stored.
        QTest::newRow("a fourth digit is refused") << "1000"
                                                   << "100" << 100;
        // The 0 is refused as a first digit and the 5 then arrives in an empty field.
        QTest::newRow("a leading zero is refused") << "05"
                                                   << "5" << 5;
        // An empty field has no number to write, so the record keeps its 10.
        QTest::newRow("zero is refused, the field stays empty") << "0"
                                                                << "" << 10;
        QTest::newRow("emptied keeps the limit") << ""
                                                 << "" << 10;
    }

    void typedLimits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, stored);
        IdeSettings settings = startSettings();
        settings.optionsPageName = QStringLiteral("Max. Errors / Warnings");
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        // Both fields follow the same rules, so each typed text is tried in both.
        for (const char *name : {"MaxErrorsLineEdit", "MaxWarningsLineEdit"}) {
            auto *edit = namedChild<QLineEdit>(dialog, name);
            retype(edit, typed);
            QCOMPARE(edit->text(), shown);
        }
        clickButton(dialog, QDialogButtonBox::Ok);
        QCOMPARE(settings.maxErrors, stored);
        // The kept value differs between the two limits: 10 for errors and 20 for warnings.
        QCOMPARE(settings.maxWarnings, typed.isEmpty() || typed == QLatin1String("0") ? 20 : stored);
    }

    void typedTabSize_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("in range") << "8" << 8;
        QTest::newRow("largest") << "32" << 32;
        // Two digits are the most the field takes, so "100" is left as 10.
        QTest::newRow("a third digit is refused") << "100" << 10;
        // 33 has two digits and can be typed, but lies above the largest size of 32. It is turned
        // away at the write-back, and the old 4 stays.
        QTest::newRow("above the range keeps the size") << "33" << 4;
        QTest::newRow("zero keeps the size") << "0" << 4;
        QTest::newRow("emptied keeps the size") << "" << 4;
    }

    void typedTabSize()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        IdeSettings settings = startSettings();
        settings.optionsPageName = QStringLiteral("Editor");
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        retype(namedChild<QLineEdit>(dialog, "tabSizeLineEdit"), typed);
        clickButton(dialog, QDialogButtonBox::Ok);
        QCOMPARE(settings.tabSize, stored);
    }

    // Values outside what the next start accepts show and store as the nearest it accepts.
    void spinBoxesTakeTheStartRanges_data()
    {
        // The expected pairs give the limits: font sizes run from 4 to 72 and indent widths from 1
        // to 32. The font size 99 becomes 72 and the indent width 0 becomes 1.
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("indentWidth");
        QTest::addColumn<int>("storedFontSize");
        QTest::addColumn<int>("storedIndentWidth");
        QTest::newRow("above") << 99 << 40 << 72 << 32;
        QTest::newRow("below") << 2 << 0 << 4 << 1;
        QTest::newRow("inside") << 20 << 6 << 20 << 6;
    }

    void spinBoxesTakeTheStartRanges()
    {
        QFETCH(int, fontSize);
        QFETCH(int, indentWidth);
        QFETCH(int, storedFontSize);
        QFETCH(int, storedIndentWidth);
        IdeSettings settings = startSettings();
        settings.editorFont.setPointSize(fontSize);
        settings.indentWidth = indentWidth;
        GlobalSettingsDialog dialog(nullptr, &settings);
        // The value is already brought into range when the dialog opens, so OK stores the
        // corrected number even if nobody touched the field.
        QCOMPARE(namedChild<QSpinBox>(dialog, "fontSizeSpinBox")->value(), storedFontSize);
        clickButton(dialog, QDialogButtonBox::Ok);
        QCOMPARE(settings.editorFont.pointSize(), storedFontSize);
        QCOMPARE(settings.indentWidth, storedIndentWidth);
    }

    // "System" shows the set of the desktop's lightness; each appearance keeps its own edits.
    void colourSetsFollowTheAppearance()
    {
        m_systemDark = true;
        IdeSettings settings = startSettings();
        settings.theme = QStringLiteral("System");
        settings.syntaxStyles = styles(QStringLiteral("#101010"), QStringLiteral("#ffffff"));
        settings.syntaxStylesDark = styles(QStringLiteral("#e0e0e0"), QStringLiteral("#202020"));
        settings.optionsPageName = QStringLiteral("Colors");
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        auto *appearance = namedChild<QComboBox>(dialog, "appearanceComboBox");
        QCOMPARE(appearance->currentData().toString(), QStringLiteral("System"));
        // With a dark desktop "System" shows the dark set, whose first entry is current at the
        // start.
        QCOMPARE(sampleText(dialog), QColor("#e0e0e0"));

        // Goes into the dark set, entry 0, although the appearance chosen is still "System".
        pickColour(dialog, "colorPushButton", QColor("#aa0000"));
        appearance->setCurrentIndex(appearance->findData(QStringLiteral("Dark")));
        // "Dark" and "System" on a dark desktop share one set, so the new colour is still there.
        QCOMPARE(sampleText(dialog), QColor("#aa0000"));
        appearance->setCurrentIndex(appearance->findData(QStringLiteral("Light")));
        QCOMPARE(sampleText(dialog), QColor("#101010"));
        // The list keeps row 2 current when the appearance changes, so the checks below read entry
        // 2 and not entry 0.
        namedChild<QListWidget>(dialog, "keywordListWidget")->setCurrentRow(2);
        pickColour(dialog, "bgColorPushButton", QColor("#00bb00"));
        pickColour(dialog, "colorPushButton", QColor()); // cancelled: nothing changes
        pickColour(dialog, "markerColorPushButton", QColor("#123456"));
        // The sample's text colour follows neither the background nor the word marker, and the
        // cancelled choice left it as it was.
        QCOMPARE(sampleText(dialog), QColor("#101010"));
        appearance->setCurrentIndex(appearance->findData(QStringLiteral("Dark")));
        // Entry 2 of the dark set was not edited; the red of entry 0 must not have spread to it.
        QCOMPARE(sampleText(dialog), QColor("#e0e0e0"));
        clickButton(dialog, QDialogButtonBox::Ok);

        // Builds the expected sets from the starting ones with one change each: the background of
        // entry 2 in the light set and the foreground of entry 0 in the dark set.
        SyntaxStyleList light = styles(QStringLiteral("#101010"), QStringLiteral("#ffffff"));
        light[2].background = QStringLiteral("#00bb00");
        SyntaxStyleList dark = styles(QStringLiteral("#e0e0e0"), QStringLiteral("#202020"));
        dark[0].foreground = QStringLiteral("#aa0000");
        QCOMPARE(settings.theme, QStringLiteral("Dark"));
        QCOMPARE(settings.syntaxStyles, light);
        QCOMPARE(settings.syntaxStylesDark, dark);
        // The marker colour was picked while "Light" was chosen, so only the light one changes and
        // the dark one keeps its start value.
        QCOMPARE(settings.wordMarkerColor, QStringLiteral("#123456"));
        QCOMPARE(settings.wordMarkerColorDark, QStringLiteral("#3a5a8c"));
    }

    // A theme applied while the dialog is open (its Apply does that) reaches every text of it at
    // once, the speed choices with their own tooltip colours as well, and so does the way back.
    void openDialogTakesANewTheme()
    {
        IdeSettings settings = startSettings();
        settings.optionsPageName = QStringLiteral("Communication");
        // Sets the starting theme explicitly, so the result does not depend on tests that ran
        // before.
        Theme::setTheme(0);
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        // Compares the text colour of each visible button and label with the one the application's
        // palette gives for that widget, and returns a line for each that differs. Widgets on
        // hidden pages are left out.
        auto unreadable = [&dialog] {
            QStringList wrong;
            for (QWidget *w : dialog.findChildren<QWidget *>()) {
                if (!(qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w)) || !w->isVisible())
                    continue;
                const QColor shown = w->palette().color(w->foregroundRole());
                const QColor wanted = QApplication::palette(w).color(w->foregroundRole());
                if (shown != wanted)
                    wrong << QStringLiteral("%1 %2 instead of %3").arg(w->objectName(), shown.name(), wanted.name());
            }
            return wrong;
        };
        // Makes sure that the page with the speed choices is the one in front; otherwise the check
        // above would skip them.
        QVERIFY(namedChild<QRadioButton>(dialog, "ultrafastSpeedRadio")->isVisible());
        // Goes to theme 1 and back to 0, which also leaves theme 0 in force for the tests that
        // follow.
        for (const int theme : {1, 0}) {
            Theme::setTheme(theme);
            // Palette changes can reach the widgets by way of events, so the check is repeated
            // until no text is wrong or the time is up.
            QTRY_VERIFY2(unreadable().isEmpty(), qPrintable(unreadable().join(QLatin1Char('\n'))));
            // The warning tooltips take the colours of the theme too.
            QCOMPARE(namedChild<QRadioButton>(dialog, "fastSpeedRadio")->styleSheet().contains(QLatin1String("#ffff00")),
                     !Theme::isDark());
        }
    }

    void fontStyleShowsInTheSample()
    {
        IdeSettings settings = startSettings();
        settings.syntaxStyles = styles(QStringLiteral("#101010"), QStringLiteral("#ffffff"));
        settings.optionsPageName = QStringLiteral("Colors");
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        auto *style = namedChild<QComboBox>(dialog, "styleComboBox");
        auto *sample = namedChild<QLineEdit>(dialog, "sampleLineEdit");
        QCOMPARE(style->currentIndex(), 0);
        // Style 1 is bold. Style 2 below is italic and has to take the bold away again, as a style
        // replaces the one before it.
        style->setCurrentIndex(1);
        QVERIFY(sample->font().bold());
        QVERIFY(!sample->font().italic());
        style->setCurrentIndex(2);
        QVERIFY(sample->font().italic());
        QCOMPARE(sample->font().weight(), int(QFont::Normal));
        // Choosing a row, by keyboard or mouse, shows that row's style.
        auto *list = namedChild<QListWidget>(dialog, "keywordListWidget");
        list->setCurrentRow(1);
        // Entry 1 has font style 1 from the styles helper, so the box has to leave the 2 chosen
        // for entry 0.
        QCOMPARE(style->currentIndex(), 1);
        clickButton(dialog, QDialogButtonBox::Ok);
        // Entry 0 keeps the last style chosen for it, and moving to entry 1 has not written that
        // style there.
        QCOMPARE(settings.syntaxStyles.at(0).fontStyle, 2);
        QCOMPARE(settings.syntaxStyles.at(1).fontStyle, 1);
    }

    void unknownChoicesTakeTheFirstEntry()
    {
        IdeSettings settings = startSettings();
        // None of the three values is spelled as the dialog stores its choices. OK writes what the
        // boxes show in their place, so "dark" comes back as "Dark".
        settings.language = QStringLiteral("deutsch");
        settings.encoding = QStringLiteral("UTF-16");
        settings.theme = QStringLiteral("dark");
        GlobalSettingsDialog dialog(nullptr, &settings);
        QCOMPARE(namedChild<QComboBox>(dialog, "languageComboBox")->currentText(), QStringLiteral("English"));
        QCOMPARE(namedChild<QComboBox>(dialog, "appearanceComboBox")->currentData().toString(), QStringLiteral("Dark"));
        clickButton(dialog, QDialogButtonBox::Ok);
        QCOMPARE(settings.language, QStringLiteral("English"));
        QCOMPARE(settings.encoding, QStringLiteral("ISO 8859-1 (Latin1)"));
        QCOMPARE(settings.theme, QStringLiteral("Dark"));
    }

    void pathLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("reported");
        // A folder of the source tree, so it exists wherever the tests are built and gives no
        // report.
        const QString existing = QStringLiteral(ORVAN_SOURCE_DIR "/dialogs");
        // A semicolon parts entries just as a line break does, blanks around an entry go, and
        // backslashes turn into slashes. The placeholder is stored as written but looked up as a
        // real folder, so a missing one is reported.
        QTest::newRow("placeholder, semicolon, backslashes")
            << "@RootDir/Includes; /nowhere/a/Lib\n\\nowhere\\b"
            << QStringList{"@RootDir/Includes", "/nowhere/a/Lib", "/nowhere/b"}
            << QStringList{"@RootDir/Includes", "/nowhere/a/Lib", "/nowhere/b"};
        // The second entry keeps its closing slash. The two name the same folder, and both are
        // stored, since entries are not merged.
        QTest::newRow("CR LF and blank lines add nothing")
            << existing + "\r\n\r\n\n" + existing + "/\r\n"
            << QStringList{existing, existing + '/'} << QStringList();
        QTest::newRow("a part of blanks is dropped") << "  ;\t;" + existing + "; " << QStringList{existing} << QStringList();
        // The placeholder is recognised in small letters, as no missing folder is reported, and it
        // is still stored as typed.
        QTest::newRow("placeholder in any case") << "@rootdir" << QStringList{"@rootdir"} << QStringList();
        QTest::newRow("relative to the current folder") << "." << QStringList{"."} << QStringList();
        QTest::newRow("emptied") << "" << QStringList() << QStringList();
        QTest::newRow("folder like markup") << "/nowhere/<font size=7>big</font>"
                                            << QStringList{"/nowhere/<font size=7>big</font>"}
                                            << QStringList{"/nowhere/<font size=7>big</font>"};
    }

    void pathLists()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, reported);
        IdeSettings settings = startSettings();
        GlobalSettingsDialog dialog(nullptr, &settings);
        QSignalSpy errors(&dialog, &GlobalSettingsDialog::signalDirectoryError);
        namedChild<QPlainTextEdit>(dialog, "includeFilesTextEdit")->setPlainText(text);
        // The other three lists are pointed at the current folder, which exists, so that the
        // reports counted come from the include list alone.
        for (const char *name : {"flashFilesTextEdit", "deviceDriversTextEdit", "systemFilesTextEdit"})
            namedChild<QPlainTextEdit>(dialog, name)->setPlainText(QStringLiteral("."));
        clickButton(dialog, QDialogButtonBox::Ok);
        QCOMPARE(settings.includePaths, stored);
        // The log reads its lines as markup: each folder reads as written.
        QStringList messages;
        // qAsConst keeps the loop from detaching the spy's list.
        for (const QList<QVariant> &error : qAsConst(errors))
            messages << shownText(error.at(0).toString(), Qt::RichText);
        QStringList expected;
        for (const QString &entry : reported)
            expected << QStringLiteral("Include files path could not be found: \"%1\"").arg(entry);
        QCOMPARE(messages, expected);
    }

    // Every write-back tests every list again, in the order include, drivers, FLASH, system.
    void missingFoldersInOrder()
    {
        IdeSettings settings = startSettings();
        settings.includePaths = QStringList{QStringLiteral("/gone/include")};
        settings.flashFilePaths = QStringList{QStringLiteral("/gone/flash")};
        settings.deviceDriverPaths = QStringList{QStringLiteral("/gone/drivers")};
        settings.systemFilePaths = QStringList{QStringLiteral("/gone/system")};
        GlobalSettingsDialog dialog(nullptr, &settings);
        QSignalSpy errors(&dialog, &GlobalSettingsDialog::signalDirectoryError);
        // The order of the messages is not that of the assignments above: drivers come before
        // FLASH.
        const QStringList expected{QStringLiteral("Include files path could not be found: \"/gone/include\""),
                                   QStringLiteral("Device drivers path could not be found: \"/gone/drivers\""),
                                   QStringLiteral("FLASH files path could not be found: \"/gone/flash\""),
                                   QStringLiteral("System files path could not be found: \"/gone/system\"")};
        for (int round = 1; round <= 2; ++round) {
            clickButton(dialog, QDialogButtonBox::Apply);
            // Four missing folders give four reports for each Apply: 4 after the first round and 8
            // after the second. A folder already reported is not passed over.
            QCOMPARE(errors.count(), 4 * round);
        }
        QStringList messages;
        for (const QList<QVariant> &error : qAsConst(errors))
            messages << error.at(0).toString();
        QCOMPARE(messages, expected + expected);
        // A missing folder is only reported; the entry stays in the record.
        QCOMPARE(settings.systemFilePaths, QStringList{QStringLiteral("/gone/system")});
    }

    void printMargins()
    {
        IdeSettings settings = startSettings();
        // The set at index 3 is the one a user may edit. Its values follow the order of the
        // fields: left, top, right, bottom.
        settings.printMargins[3] = PrintMargin{1, 2, 3, 4};
        settings.optionsPageName = QStringLiteral("Print");
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        auto *choice = namedChild<QComboBox>(dialog, "printMarginsComboBox");
        QList<QLineEdit *> edits;
        for (const char *name : {"printMarginsLeftLineEdit", "printMarginsTopLineEdit", "printMarginsRightLineEdit",
                                 "printMarginsBottomLineEdit"})
            edits << namedChild<QLineEdit>(dialog, name);
        // Puts the four fields into one text, with a plus for a field that can be edited and a
        // minus for one that cannot, so one comparison covers both the margins and the locking.
        const auto shown = [&edits]() {
            QStringList texts;
            for (QLineEdit *edit : edits)
                texts << (edit->isEnabled() ? QStringLiteral("+") : QStringLiteral("-")) + edit->text();
            return texts.join(QLatin1Char(' '));
        };
        QCOMPARE(shown(), QStringLiteral("-13 -13 -13 -13"));
        choice->setCurrentIndex(2);
        QCOMPARE(shown(), QStringLiteral("-50 -25 -50 -25"));
        choice->setCurrentIndex(3);
        QCOMPARE(shown(), QStringLiteral("+1 +2 +3 +4"));
        retype(edits.at(0), QStringLiteral("10"));
        // The record changes as soon as the field is left, before Apply or OK.
        QCOMPARE(settings.printMargins[3], (PrintMargin{10, 2, 3, 4}));
        retype(edits.at(1), QStringLiteral("1000"));
        QCOMPARE(edits.at(1)->text(), QStringLiteral("100"));
        // An emptied field keeps its margin when another one is left.
        edits.at(2)->clear();
        // Leaving the bottom field writes the set again. The emptied right field has no number and
        // keeps its 3, which gives 10, 100, 3 and 40.
        retype(edits.at(3), QStringLiteral("40"));
        QCOMPARE(settings.printMargins[3], (PrintMargin{10, 100, 3, 40}));
        // Going back to a fixed choice before OK shows that the user's own margins are kept for
        // later, although they are not the ones in use.
        choice->setCurrentIndex(0);
        clickButton(dialog, QDialogButtonBox::Ok);
        QCOMPARE(settings.printMarginChoice, 0);
        QCOMPARE(settings.printMargins[3], (PrintMargin{10, 100, 3, 40}));
        // The fixed sets have to stay as they are, since their fields were shown while they were
        // locked.
        QCOMPARE(settings.printMargins[2], (PrintMargin{50, 25, 50, 25}));
    }

    // Print choices out of range show the choice printing falls back to, and OK stores that one
    // instead of an empty box's -1.
    void printChoicesOutOfRange()
    {
        IdeSettings settings = startSettings();
        settings.printHeader = 7;
        settings.printFooter = -2;
        settings.printMarginChoice = 9;
        settings.optionsPageName = QStringLiteral("Print");
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        // The record holds 7, -2 and 9, and the boxes show 3, 0 and 3; OK then writes these shown
        // numbers.
        QCOMPARE(namedChild<QComboBox>(dialog, "printHeaderComboBox")->currentIndex(), 3);
        QCOMPARE(namedChild<QComboBox>(dialog, "printFooterComboBox")->currentIndex(), 0);
        QCOMPARE(namedChild<QComboBox>(dialog, "printMarginsComboBox")->currentIndex(), 3);
        clickButton(dialog, QDialogButtonBox::Ok);
        QCOMPARE(settings.printHeader, 3);
        QCOMPARE(settings.printFooter, 0);
        QCOMPARE(settings.printMarginChoice, 3);
    }

    void communicationPage()
    {
        IdeSettings settings = startSettings();
        settings.comPort = QStringLiteral("ttyNOPE7");
        settings.downloadSpeed = 5;
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        auto *ports = namedChild<QComboBox>(dialog, "comportList");
        // A port that is not among those of the machine is added at the end of the list, so that
        // it can be shown and kept.
        QCOMPARE(ports->currentIndex(), ports->count() - 1);
        QCOMPARE(ports->currentText(), QStringLiteral("ttyNOPE7"));
        // The record holds a speed of 5, which belongs to none of the choices, and the normal
        // speed is shown for it.
        QVERIFY(namedChild<QRadioButton>(dialog, "normalSpeedRadio")->isChecked());
        QCOMPARE(namedChild<QLineEdit>(dialog, "securityCodeLineEdit")->echoMode(), QLineEdit::PasswordEchoOnEdit);

        dialog.slotSetComPort(QStringLiteral("TTYNOPE7"));
        // Ports are compared with their case. The name in capitals is not found, and the box then
        // shows no choice instead of a wrong one.
        QCOMPARE(ports->currentIndex(), -1);
        dialog.slotSetComPort(QStringLiteral("ttyNOPE7"));
        QCOMPARE(ports->currentText(), QStringLiteral("ttyNOPE7"));

        auto *fast = namedChild<QRadioButton>(dialog, "fastSpeedRadio");
        QTest::mouseClick(fast, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), scaledTimeout(10000));
        QVERIFY(QToolTip::text().contains(QStringLiteral("WARNING !")));
        QVERIFY(QToolTip::text().contains(QStringLiteral("resetted manually!")));
        // Qt shows one tooltip for the whole application, so it is hidden before it can be taken
        // for that of a later test.
        QToolTip::hideText();
        clickButton(dialog, QDialogButtonBox::Ok);
        // The click chose the fast speed, which is stored as 1 and replaces the unknown 5.
        QCOMPARE(settings.downloadSpeed, 1);
        QCOMPARE(settings.comPort, QStringLiteral("ttyNOPE7"));
    }

    // A port that the machine does not list (a device path such as a pseudo-terminal or a link
    // below /dev/serial) can be typed in; it is stored as typed, without capitals.
    void typedPortIsTaken()
    {
        IdeSettings settings = startSettings();
        settings.comPort = QStringLiteral("TTYS0");
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        auto *ports = namedChild<QComboBox>(dialog, "comportList");
        // Counted before typing, so the last check can show that the typed port was not added to
        // the list.
        const int listed = ports->count();
        QVERIFY(ports->lineEdit());
        ports->lineEdit()->setFocus();
        // With the old text selected the first key replaces it; otherwise the path would be added
        // to the port shown.
        ports->lineEdit()->selectAll();
        QTest::keyClicks(ports->lineEdit(), QStringLiteral("/dev/serial/by-id/usb-Orvan_0"));
        // Leaving the field ends the editing, as it would if a user moved on before pressing OK.
        namedChild<QLineEdit>(dialog, "securityCodeLineEdit")->setFocus();
        clickButton(dialog, QDialogButtonBox::Ok);
        QCOMPARE(settings.comPort, QStringLiteral("/dev/serial/by-id/usb-Orvan_0"));
        QCOMPARE(ports->count(), listed);
    }

    // The ports of this machine are listed in capitals, as the window names the port in use, so
    // that the port in use is found among them and not added a second time.
    void listedPortsInCapitals()
    {
        const QList<QSerialPortInfo> available = QSerialPortInfo::availablePorts();
        // The list can be compared only where a port exists; without one the test counts as
        // skipped and not as passed.
        if (available.isEmpty())
            QSKIP("this machine has no serial port");
        IdeSettings settings = startSettings();
        // The last port is used, so that on a machine with several ports finding it differs from
        // simply taking the first entry.
        settings.comPort = available.last().portName().toUpper();
        GlobalSettingsDialog dialog(nullptr, &settings);
        auto *ports = namedChild<QComboBox>(dialog, "comportList");
        QStringList expected;
        for (const QSerialPortInfo &port : available)
            expected << port.portName().toUpper();
        QStringList shown;
        for (int i = 0; i < ports->count(); ++i)
            shown << ports->itemText(i);
        QCOMPARE(shown, expected);
        // The index is that of the listed port. Together with the comparison of the whole list
        // this shows that no second entry was added for it.
        QCOMPARE(ports->currentIndex(), available.size() - 1);
    }

    void hoverTooltips_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("include folders") << "includeFilesTextEdit"
                                         << "<b>@RootDir:</b> path of this OrvanIDE";
        QTest::newRow("system folders") << "systemFilesTextEdit"
                                        << "<b>@RootDir:</b> path of this OrvanIDE";
        QTest::newRow("errors") << "MaxErrorsLineEdit"
                                << "Compile will be stopped, when this number of errors is reached.";
        QTest::newRow("warnings") << "MaxWarningsLineEdit"
                                  << "Compile will be stopped, when this number of warnings is reached.";
        // A field without a text of its own; the empty text also tells the test to expect that the
        // event is not taken.
        QTest::newRow("any other field") << "securityCodeLineEdit"
                                         << "";
    }

    void hoverTooltips()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        IdeSettings settings = startSettings();
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        QWidget *watched = dialog.findChild<QWidget *>(field);
        QVERIFY(watched);
        // In a text editor the pointer enters the viewport and not the frame around it, so the
        // viewport is the object the filter has to recognise.
        if (auto *editor = qobject_cast<QPlainTextEdit *>(watched))
            watched = editor->viewport();
        QToolTip::hideText();
        QEvent enter(QEvent::Enter);
        // The filter is called directly, so no real pointer has to move. It takes the enter event
        // exactly when it has a tooltip to show.
        QCOMPARE(dialog.eventFilter(watched, &enter), !text.isEmpty());
        QEvent leave(QEvent::Leave);
        // The leave event is handed on for every field, so that the widget itself still learns of
        // it.
        QVERIFY(!dialog.eventFilter(watched, &leave));
        if (text.isEmpty())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), scaledTimeout(10000));
        QVERIFY2(QToolTip::text().contains(text), qPrintable(QToolTip::text()));
        // The fields that explain the placeholder also have to name the folder it stands for,
        // written with the separators of the platform.
        if (field.endsWith(QLatin1String("TextEdit")))
            QVERIFY(QToolTip::text().contains(QDir::toNativeSeparators(QCoreApplication::applicationDirPath())));
        QToolTip::hideText();
    }

    void pathEditorMenuHasIcons()
    {
        // The icons are looked for in the compiled-in resources; the other tests of this class do
        // without them.
        Q_INIT_RESOURCE(orvanide);
        IdeSettings settings = startSettings();
        settings.optionsPageName = QStringLiteral("Include & FLASH directories");
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        QStringList iconless;
        int actions = 0;
        QTimer poll;
        // Looks for an open popup menu every 5 ms, since the menu runs its own event loop inside
        // the request below. The timer stops at the first menu, so the actions are read once.
        connect(&poll, &QTimer::timeout, &dialog, [&]() {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll.stop();
            const QList<QAction *> list = menu->actions();
            actions = list.size();
            // Position 2 is left out: in Qt's standard edit menu a separator stands there, which
            // has no icon.
            for (int position : {0, 1, 3, 4, 5, 6}) {
                if (position < list.size() && list.at(position)->icon().isNull())
                    iconless << list.at(position)->text();
            }
            // Ends the loop of the menu, so that the request returns and the checks can run.
            menu->close();
        });
        poll.start(5);
        auto *editor = namedChild<QPlainTextEdit>(dialog, "flashFilesTextEdit");
        emit editor->customContextMenuRequested(QPoint(5, 5));
        // The number stays 0 if no menu was found, so an empty list of missing icons cannot pass
        // by accident. Seven actions also mean that position 6 exists.
        QVERIFY(actions >= 7);
        QCOMPARE(iconless, QStringList());
    }

    void importExportButtonsOnlyAsk()
    {
        IdeSettings settings = startSettings();
        settings.optionsPageName = QStringLiteral("Import / Export");
        GlobalSettingsDialog dialog(nullptr, &settings);
        showDialog(dialog);
        QSignalSpy exported(&dialog, &GlobalSettingsDialog::signalExportSettings);
        QSignalSpy imported(&dialog, &GlobalSettingsDialog::signalImportSettings);
        QSignalSpy applied(&dialog, &GlobalSettingsDialog::signalApplyGlobalSettings);
        QTest::mouseClick(namedChild<QPushButton>(dialog, "exportSettingsButton"), Qt::LeftButton);
        QTest::mouseClick(namedChild<QPushButton>(dialog, "importSettingsButton"), Qt::LeftButton);
        QCOMPARE(exported.count(), 1);
        QCOMPARE(imported.count(), 1);
        // The dialog only asks for the export or import and leaves the work to whoever listens. It
        // does not write its pages first, so unsaved input is not part of what is exported.
        QCOMPARE(applied.count(), 0);
        QVERIFY(dialog.isVisible());
    }
};

QTEST_MAIN(TestGlobalSettingsDialog)
#include "tst_globalsettingsdialog.moc"
