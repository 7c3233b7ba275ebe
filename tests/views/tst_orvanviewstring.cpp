/*
 * Runs the string view widget through Qt Test without a live session: a test builds its own view,
 * drives it through the child widgets or the calls that report session state and results, then
 * checks widgets, emitted signals or saved settings. parts() gathers the child widgets, and the
 * static enabledStates() condenses what is enabled into one string that the tables can compare.
 * Order matters in places: inputs must be enabled before a click can send a request, and the
 * window must be shown before isVisible() can be true. The theme is the state that outlives a
 * single view, so the test that switches it sets it back.
 */
#include "CopiedText.h"
#include "MemoryReadViews.h"
#include "app/theme/Theme.h"
#include "views/OrvanViewString.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The string view: which inputs each mode enables, the requests it sends, the results and
// failures it shows, and its state in the settings file.
class TestOrvanViewString : public QObject
{
    Q_OBJECT
private:
    // Borrowed pointers to the view's child widgets. The view owns them, so a Parts must not be
    // used after its view is destroyed.
    struct Parts
    {
        QComboBox *name;
        QComboBox *start;
        QComboBox *length;
        QCheckBox *useMaxLength;
        QCheckBox *wholeString;
        QPushButton *read;
        QLineEdit *currentLength;
        QLineEdit *maxLength;
        QLineEdit *error;
        MemoryViewer *viewer;
        // Belongs to the viewer rather than to the view's own input row, and is a QAction, so it
        // can't be handled as a QWidget along with the others.
        QAction *reload;
    };

    // Finds the children by object name, so renaming one in the view makes its pointer null here
    // without a compile error. The tests use the pointers unchecked.
    static Parts parts(OrvanViewString &view)
    {
        auto *viewer = view.findChild<MemoryViewer *>();
        // The values must follow the field order of Parts. Several neighbours share a type, so
        // swapping, say, start and length would still compile and make tests check the wrong box.
        return {view.findChild<QComboBox *>(QStringLiteral("nameComboBox")),
                view.findChild<QComboBox *>(QStringLiteral("startComboBox")),
                view.findChild<QComboBox *>(QStringLiteral("lengthComboBox")),
                view.findChild<QCheckBox *>(QStringLiteral("useMaxLengthCheckBox")),
                view.findChild<QCheckBox *>(QStringLiteral("wholeStringCheckBox")),
                view.findChild<QPushButton *>(QStringLiteral("readButton")),
                view.findChild<QLineEdit *>(QStringLiteral("currentLengthLineEdit")),
                view.findChild<QLineEdit *>(QStringLiteral("maxLengthLineEdit")),
                view.findChild<QLineEdit *>(QStringLiteral("errorLineEdit")),
                viewer,
                viewer->findChild<QAction *>(QStringLiteral("reloadAction"))};
    }

    // The enabled state of every input, as one word per input in a fixed order.
    static QString enabledStates(const Parts &p)
    {
        QStringList states;
        // This order fixes the order of words in the expected strings of the tables. With only
        // Read and the name box enabled the result is "read name", so moving an entry here means
        // rewriting the expected strings too.
        const QList<QPair<const char *, QWidget *>> inputs = {
            {"read", p.read}, {"name", p.name}, {"max", p.useMaxLength}, {"whole", p.wholeString}, {"start", p.start}, {"length", p.length}, {"current", p.currentLength}, {"declared", p.maxLength}};
        for (const auto &input : inputs) {
            if (input.second->isEnabled())
                states << QLatin1String(input.first);
        }
        // Reload comes after the widgets, so its word is always last. With nothing enabled the
        // list stays empty and the join gives an empty string, which the "no session" row expects.
        if (p.reload->isEnabled())
            states << QStringLiteral("reload");
        return states.join(QLatin1Char(' '));
    }

