/*
 * Exercises the script editor widget on its own, without the main window: colours, markers, keys,
 * line ends, whole-text edits, reloading and popup menus. Most tests make a fresh editor with
 * makeEditor, change it through its public methods or key events, and then read back the text,
 * markers or styles. Markers are checked both by line masks and by handles, since an edit could
 * restore the first and lose the second. Reload tests swap the file on disk under an open editor
 * and limit the address space. The theme is shared by the process, so the test that changes it
 * sets it back.
 */
#include "app/theme/Theme.h"
#include "editor/EditorFileBytes.h"
#include "editor/EditorReplace.h"
#include "editor/OrvanEditor.h"

#include "HostileFiles.h"
#include "PageAccess.h"
#include "PeakMemory.h"
#include "TestTimeouts.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestOrvanEditor : public QObject
{
    Q_OBJECT
private:
    // removeBlanks is the option that lets Return trim the line it leaves. The other switches are
    // the same in each test, and the caller owns the editor.
    std::unique_ptr<OrvanEditor> makeEditor(bool removeBlanks = true)
    {
        auto editor = std::make_unique<OrvanEditor>(nullptr, QFont(QStringLiteral("Monospace"), 10), true, true,
                                                    Theme::defaultSyntaxStyles(0), QStringLiteral("#00ff00"),
                                                    removeBlanks, true);
        editor->resize(600, 400);
        editor->show();
        return editor;
    }

    // Asks Scintilla itself, so the checks see the state it draws with.
    static bool caretLineVisible(OrvanEditor &editor)
    {
        return editor.SendScintilla(QsciScintillaBase::SCI_GETCARETLINEVISIBLE) != 0;
    }

    // Runs a popup-opening call and returns the texts of the popup's actions (empty when no popup
    // opened); the popup is closed from the event loop it runs in.
    template <typename Call>
    static QStringList popupTexts(Call call)
    {
        QStringList texts;
        bool opened = false;
        QTimer closer;
        // The timer repeats, because the popup need not be up at the first tick. If the call opens
        // nothing and returns without running an event loop, no tick comes and the list stays
        // empty.
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                opened = true;
                for (QAction *action : menu->actions()) {
                    // Separators are left out and disabled entries get a mark, so one list
                    // comparison covers order, texts and enabled state.
                    if (!action->isSeparator())
                        texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
                }
                menu->close();
            }
        });
        closer.start();
        call();
        closer.stop();
        return opened ? texts : QStringList();
    }