    // Needed where a test checks isVisible() or sends key presses: a child widget of a window that
    // was never shown reports itself as not visible, whatever the view did to it.
    static void show(OrvanViewString &view)
    {
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

private slots:
    // Each row: the restored whole-string choice, whether a request was made, then the calls
    // in order; the inputs that end up enabled.
    void enabledStates_data()
    {
        QTest::addColumn<bool>("wholeString");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("no session") << false << false << QStringList() << "";
        QTest::newRow("session") << false << false << QStringList{"inputs on"}
                                 << "read name max whole start length current declared";
        QTest::newRow("whole string in session") << true << false << QStringList{"inputs on"}
                                                 << "read name max whole current declared";
        // While busy only Read stays enabled, because it then serves to abort. The row also shows
        // that Reload is held back during a read even though a request has been made.
        QTest::newRow("busy") << false << true << QStringList{"inputs on", "busy"} << "read";
        QTest::newRow("read ended") << false << true << QStringList{"inputs on", "busy", "idle"}
                                    << "read name max whole start length current declared reload";
        QTest::newRow("whole string read ended") << true << true << QStringList{"inputs on", "busy", "idle"}
                                                 << "read name max whole current declared reload";
        QTest::newRow("session ended") << false << true << QStringList{"inputs on", "inputs off"} << "";
        // Same calls as "read ended" but without a request, so Reload must stay off: going idle is
        // not enough to enable it, there must be something to repeat.
        QTest::newRow("nothing requested, idle") << false << false << QStringList{"inputs on", "busy", "idle"}
                                                 << "read name max whole start length current declared";
    }

    // Qt Test pairs this slot with enabledStates_data() by name and runs it once per row. The call
    // with a Parts argument inside it goes to the static helper of the same name.
    void enabledStates()
    {
        QFETCH(bool, wholeString);
        QFETCH(bool, requested);
        QFETCH(QStringList, calls);
        QFETCH(QString, enabled);
        StringViewState state;
        state.wholeString = wholeString;
        // Gives the click below a length above 0. Otherwise a part request would be refused and a
        // whole-string one would leave Reload disabled.
        state.lengthText = QStringLiteral("5");
        OrvanViewString view(state, false);
        const Parts p = parts(view);
        // Built with false as the second argument, the view starts with everything disabled,
        // whatever the restored state says.
        QCOMPARE(enabledStates(p), QString());
        if (requested) {
            // click() has no effect on a disabled button, so the inputs go on before the request
            // is made.
            view.setInputsEnabled(true);
            p.read->click();
        }
        for (const QString &call : calls) {
            if (call == QLatin1String("inputs on"))
                view.setInputsEnabled(true);
            else if (call == QLatin1String("inputs off"))
                view.setInputsEnabled(false);
            else
                view.setBusy(call == QLatin1String("busy"));
        }
        QCOMPARE(enabledStates(p), enabled);
        // Only a list ending in "busy" leaves the button as Abort; a later "idle" or "inputs off"
        // must bring back Read.
        QCOMPARE(p.read->text(), calls.endsWith(QStringLiteral("busy")) ? QStringLiteral("Abort") : QStringLiteral("Read"));
    }

    // The constructor's flag alone enables Read but no other input. The rest waits for
    // setInputsEnabled(true), which is why most tests call both.
    void connectedFlagEnablesOnlyReading()
    {
        OrvanViewString view(StringViewState(), true);
        QCOMPARE(enabledStates(parts(view)), QStringLiteral("read"));
    }

    void wholeStringBoxSwitchesThePartInputs()
    {
        OrvanViewString view(StringViewState(), true);
        view.setInputsEnabled(true);
        const Parts p = parts(view);
        p.wholeString->click();
        QVERIFY(!p.start->isEnabled());
        QVERIFY(!p.length->isEnabled());
        p.wholeString->click();
        QVERIFY(p.start->isEnabled());
        QVERIFY(p.length->isEnabled());
    }

    // Each row: the inputs, which box takes Return; the request sent, or the error line shown.
    void requests_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("length");
        QTest::addColumn<bool>("useMax");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("returnIn");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("error");
        const QString lengthError = QStringLiteral("Please choose a length greater than 0");
        QTest::newRow("part") << "text$"
                              << "10"
                              << "5" << false << false << "length"
                              << "text$ 10 5 0 0" << QString();
        // An empty start is sent as 0. The name box takes Return here, so a request can be sent
        // from there as well as from the length box.
        QTest::newRow("part, max length") << "a$(2)"
                                          << ""
                                          << "80" << true << false << "name"
                                          << "a$(2) 0 80 1 0"
                                          << QString();
        // Sent in spite of the empty length, which goes out as 0; the same input without the
        // whole-string choice would be refused.
        QTest::newRow("whole string, empty length") << "t$"
                                                    << ""
                                                    << "" << false << true << "name"
                                                    << "t$ 0 0 0 1"
                                                    << QString();
        // The start and length boxes are disabled by the whole-string choice, yet their numbers 3
        // and 7 still go into the request.
        QTest::newRow("whole string keeps the typed length")
            << "t$"
            << "3"
            << "7" << true << true << "read"
            << "t$ 3 7 1 1" << QString();
        // With the whole string chosen, a start that is no number is replaced by 0 instead of
        // stopping the request.
        QTest::newRow("whole string ignores a wrong start")
            << "t$"
            << "x"
            << "" << false << true << "read"
            << "t$ 0 0 0 1" << QString();
        QTest::newRow("length 0") << "t$"
                                  << "0"
                                  << "0" << false << false << "start" << QString() << lengthError;
        QTest::newRow("length not decimal") << "t$"
                                            << "0"
                                            << "ten" << false << false << "length" << QString()
                                            << lengthError;
        // Hexadecimal is refused for the start, and the message quotes the typed text. The upper
        // limit it names is the largest 32-bit unsigned value.
        QTest::newRow("hex start") << "t$"
                                   << "0x10"
                                   << "4" << false << false << "start" << QString()
                                   << "The start \"0x10\" is not a decimal number from 0 to 4294967295";
    }

    void requests()
    {
        QFETCH(QString, name);
        QFETCH(QString, start);
        QFETCH(QString, length);
        QFETCH(bool, useMax);
        QFETCH(bool, whole);
        QFETCH(QString, returnIn);
        QFETCH(QString, request);
        QFETCH(QString, error);
        OrvanViewString view(StringViewState(), true);
        show(view);
        view.setInputsEnabled(true);
        const Parts p = parts(view);
        // A viewer is greyed until its first result, so this one makes it current. Only then can
        // the checks below tell a refused request, which leaves it current, from a sent one, which
        // greys it.
        view.setStringResult(QStringLiteral("old$"), QStringLiteral("old"), 3, 10, 0);
        typeInto(p.name, name);
        typeInto(p.start, start);
        typeInto(p.length, length);
        p.useMaxLength->setChecked(useMax);
        p.wholeString->setChecked(whole);
        // Created after the inputs are filled, so it counts just what the click or the Return key
        // sends.
        QSignalSpy requests(&view, &OrvanViewString::signalEvaluateString);
        if (returnIn == QLatin1String("read"))
            p.read->click();
        else
            QTest::keyClick(returnIn == QLatin1String("name") ? p.name : returnIn == QLatin1String("start") ? p.start
                                                                                                            : p.length,
                            Qt::Key_Return);
        // A row with an empty request expects a refusal: no signal, a visible error, the old
        // string still current, and a button that has not changed to Abort.
        if (request.isEmpty()) {
            QCOMPARE(requests.size(), 0);
            QVERIFY(p.error->isVisible());
            QCOMPARE(p.error->text(), error);
            QVERIFY2(!greyed(p.viewer), "the shown string stays current");
            QCOMPARE(p.read->text(), QStringLiteral("Read"));
            return;
        }
        QCOMPARE(requests.size(), 1);
        const QList<QVariant> sent = requests.first();
        // Puts the signal's arguments in one line in the order name, start, length, use maximum
        // length, whole string, with the two choices as 0 or 1. Name "text$", start 10, length 5
        // and neither choice give "text$ 10 5 0 0".
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(sent.at(0).toString())
                     .arg(sent.at(1).toUInt())
                     .arg(sent.at(2).toUInt())
                     .arg(int(sent.at(3).toBool()))
                     .arg(int(sent.at(4).toBool())),
                 request);
        QVERIFY(greyed(p.viewer));
        QCOMPARE(p.name->currentText(), name);
        // The name enters its history when the request is sent, ahead of "old$" from the earlier
        // result and before any answer arrives.
        QCOMPARE(comboItems(p.name).first(), name);
        // The whole string leaves the start and length histories alone.
        QCOMPARE(comboItems(p.start).contains(start), !whole && !start.isEmpty());
        // An empty box must not add an empty entry either, so the expected value is true only for
        // a part request with text in the box.
        QCOMPARE(comboItems(p.length).contains(length), !whole && !length.isEmpty());
    }

    // Reload offers the last request again once it had a length, even a whole-string one
    // whose length box (disabled) held a number.
    void reloadRepeatsTheLastRequest()
    {
        OrvanViewString view(StringViewState(), true);
        view.setInputsEnabled(true);
        const Parts p = parts(view);
        p.wholeString->setChecked(true);
        typeInto(p.name, QStringLiteral("s$"));
        p.read->click();
        view.setBusy(true);
        view.setStringResult(QStringLiteral("s$"), QStringLiteral("abc"), 3, 10, 0);
        view.setBusy(false);
        QVERIFY2(!p.reload->isEnabled(), "an empty length keeps Reload away");

        // Sets the text directly because the whole-string choice keeps this box disabled.
        p.length->setEditText(QStringLiteral("5"));
        p.read->click();
        view.setStringResult(QStringLiteral("s$"), QStringLiteral("abc"), 3, 10, 0);
        QVERIFY(p.reload->isEnabled());
        // Changes the name after the request, so the check below proves that Reload sends the
        // remembered "s$" and not what the box now holds.
        typeInto(p.name, QStringLiteral("other$"));
        QSignalSpy requests(&view, &OrvanViewString::signalEvaluateString);
        p.reload->trigger();
        QCOMPARE(requests.size(), 1);
        // Start is 0 because its box was never filled; length is the 5 set above, and the last
        // value shows that the whole-string choice is repeated too.
        QCOMPARE(requests.first(), (QList<QVariant>{QStringLiteral("s$"), 0u, 5u, false, true}));

        // A result that arrives after the session has ended must not bring Reload back, since
        // there is nothing left to send the request to.
        view.slotConnected(false);
        view.setStringResult(QStringLiteral("s$"), QStringLiteral("abc"), 3, 10, 0);
        QVERIFY(!p.reload->isEnabled());
    }

    void busyReadTurnsIntoAbort()
    {
        OrvanViewString view(StringViewState(), true);
        view.setInputsEnabled(true);
        const Parts p = parts(view);
        view.setBusy(true);
        QSignalSpy aborts(&view, &OrvanViewString::signalAbort);
        QSignalSpy requests(&view, &OrvanViewString::signalEvaluateString);
        // The same button sends one of two signals depending on the busy state. Both are counted,
        // so a click that aborted and also started a new read would fail.
        p.read->click();
        QCOMPARE(aborts.size(), 1);
        QCOMPARE(requests.size(), 0);
    }

    void stringResultShowsLengthsAndCharacters()
    {
        OrvanViewString view(StringViewState(), true);
        show(view);
        const Parts p = parts(view);
        QVERIFY(greyed(p.viewer));
        // Puts up an error first, so the check below shows that a later good result hides it
        // again.
        view.setResult(QStringLiteral("x"), 0, 9, QString());
        // The numbers are the current length 12, the maximum length 40 and the first index 10. The
        // text has only 6 characters, so the length shown must come from the argument and not from
        // the text.
        view.setStringResult(QStringLiteral("greeting$"), QStringLiteral("Gr\u00fc\u00dfe\u0001"), 12, 40, 10);
        QVERIFY(!p.error->isVisible());
        QCOMPARE(p.currentLength->text(), QStringLiteral("12"));
        QCOMPARE(p.maxLength->text(), QStringLiteral("40"));
        QVERIFY(!greyed(p.viewer));
        // Each character becomes one byte: the two non-ASCII letters give FC and DF, where UTF-8
        // would give two bytes apiece. The control character is kept as 01.
        QCOMPARE(copiedText(*p.viewer), QStringLiteral("47 72 FC DF 65 01 "));
        QCOMPARE(comboItems(p.name).first(), QStringLiteral("greeting$"));
        // The address column counts character positions from the part's first index.
        const PaintRecord record = recordPaint(p.viewer->viewport());
        QVERIFY(!record.texts.isEmpty());
        // The first index 10 is shown as hexadecimal A, padded to eight digits.
        QCOMPARE(record.texts.first().text, QStringLiteral("0x0000000A"));

        // Marking the result obsolete only greys the viewer; the lengths stay readable.
        view.slotSetObsolete();
        QVERIFY(greyed(p.viewer));
        QCOMPARE(p.currentLength->text(), QStringLiteral("12"));
    }

    void failureTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("text");
        // The position is the kind, so kind 9 gives "<no such value>". Kinds 4 and 8 have an empty
        // text, and the test still expects the error line to be visible for them. The loop below
        // runs to 14, so the array needs exactly that many entries.
        const char *texts[] = {"<wrong variable type: byte>", "<wrong variable type: word>",
                               "<wrong variable type: long>", "<wrong variable type: real>", "",
                               "<wrong variable type: fifo of byte>", "<wrong variable type: fifo of word>",
                               "<wrong variable type: fifo of long>", "", "<no such value>",
                               "<variable not initialized>", "<wrong security code>", "<out of bounds>",
                               "<syntax error in expression>"};
        for (int kind = 0; kind < 14; ++kind)
            QTest::addRow("kind %d", kind) << kind << QStringLiteral("ignored %1") << QString::fromLatin1(texts[kind]);
        QTest::newRow("undefined symbol") << 14 << "abc"
                                          << "<undefined symbol abc>";
        // The argument must be inserted as plain text: its own "%1" has to survive and not be
        // taken for a placeholder.
        QTest::newRow("undefined symbol with a percent sign") << 14 << "a%1"
                                                              << "<undefined symbol a%1>";
        QTest::newRow("unknown kind") << 15 << "abc"
                                      << "<unknown error>";
        QTest::newRow("negative kind") << -1 << ""
                                       << "<unknown error>";
    }

    // A failure shows its text in the error line, empties the lengths and the viewer, and ends
    // the read.
    void failureTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, argument);
        QFETCH(QString, text);
        OrvanViewString view(StringViewState(), true);
        show(view);
        view.setInputsEnabled(true);
        const Parts p = parts(view);
        // Fills the viewer and the lengths first, so that finding them empty afterwards proves the
        // failure cleared them.
        view.setStringResult(QStringLiteral("before$"), QStringLiteral("abc"), 3, 3, 0);
        view.setBusy(true);
        view.setResult(QStringLiteral("n$"), 77, kind, argument);
        QVERIFY(p.error->isVisible());
        QCOMPARE(p.error->text(), text);
        QCOMPARE(p.currentLength->text(), QStringLiteral("0"));
        QCOMPARE(p.maxLength->text(), QStringLiteral("0"));
        QCOMPARE(copiedText(*p.viewer), QString());
        // Empty but not greyed: the failure counts as the current answer, not as an outdated one.
        QVERIFY(!greyed(p.viewer));
        QCOMPARE(comboItems(p.name).first(), QStringLiteral("n$"));
        // setBusy(false) is never called here, so setResult() itself must end the busy state and
        // enable the inputs again.
        QCOMPARE(p.read->text(), QStringLiteral("Read"));
        QVERIFY(p.name->isEnabled());
    }

    // Results of other types may reach this view too. They must leave the lengths, the viewer and
    // the name history as the last string result set them.
    void otherResultsChangeNothing()
    {
        OrvanViewString view(StringViewState(), true);
        const Parts p = parts(view);
        view.setStringResult(QStringLiteral("s$"), QStringLiteral("ab"), 2, 2, 0);
        view.setRealResult(QStringLiteral("r"), 1.5);
        view.setFifoResult(QStringLiteral("f"), QByteArray("\x01\x02", 2), 5);
        QCOMPARE(p.currentLength->text(), QStringLiteral("2"));
        QCOMPARE(comboItems(p.name), QStringList{QStringLiteral("s$")});
        QCOMPARE(copiedText(*p.viewer), QStringLiteral("61 62 "));
    }

    void histories()
    {
        OrvanViewString view(StringViewState(), true);
        view.setInputsEnabled(true);
        const Parts p = parts(view);
        // Twelve requests, two more than the start and length histories hold. Starts run from 0 to
        // 11 and lengths from 1 to 12.
        for (int i = 0; i < 12; ++i) {
            typeInto(p.name, QStringLiteral("s%1$").arg(i));
            typeInto(p.start, QString::number(i));
            typeInto(p.length, QString::number(i + 1));
            p.read->click();
        }
        // The name history isn't cut at 10 as the other two are.
        QCOMPARE(comboItems(p.name).size(), 12);
        QCOMPARE(comboItems(p.start).size(), 10);
        QCOMPARE(comboItems(p.length).size(), 10);
        QCOMPARE(comboItems(p.start).first(), QStringLiteral("11"));
        // Newest entries come first and the oldest drop out: of the lengths 1 to 12, 1 and 2 are
        // gone, which leaves 3 at the end.
        QCOMPARE(comboItems(p.length).last(), QStringLiteral("3"));
        // A known name moves to the front instead of being added twice. The comparison is
        // case-sensitive, so "S3$" below counts as new and makes 13, while an empty name is
        // ignored.
        view.addNameToHistory(QStringLiteral("s3$"));
        QCOMPARE(comboItems(p.name).first(), QStringLiteral("s3$"));
        QCOMPARE(comboItems(p.name).count(QStringLiteral("s3$")), 1);
        view.addNameToHistory(QStringLiteral("S3$"));
        QCOMPARE(comboItems(p.name).size(), 13);
        view.addNameToHistory(QString());
        QCOMPARE(comboItems(p.name).size(), 13);
    }

    void viewerErrorsReachTheLog()
    {
        OrvanViewString view(StringViewState(), true);
        QSignalSpy errors(&view, &OrvanViewString::signalError);
        // Emits the viewer's signal directly, so no real file error is needed; the view must pass
        // the text on unchanged.
        emit parts(view).viewer->signalError(QStringLiteral("Cannot open file /x"));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("Cannot open file /x"));
    }

    void themeColours()
    {
        for (int theme = 0; theme < 2; ++theme) {
            Theme::setTheme(theme);
            OrvanViewString view(StringViewState(), true);
            const Parts p = parts(view);
            const QString background = QStringLiteral("QLineEdit{background-color:%1;}").arg(theme ? "#2b2b2b" : "#f0f0f0");
            QCOMPARE(p.currentLength->styleSheet(), background);
            QCOMPARE(p.maxLength->styleSheet(), background);
            QCOMPARE(p.error->styleSheet(), QStringLiteral("QLineEdit { color: %1; }").arg(theme ? "#ff6b6b" : "#ff0000"));
            // Switching the theme is not enough for an existing view: the new colours are checked
            // after applyStyle(). The expected pair is therefore the reverse of the one above.
            Theme::setTheme(1 - theme);
            view.applyStyle();
            QCOMPARE(p.error->styleSheet(), QStringLiteral("QLineEdit { color: %1; }").arg(theme ? "#ff0000" : "#ff6b6b"));
        }
        // The theme is shared by the whole program, so it goes back to 0 for the tests that
        // follow.
        Theme::setTheme(0);
    }

    // The view's state goes into the settings file and comes back into a new view unchanged;
    // a restored whole-string choice keeps the part inputs off when the session starts.
    void stateThroughTheSettingsFile()
    {
        StringViewState stored;
        stored.nameHistory = QStringList{QStringLiteral("text$"), QStringLiteral("gr\u00fc\u00df$")};
        stored.nameText = QStringLiteral("text$");
        stored.startHistory = QStringList{QStringLiteral("4")};
        stored.startText = QStringLiteral("4");
        // The box text "8" is deliberately not the first history entry, so restoring must keep the
        // text and the history order separately. The non-ASCII name above also tests the encoding
        // in the file.
        stored.lengthHistory = QStringList{QStringLiteral("16"), QStringLiteral("8")};
        stored.lengthText = QStringLiteral("8");
        stored.path = QStringLiteral("/home/user/strings");
        stored.fileFilter = 2;
        OrvanViewString view(stored, true);
        QVERIFY(view.viewSettings() == stored);

        view.setInputsEnabled(true);
        const Parts p = parts(view);
        typeInto(p.name, QStringLiteral("buffer$(3)"));
        typeInto(p.start, QStringLiteral("2"));
        p.read->click();
        p.useMaxLength->setChecked(true);
        // Set after the click, since a whole-string request would have left the start and length
        // histories unchanged and the lists expected below would not match.
        p.wholeString->setChecked(true);
        p.viewer->setSaveDirectory(QStringLiteral("/tmp/\u00e4"));
        p.viewer->setFileFilterIndex(7);
        const StringViewState changed = view.viewSettings();
        QCOMPARE(changed.nameHistory, QStringList({"buffer$(3)", "text$", "gr\u00fc\u00df$"}));
        QCOMPARE(changed.startHistory, QStringList({"2", "4"}));
        // Length 8 was already known, so reading with it moves it to the front of the list.
        QCOMPARE(changed.lengthHistory, QStringList({"8", "16"}));
        QVERIFY(changed.useMaxLength && changed.wholeString);

        WorkspaceSettings workspace;
        workspace.stringView = changed;
        WorkspaceSettings read;
        // Writes one workspace and reads it into a fresh one, so the comparison below covers every
        // compared field after a real trip through the file, including the directory and filter
        // set on the viewer.
        throughSettingsFile(workspace, read);
        OrvanViewString reopened(read.stringView, false);
        QVERIFY(reopened.viewSettings() == changed);
        reopened.setInputsEnabled(true);
        // No "reload" at the end: the restored state does not include a request to repeat.
        QCOMPARE(enabledStates(parts(reopened)), QStringLiteral("read name max whole current declared"));
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestOrvanViewString)
#include "tst_orvanviewstring.moc"