private slots:
    // The value has red in the low byte and blue in the third, the order Scintilla uses: #ff0000
    // gives 255 and #0000ff gives 255 << 16. Text that is not exactly a hash and six hex digits
    // gives -1.
    void parseHtmlColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("red") << "#ff0000" << 255;
        QTest::newRow("blue") << "#0000ff" << (255 << 16);
        QTest::newRow("mixed case") << "#00Ff00" << (255 << 8);
        QTest::newRow("five digits") << "#ff000" << -1;
        QTest::newRow("no hash") << "ff0000" << -1;
        QTest::newRow("trailing text") << "#ff0000 " << -1;
        QTest::newRow("not hex") << "#gg0000" << -1;
    }

    void parseHtmlColor()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        // The leading colons are needed because this slot has the same name as the function and
        // hides it.
        QCOMPARE(::parseHtmlColor(text), value);
    }

    void addMarker_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("expectedMarker");
        QTest::newRow("error, message line from 1") << 5 << -1 << 5;
        QTest::newRow("warning") << 6 << -1 << 6;
        QTest::newRow("breakpoint") << 2 << 0 << 2;
        QTest::newRow("disabled breakpoint") << 3 << 0 << 3;
        QTest::newRow("type 1 adds nothing") << 1 << 0 << -1;
        QTest::newRow("type 4 adds nothing") << 4 << 0 << -1;
        QTest::newRow("type 7 adds nothing") << 7 << 0 << -1;
    }

    void addMarker()
    {
        QFETCH(int, type);
        QFETCH(int, offset);
        QFETCH(int, expectedMarker);
        auto editor = makeEditor();
        // Twenty line ends make 21 lines, so the target line exists and the editor cannot refuse
        // it for being past the end.
        editor->setText(QString(20, QLatin1Char('\n')));
        const int handle = editor->addMarker(5, type, offset);
        const int line = 5 + offset;
        // A refused type must return -1 and also leave no marker on any line.
        if (expectedMarker < 0) {
            QCOMPARE(handle, -1);
            for (int l = 0; l < editor->lines(); ++l)
                QCOMPARE(editor->markersAtLine(l), 0u);
        } else {
            QVERIFY(handle >= 0);
            QCOMPARE(editor->markerLine(handle), line);
            // The mask has one bit for each marker number, so marker 5 alone reads as 1 << 5, or
            // 32.
            QCOMPARE(editor->markersAtLine(line), 1u << expectedMarker);
        }
    }

    // The instruction pointer is type 0. It puts markers 0 and 1 on the line, moves the cursor
    // there and returns -1 instead of a handle. While the cursor is on that line, the caret line
    // is hidden so that it does not cover the pointer's colour.
    void instructionPointerHidesCaretLine()
    {
        auto editor = makeEditor();
        editor->setText(QString(30, QLatin1Char('\n')));
        QCOMPARE(editor->addMarker(10, 0, 0), -1);
        QCOMPARE(editor->markersAtLine(10), (1u << 0) | (1u << 1));
        int line, index;
        editor->getCursorPosition(&line, &index);
        QCOMPARE(line, 10);
        QVERIFY(!caretLineVisible(*editor));
        // The editor reports cursor moves when it updates its view, so these follow shortly.
        editor->setCursorPosition(12, 0);
        QTRY_VERIFY_WITH_TIMEOUT(caretLineVisible(*editor), scaledTimeout(60000));
        editor->setCursorPosition(10, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!caretLineVisible(*editor), scaledTimeout(60000));
        // Removing the pointer must show the caret line at once, though the cursor has not moved;
        // no wait is allowed here.
        editor->removeInstructionPointer();
        QVERIFY(caretLineVisible(*editor));
        QCOMPARE(editor->markersAtLine(10), 0u);
    }

    // Ctrl+L downloads and Ctrl+D starts a debug session in the window: the editor must leave
    // them alone instead of cutting or duplicating the line.
    void windowKeysLeaveTheTextAlone_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Ctrl+L") << int(Qt::Key_L);
        QTest::newRow("Ctrl+D") << int(Qt::Key_D);
    }
    void windowKeysLeaveTheTextAlone()
    {
        QFETCH(int, key);
        auto editor = makeEditor();
        const QString text = QStringLiteral("  count = count + 1\r\n  WAIT_DURATION 250\r\n");
        editor->setText(text);
        // The caret is put inside the line, where Scintilla's default bindings for these keys
        // would act on the whole line.
        editor->setCursorPosition(0, 4);
        QTest::keyClick(editor.get(), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(editor->text(), text);
        // The same press with the line selected.
        editor->setSelection(0, 0, 0, 10);
        QTest::keyClick(editor.get(), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(editor->text(), text);
    }

    void returnTrimsAndIndentsInOneUndoStep()
    {
        auto editor = makeEditor();
        const QString original = QStringLiteral("   x = 1   ");
        editor->setText(original);
        editor->setCursorPosition(0, original.size());
        QTest::keyClick(editor.get(), Qt::Key_Return);
        QCOMPARE(editor->text(), QStringLiteral("   x = 1\n   "));
        int line, index;
        editor->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QCOMPARE(index, 3);
        QTest::keyClicks(editor.get(), QStringLiteral("y"));
        QCOMPARE(editor->text(), QStringLiteral("   x = 1\n   y"));
        // The first undo takes back the typed y. The second must take back the trimming, the line
        // break and the indent together; separate steps would leave the text half restored.
        editor->undo();
        editor->undo();
        QCOMPARE(editor->text(), original);
    }

    // With Shift held or the option off, the trailing blanks stay, but the new line is still
    // indented by three. Column 11 is the end of the text: three blanks, five characters and three
    // blanks.
    void returnRuleNeedsPlainReturnAndTheOption_data()
    {
        QTest::addColumn<bool>("option");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("shift held") << true << int(Qt::ShiftModifier);
        QTest::newRow("option off") << false << int(Qt::NoModifier);
    }

    void returnRuleNeedsPlainReturnAndTheOption()
    {
        QFETCH(bool, option);
        QFETCH(int, modifiers);
        auto editor = makeEditor(option);
        editor->setText(QStringLiteral("   x = 1   "));
        editor->setCursorPosition(0, 11);
        QTest::keyClick(editor.get(), Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(editor->text(), QStringLiteral("   x = 1   \n   "));
    }

    // One CR LF anywhere decides for Windows, even after a lone CR. A lone CR without it gives
    // Mac, and LF or no line end at all gives Unix.
    void setTextDetectEol_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::newRow("crlf and lone cr") << "a\rb\r\nc" << int(QsciScintilla::EolWindows);
        QTest::newRow("lone cr") << "a\rb" << int(QsciScintilla::EolMac);
        QTest::newRow("lf") << "a\nb" << int(QsciScintilla::EolUnix);
        QTest::newRow("none") << "ab" << int(QsciScintilla::EolUnix);
    }

    void setTextDetectEol()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        auto editor = makeEditor();
        editor->setTextDetectEol(text);
        // Detection sets the mode for new line ends; mixed ones already in the text stay as they
        // are.
        QCOMPARE(editor->text(), text);
        QCOMPARE(int(editor->eolMode()), mode);
    }

    void removeTrailingBlanks()
    {
        auto editor = makeEditor();
        // On an empty document the call must do nothing.
        editor->removeTrailingBlanks();
        QCOMPARE(editor->text(), QString());
        // The second line has a letter of two bytes in UTF-8, so mixing up byte positions and
        // columns would cut at the wrong place. Its trailing tab counts as a blank too.
        editor->setTextDetectEol(QStringLiteral("a  \r\n\u00e4b\t\r\nc "));
        editor->setCursorPosition(0, 3);
        editor->removeTrailingBlanks();
        QCOMPARE(editor->text(), QStringLiteral("a\r\n\u00e4b\r\nc"));
        int line, index;
        // The cursor stood at column 3, behind blanks that are gone, so it moves back to the new
        // end of the line at column 1.
        editor->getCursorPosition(&line, &index);
        QCOMPARE(line, 0);
        QCOMPARE(index, 1);
        // All three lines were trimmed, yet one undo must bring them back.
        editor->undo();
        QCOMPARE(editor->text(), QStringLiteral("a  \r\n\u00e4b\t\r\nc "));
    }

    void wholeTextEditsKeepMarkers_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("expected");
        // The same text as original in the test below; the expected results of the line-end and
        // replace rows are derived from it.
        const QString blanks = QStringLiteral("If a Then  \r\nPrint 1\t\r\n Else\r\n  x = 1 \r\nEndIf\r\ny = 2  ");
        QTest::newRow("trailing blanks") << "trailing" << QStringLiteral("If a Then\r\nPrint 1\r\n Else\r\n  x = 1\r\nEndIf\r\ny = 2");
        // Only leading blanks change here; the trailing ones stay, unlike in the row above.
        QTest::newRow("indent, as auto indent gives it")
            << "indent" << QStringLiteral("If a Then  \r\n  Print 1\t\r\nElse\r\n  x = 1 \r\nEndIf\r\ny = 2  ");
        QTest::newRow("line ends to LF") << "lf" << QString(blanks).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QTest::newRow("line ends to CR") << "cr" << QString(blanks).replace(QLatin1String("\r\n"), QLatin1String("\r"));
        // The new text contains the searched digit itself, so a search that went on inside it
        // would find more than the two places.
        QTest::newRow("replace all") << "replace" << QString(blanks).replace(QLatin1String("1"), QLatin1String("17"));
    }

    // Every marker stays on its line through an edit of the whole text, with the handles the
    // breakpoints and the instruction pointer are found by, and one undo brings the text back.
    void wholeTextEditsKeepMarkers()
    {
        QFETCH(QString, edit);
        QFETCH(QString, expected);
        auto editor = makeEditor();
        const QString original = QStringLiteral("If a Then  \r\nPrint 1\t\r\n Else\r\n  x = 1 \r\nEndIf\r\ny = 2  ");
        editor->setTextDetectEol(original);
        const int breakpoint = editor->addMarker(1, OrvanEditor::BreakpointMarker, 0);
        const int disabled = editor->addMarker(2, OrvanEditor::DisabledBreakpointMarker, 0);
        const int error = editor->addMarker(4, OrvanEditor::ErrorMarker, -1);
        const int warning = editor->addMarker(5, OrvanEditor::WarningMarker, -1);
        editor->addMarker(5, 0, 0);
        // The masks of all lines are kept, so a marker that appears on a wrong line is noticed as
        // well as one that is lost.
        QVector<unsigned> before;
        for (int line = 0; line < editor->lines(); ++line)
            before << editor->markersAtLine(line);

        if (edit == QLatin1String("trailing"))
            editor->removeTrailingBlanks();
        else if (edit == QLatin1String("indent"))
            editor->replaceTextByLines(expected);
        else if (edit == QLatin1String("lf"))
            editor->convertEols(QsciScintilla::EolUnix);
        else if (edit == QLatin1String("cr"))
            editor->convertEols(QsciScintilla::EolMac);
        else
            QCOMPARE(replaceAllInEditor(editor.get(), QStringLiteral("1"), QStringLiteral("17"), false, false), 2);

        QCOMPARE(editor->text(), expected);
        QVector<unsigned> after;
        for (int line = 0; line < editor->lines(); ++line)
            after << editor->markersAtLine(line);
        QCOMPARE(after, before);
        // Equal masks would also result from deleting the markers and setting them again, but the
        // old handles would then find nothing.
        QCOMPARE(editor->markerLine(breakpoint), 1);
        QCOMPARE(editor->markerLine(disabled), 2);
        QCOMPARE(editor->markerLine(error), 3);
        QCOMPARE(editor->markerLine(warning), 4);
        // The pointer goes where it is, not from a line it has left.
        editor->removeInstructionPointer();
        QCOMPARE(editor->markersAtLine(5), 0u);
        if (edit == QLatin1String("trailing") || edit == QLatin1String("indent")) {
            editor->undo();
            QCOMPARE(editor->text(), original);
        }
    }

    // The new text may have fewer or more lines: the common ones keep their markers, the lines
    // that go take theirs with them.
    void replaceTextByLinesChangesTheLineCount()
    {
        auto editor = makeEditor();
        editor->setText(QStringLiteral("a\nb\nc\nd"));
        const int kept = editor->addMarker(1, OrvanEditor::BreakpointMarker, 0);
        editor->addMarker(3, OrvanEditor::BreakpointMarker, 0);
        editor->replaceTextByLines(QStringLiteral("a\nB\u00e4"));
        QCOMPARE(editor->text(), QStringLiteral("a\nB\u00e4"));
        QCOMPARE(editor->markerLine(kept), 1);
        QCOMPARE(editor->markersAtLine(0), 0u);
        QCOMPARE(editor->lines(), 2);
        // Line ends of three kinds in one text: LF, CR LF and CR each end a line, so this makes
        // four lines, and the text must come back unchanged.
        editor->replaceTextByLines(QStringLiteral("x\nB\u00e4\r\ny\rz"));
        QCOMPARE(editor->text(), QStringLiteral("x\nB\u00e4\r\ny\rz"));
        QCOMPARE(editor->markerLine(kept), 1);
        QCOMPARE(editor->lines(), 4);
        editor->undo();
        QCOMPARE(editor->text(), QStringLiteral("a\nB\u00e4"));
    }

    void modifiedFlag()
    {
        auto editor = makeEditor();
        QSignalSpy changed(editor.get(), &QsciScintilla::textChanged);
        editor->setText(QStringLiteral("x"));
        editor->setModified(false);
        // Setting the text and clearing the flag may have signalled already, so counting starts
        // afresh before the insertion.
        changed.clear();
        QVERIFY(!editor->isTextModified());
        editor->insert(QStringLiteral("y"));
        QVERIFY(editor->isTextModified());
        const int afterTyping = changed.count();
        QVERIFY(afterTyping >= 2); // the edit itself and the flag
        // Clearing must reach both the editor's own flag and the one of the base class.
        editor->setModified(false);
        QVERIFY(!editor->isTextModified());
        QVERIFY(!editor->isModified());
    }

    void wordAtCursorAndReload()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.orv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The byte 0xe4 followed by CR is not valid UTF-8, so the expected letter can come only
        // from reading the file in a single-byte encoding.
        file.write("counter = \xe4\r\nnext");
        file.close();
        auto editor = makeEditor();
        editor->setFileName(path);
        QVERIFY(editor->reloadWithEncoding(QString()));
        QCOMPARE(editor->text(), QStringLiteral("counter = \u00e4\r\nnext"));
        QCOMPARE(int(editor->eolMode()), int(QsciScintilla::EolWindows));
        QVERIFY(!editor->isTextModified());
        QVERIFY(!editor->isChangedOnDisk());
        // Column 7 is just behind the seven letters of the word, and a cursor touching its end
        // still counts as on it.
        editor->setCursorPosition(0, 7);
        QCOMPARE(editor->wordAtCursor(), QStringLiteral("counter"));

        // The name now points to a file that does not exist. The reload must fail and leave the
        // loaded text alone.
        editor->setFileName(dir.filePath(QStringLiteral("missing.orv")));
        QVERIFY(editor->isFileMissing());
        QVERIFY(!editor->reloadWithEncoding(QStringLiteral("UTF-8")));
        QCOMPARE(editor->text(), QStringLiteral("counter = \u00e4\r\nnext"));
    }

    // What another program put in the file's place and the editor cannot hold is not read: the
    // editor keeps its unsaved text and its stamp. A read of the whole file, as of one of 8 GB
    // (sparse, so it takes no disk), fails within the address space given here instead of taking
    // the machine's memory; the bounded read stays near the bound.
    void reloadRefusesWhatTheEditorCannotHold_data()
    {
        using HostileFiles::Replacement;
        QTest::addColumn<Replacement>("replacement");
        QTest::addColumn<qint64>("size");
        QTest::newRow("a NUL byte") << Replacement::NulByte << qint64(0);
        QTest::newRow("text one byte past the bound") << Replacement::ProgramLines << EditorFileBytes::maximumSize + 1;
        // The cast comes before the shift, since 8 << 30 does not fit in an int.
        QTest::newRow("8 GB") << Replacement::SparseFile << (qint64(8) << 30);
        QTest::newRow("a read that fails") << Replacement::Unreadable << qint64(0);
    }

    void reloadRefusesWhatTheEditorCannotHold()
    {
        QFETCH(HostileFiles::Replacement, replacement);
        QFETCH(qint64, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kept.orv"));
        // Sixteen bytes are two lines of eight, each being Print 1 and a line end.
        QVERIFY(!HostileFiles::programLines(path, 16).isEmpty());
        auto editor = makeEditor();
        editor->setFileName(path);
        QVERIFY(editor->reloadWithEncoding(QStringLiteral("UTF-8")));
        editor->setCursorPosition(1, 2);
        editor->insert(QStringLiteral("unsaved "));
        // Taken before the file is replaced, so a refused reload that still took over the new
        // file's time would be noticed.
        const QDateTime stamp = editor->lastModified();
        QVERIFY(HostileFiles::replaceFile(path, replacement, size));

        // Starts as true, so the check below passes only if the reload really returned false.
        bool reloaded = true;
        qint64 growth = 0;
        {
            // This block ends the life of the measurement and the limit before the remaining
            // checks run.
            const PeakMemory memory;
            QVERIFY(memory.isMeasuring());
            // Allows 256 MB beyond what the process has mapped now, far less than 8 GB, so an
            // attempt to hold the whole file has to fail.
            const AddressSpaceLimit limit(mappedBytes() + (size_t(256) << 20));
            // A lower limit set from outside would make the result meaningless, so the test is
            // skipped rather than failed.
            if (limit.alreadyLower())
                QSKIP("the address space is limited below what the test sets already");
            QVERIFY(limit.applied());
            reloaded = editor->reloadWithEncoding(QStringLiteral("UTF-8"));
            growth = memory.growth();
        }
        QVERIFY(!reloaded);
        QCOMPARE(editor->text(), QStringLiteral("Print 1\nPrunsaved int 1\n"));
        QVERIFY(editor->isTextModified());
        QCOMPARE(editor->lastModified(), stamp);
        // The growth is in kB and the bound in bytes, hence the division. Twice the bound is
        // allowed: for a bound of 64 MB that would be 131072 kB.
        QVERIFY2(growth < 2 * EditorFileBytes::maximumSize / 1024, qPrintable(QStringLiteral("%1 kB more").arg(growth)));
    }

    // The bound is a size the editor takes, and one byte more is refused.
    void fileBytesAreTakenUpToTheBound_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("outcome");
        QTest::newRow("the bound") << EditorFileBytes::maximumSize << int(EditorFileBytes::Read);
        QTest::newRow("one byte more") << EditorFileBytes::maximumSize + 1 << int(EditorFileBytes::TooLarge);
    }

    void fileBytesAreTakenUpToTheBound()
    {
        QFETCH(qint64, size);
        QFETCH(int, outcome);
        QTemporaryDir dir;
        QFile file(HostileFiles::programLines(dir.filePath(QStringLiteral("lines.orv")), size));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes;
        QCOMPARE(int(EditorFileBytes::read(file, bytes)), outcome);
        // The read stops one byte past the bound. That extra byte is how a file that is too large
        // is told from one that just fits, without reading the rest.
        QCOMPARE(qint64(bytes.size()), qMin(size, EditorFileBytes::maximumSize + 1));
        QVERIFY(bytes.startsWith("Print 1\nPrint 1\n"));
    }

    void marginMenuTextsAndTextMenuPause()
    {
        auto editor = makeEditor();
        editor->setText(QString(10, QLatin1Char('\n')));
        editor->addMarker(3, 2, 0);
        editor->addMarker(4, 3, 0);
        QSignalSpy toggled(editor.get(), &OrvanEditor::signalToggleBreakpoint);

        QCOMPARE(popupTexts([&] { editor->slotMarginRightClicked(1, 3, Qt::NoModifier); }),
                 QStringList({"Toggle breakpoint", "Disable breakpoint", "Set pass count..."}));
        // A text menu asked for right after the margin menu closed is the same click: nothing opens.
        QCOMPARE(popupTexts([&] { editor->slotShowContextMenu(QPoint(200, 5)); }), QStringList());

        // Waits until the pause after a margin menu is over, so that the next menu is not taken
        // for part of the same click.
        QTest::qWait(600);
        QCOMPARE(popupTexts([&] { editor->slotMarginRightClicked(1, 4, Qt::NoModifier); }),
                 QStringList({"Toggle breakpoint", "Enable breakpoint", "Set pass count..."}));
        QTest::qWait(600);
        // Without a breakpoint there is nothing to enable, so the entry is shown but disabled.
        QCOMPARE(popupTexts([&] { editor->slotMarginRightClicked(1, 5, Qt::NoModifier); }),
                 QStringList({"Toggle breakpoint", "Enable breakpoint (off)", "Set pass count..."}));
        QTest::qWait(600);
        const QStringList textMenu = popupTexts([&] { editor->slotShowContextMenu(QPoint(200, 5)); });
        QVERIFY(textMenu.contains(QStringLiteral("Evaluate expression")));
        QVERIFY(textMenu.contains(QStringLiteral("Toggle breakpoint")));
        // Right clicks in the symbol margin never open the text menu.
        QCOMPARE(popupTexts([&] { editor->slotShowContextMenu(QPoint(editor->marginWidth(0) + 2, 5)); }),
                 QStringList());

        // A click in the margin reports the line clicked, 7, wherever the cursor is. The slot
        // without arguments below reports the cursor's line, 2. Both count from 0.
        editor->slotMarginClicked(1, 7, Qt::NoModifier);
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(toggled.first().first().toInt(), 7);
        editor->setCursorPosition(2, 0);
        editor->slotToggleBreakpoint();
        QCOMPARE(toggled.last().first().toInt(), 2);
    }

    void darkThemeColours()
    {
        auto editor = makeEditor();
        auto background = [&editor](int style) {
            return editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, style);
        };
        // SendScintilla returns a long, and QCOMPARE needs both sides to have the same type.
        QCOMPARE(background(0), long(::parseHtmlColor(QStringLiteral("#ffffff"))));
        Theme::setTheme(1);
        // The open editor is handed the new colours, styles and word marker colour explicitly
        // after the theme changes.
        editor->setColors(Theme::editorColors());
        editor->applyStyles(QFont(QStringLiteral("Monospace"), 10), true, Theme::defaultSyntaxStyles(1),
                            Theme::wordMarkerColorName(1));
        // Styles 0 to 11 must all have the dark background; one left out would show as light
        // patches behind its text.
        for (int style = 0; style < 12; ++style)
            QCOMPARE(background(style), long(::parseHtmlColor(QStringLiteral("#1e1e1e"))));
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, 3),
                 long(::parseHtmlColor(QStringLiteral("#7f9fd4"))));
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_INDICGETFORE, 0),
                 long(::parseHtmlColor(QStringLiteral("#3a5a8c"))));
        // The comparison is with the styles applied last: those of theme 1 match, while those of
        // theme 0 must be reported as different.
        QVERIFY(!editor->stylesDiffer(Theme::defaultSyntaxStyles(1)));
        QVERIFY(editor->stylesDiffer(Theme::defaultSyntaxStyles(0)));
        // The theme belongs to the process, not to this editor, so it is put back for whatever
        // runs next.
        Theme::setTheme(0);
    }
};

QTEST_MAIN(TestOrvanEditor)
#include "tst_orvaneditor.moc"
