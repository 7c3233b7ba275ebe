/*
 * Plays both the user and the debug session against an OrvanViewMemory. Texts typed into its two
 * boxes and sent with Return or the button must come out as a request or a warning, and signal
 * spies catch them. No debugger is involved: the tests hand in bytes themselves with
 * setMemoryData() and switch the states with setBusy(), slotConnected() and setInputsEnabled().
 * What the user would then see is read back from the MemoryViewer inside the view, as its greyed
 * state and its copied text.
 */
#include "CopiedText.h"
#include "MemoryReadViews.h"
#include "ShownText.h"
#include "views/OrvanViewMemory.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The flash memory view: read requests from its two boxes, their histories, Reload, the busy
// and enabled states, the test pattern and its state in the settings file.
class TestOrvanViewMemory : public QObject
{
    Q_OBJECT
private:
    // The widgets belong to the view they were found in, so the pointers are good only while that
    // view lives.
    struct Parts
    {
        QComboBox *address;
        QComboBox *length;
        QPushButton *read;
        MemoryViewer *viewer;
        QAction *reload;
    };

    // Looks the widgets up by object name, so renaming one in the view leaves a null pointer here.
    // The Reload action is searched below the viewer, and the viewer must therefore exist.
    static Parts parts(OrvanViewMemory &view)
    {
        auto *viewer = view.findChild<MemoryViewer *>();
        return {view.findChild<QComboBox *>(QStringLiteral("orvanViewMemoryAddressComboBox")),
                view.findChild<QComboBox *>(QStringLiteral("orvanViewMemoryLengthComboBox")),
                view.findChild<QPushButton *>(QStringLiteral("readButton")), viewer,
                viewer->findChild<QAction *>(QStringLiteral("reloadAction"))};
    }

    // The key goes to the combo box, and an editable QComboBox hands it on to its line edit.
    static void pressReturn(QComboBox *box)
    {
        QTest::keyClick(box, Qt::Key_Return);
    }

private slots:
    // Each row: the two texts, Return in which box, and either the request or the warning.
    void readRequests_data()
    {
        // Exactly one of request and warning is filled in each row, and the test takes an empty
        // request to mean that a warning is due. A request is written as offset and length in
        // decimal, whatever form was typed.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("length");
        QTest::addColumn<bool>("returnInLength");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("warning");
        const QString lengthWarning = QStringLiteral("Please choose a length greater than 0");
        QTest::newRow("both decimal") << "4096"
                                      << "256" << true << "4096 256" << QString();
        QTest::newRow("Return in the address box") << "4096"
                                                   << "256" << false << "4096 256" << QString();
        // An empty offset counts as 0, whereas an empty length further down is refused.
        QTest::newRow("empty address reads at 0") << ""
                                                  << "16" << true << "0 16" << QString();
        // 4294967295 is 2^32 - 1, the largest offset that 32 bits can hold.
        QTest::newRow("highest address") << "4294967295"
                                         << "1" << true << "4294967295 1" << QString();
        QTest::newRow("blanks around") << " 12 "
                                       << " 3" << true << "12 3" << QString();
        QTest::newRow("length 0") << "12"
                                  << "0" << true << QString() << lengthWarning;
        QTest::newRow("length empty") << "12"
                                      << "" << true << QString() << lengthWarning;
        // The 0x form is accepted for the offset but not for the length.
        QTest::newRow("length not decimal") << "12"
                                            << "0x10" << true << QString() << lengthWarning;
        QTest::newRow("hex offset, as the rows show it") << "0x100"
                                                         << "16" << true << "256 16" << QString();
        // Blanks, a capital X, mixed case and leading zeros are all accepted together: 0x00FFFFFF
        // is 16777215.
        QTest::newRow("hex offset in capitals") << " 0X00FFfFfF "
                                                << "16" << true << "16777215 16" << QString();
        QTest::newRow("highest hex offset") << "0xFFFFFFFF"
                                            << "1" << true << "4294967295 1" << QString();
        // The refusal quotes the text as it was typed, so each row below fills %1 with its own
        // input.
        const QString refused = QStringLiteral(
            "The offset \"%1\" is not a number from 0 to 4294967295 (decimal, or hexadecimal after 0x); nothing was read.");
        // One more than the highest offset, 2^32. It must be refused rather than wrap round to 0.
        QTest::newRow("hex offset beyond 4 GB") << "0x100000000"
                                                << "16" << true << QString() << refused.arg("0x100000000");
        QTest::newRow("0x without digits") << "0x"
                                           << "16" << true << QString() << refused.arg("0x");
        QTest::newRow("not a hex digit") << "0x1g"
                                         << "16" << true << QString() << refused.arg("0x1g");
        // A sign is refused behind the prefix just as it is in front of a decimal number.
        QTest::newRow("hex sign") << "0x-1"
                                  << "16" << true << QString() << refused.arg("0x-1");
        QTest::newRow("offset beyond 4 GB") << "4294967296"
                                            << "16" << true << QString() << refused.arg("4294967296");
        QTest::newRow("negative offset") << "-1"
                                         << "16" << false << QString() << refused.arg("-1");
        // The tags must reach the reader as characters. If the view put them into its message
        // unescaped, the rich text would show a bold 12 and the comparison would fail.
        QTest::newRow("offset like markup") << "<b>12</b>"
                                            << "16" << true << QString() << refused.arg("<b>12</b>");
    }

    // The field says what the number is: an offset into the flash area, not an address.
    void fieldIsNamedAnOffset()
    {
        OrvanViewMemory view(FlashViewState(), true);
        const QList<QLabel *> labels = view.findChildren<QLabel *>();
        QStringList texts;
        // The texts of all labels are collected first, so that a failure can print what the view
        // shows instead.
        for (const QLabel *label : labels)
            texts << label->text();
        QVERIFY2(texts.contains(QStringLiteral("Flash offset")), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(!texts.contains(QStringLiteral("Address")));
    }

    // Types both texts, presses Return in the chosen box and checks that exactly one of the two
    // signals comes, exactly once.
    void readRequests()
    {
        QFETCH(QString, address);
        QFETCH(QString, length);
        QFETCH(bool, returnInLength);
        QFETCH(QString, request);
        QFETCH(QString, warning);
        OrvanViewMemory view(FlashViewState(), true);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const Parts p = parts(view);
        // A new view is greyed because it has no bytes. Loading some first makes the viewer
        // current, so that the last check can tell a request from a refusal.
        view.setMemoryData(0, QByteArray("current"));
        QVERIFY(!greyed(p.viewer));
        QSignalSpy requests(&view, &OrvanViewMemory::signalEvaluateMemory);
        QSignalSpy warnings(&view, &OrvanViewMemory::signalWarning);
        typeInto(p.address, address);
        typeInto(p.length, length);
        pressReturn(returnInLength ? p.length : p.address);
        if (request.isEmpty()) {
            QCOMPARE(requests.size(), 0);
            QCOMPARE(warnings.size(), 1);
            // The log reads its lines as markup: what the user typed reads as typed.
            QCOMPARE(shownText(warnings.first().first().toString(), Qt::RichText), warning);
        } else {
            QCOMPARE(warnings.size(), 0);
            QCOMPARE(requests.size(), 1);
            QCOMPARE(QStringLiteral("%1 %2").arg(requests.first().at(0).toUInt()).arg(requests.first().at(1).toUInt()),
                     request);
        }
        // A refused request leaves the bytes on screen current; a request greys them.
        QCOMPARE(greyed(p.viewer), !request.isEmpty());
    }

    // Follows the lists behind the boxes through repeated, overflowing, empty and refused input.
    // The newest entry comes first.
    void historiesKeepTheLastTen()
    {
        OrvanViewMemory view(FlashViewState(), true);
        const Parts p = parts(view);
        QSignalSpy requests(&view, &OrvanViewMemory::signalEvaluateMemory);
        typeInto(p.address, QStringLiteral("4096"));
        typeInto(p.length, QStringLiteral("256"));
        pressReturn(p.length);
        typeInto(p.address, QStringLiteral("8192"));
        pressReturn(p.length);
        // 4096 is used a second time, now through the button. It moves to the front instead of
        // being listed twice, and 256, sent three times, is listed once.
        typeInto(p.address, QStringLiteral("4096"));
        p.read->click();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(comboItems(p.address), QStringList({"4096", "8192"}));
        QCOMPARE(comboItems(p.length), QStringList({"256"}));
        QCOMPARE(p.address->currentText(), QStringLiteral("4096"));

        // Ten new offsets, 100 to 109, fill the list completely. That pushes out 4096 and 8192 and
        // leaves 109 first and 100 last.
        for (int i = 0; i < 10; ++i) {
            typeInto(p.address, QString::number(100 + i));
            pressReturn(p.address);
        }
        QCOMPARE(comboItems(p.address).size(), 10);
        QCOMPARE(comboItems(p.address).first(), QStringLiteral("109"));
        QCOMPARE(comboItems(p.address).last(), QStringLiteral("100"));
        QVERIFY(!comboItems(p.address).contains(QStringLiteral("4096")));

        // An empty address reads at 0 and is not kept; a refused one is not kept either.
        typeInto(p.address, QString());
        pressReturn(p.address);
        typeInto(p.address, QStringLiteral("0x1g"));
        pressReturn(p.address);
        QCOMPARE(comboItems(p.address).first(), QStringLiteral("109"));
        QVERIFY(!comboItems(p.address).contains(QString()));
        QVERIFY(!comboItems(p.address).contains(QStringLiteral("0x1g")));
        // 3 requests from the first part, 10 from the loop and 1 for the empty offset. The refused
        // 0x1g adds none.
        QCOMPARE(requests.size(), 14);
        QCOMPARE(requests.last().at(0).toUInt(), 0u);
    }

    // Reload asks for the last request again, whatever the boxes say now, and is offered once
    // a request was made; after the bytes arrive it follows the debug session.
    void reloadRepeatsTheLastRequest()
    {
        OrvanViewMemory view(FlashViewState(), true);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const Parts p = parts(view);
        QSignalSpy requests(&view, &OrvanViewMemory::signalEvaluateMemory);
        // Bytes that arrive without a request do not make Reload available, since there is nothing
        // to repeat.
        view.setMemoryData(0, QByteArray("abc"));
        QVERIFY(!p.reload->isEnabled());

        typeInto(p.address, QStringLiteral("512"));
        typeInto(p.length, QStringLiteral("64"));
        pressReturn(p.length);
        view.setBusy(true);
        QVERIFY(!p.reload->isEnabled());
        // The answer arrives while the view is still busy, and Reload becomes available once the
        // busy state ends.
        view.setMemoryData(512, QByteArray(64, 'x'));
        view.setBusy(false);
        QVERIFY(p.reload->isEnabled());

        // The boxes now differ from the last request, so a Reload that read them would ask for 1
        // and 2 instead of 512 and 64.
        typeInto(p.address, QStringLiteral("1"));
        typeInto(p.length, QStringLiteral("2"));
        requests.clear();
        QVERIFY(!greyed(p.viewer));
        p.reload->trigger();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first(), (QList<QVariant>{512u, 64u}));
        // Reload greys the bytes just as a typed request does, until new ones arrive.
        QVERIFY(greyed(p.viewer));

        // Each change of the session is followed by new bytes, because the state of Reload is
        // checked after they have arrived.
        view.slotConnected(false);
        view.setMemoryData(512, QByteArray(64, 'y'));
        QVERIFY(!p.reload->isEnabled());
        view.slotConnected(true);
        view.setMemoryData(512, QByteArray(64, 'y'));
        QVERIFY(p.reload->isEnabled());
        view.setInputsEnabled(false);
        QVERIFY(!p.reload->isEnabled());
    }

    // One button serves both purposes. While the view is busy it stays enabled and reads Abort,
    // and the two boxes are locked.
    void busyReadTurnsIntoAbort()
    {
        OrvanViewMemory view(FlashViewState(), true);
        const Parts p = parts(view);
        QSignalSpy requests(&view, &OrvanViewMemory::signalEvaluateMemory);
        QSignalSpy aborts(&view, &OrvanViewMemory::signalAbort);
        QCOMPARE(p.read->text(), QStringLiteral("Read"));
        view.setBusy(true);
        QCOMPARE(p.read->text(), QStringLiteral("Abort"));
        QVERIFY(p.read->isEnabled());
        QVERIFY(!p.address->isEnabled());
        QVERIFY(!p.length->isEnabled());
        // Even with a length in its box, the click must send the abort and no request.
        typeInto(p.length, QStringLiteral("8"));
        p.read->click();
        QCOMPARE(aborts.size(), 1);
        QCOMPARE(requests.size(), 0);
        view.setBusy(false);
        QCOMPARE(p.read->text(), QStringLiteral("Read"));
        QVERIFY(p.address->isEnabled());
        QVERIFY(p.length->isEnabled());
    }

    // The constructor's second argument says whether the inputs start enabled; setInputsEnabled()
    // changes that later.
    void inputsFollowTheDebugSession()
    {
        OrvanViewMemory closed(FlashViewState(), false);
        const Parts p = parts(closed);
        // The list names QWidget * because the boxes and the button have different types, from
        // which the compiler could not deduce a common one.
        for (QWidget *input : std::initializer_list<QWidget *>{p.address, p.length, p.read})
            QVERIFY(!input->isEnabled());
        QVERIFY(!p.reload->isEnabled());
        closed.setInputsEnabled(true);
        for (QWidget *input : std::initializer_list<QWidget *>{p.address, p.length, p.read})
            QVERIFY(input->isEnabled());
        QVERIFY2(!p.reload->isEnabled(), "nothing was requested yet");

        OrvanViewMemory open(FlashViewState(), true);
        QVERIFY(parts(open).read->isEnabled());
    }

    // A sector's values are only offered for reading: 0x10000 appears as 65536 in the box, no
    // request goes out and the history list stays empty.
    void sectorClickFillsTheBoxesWithoutReading()
    {
        OrvanViewMemory view(FlashViewState(), true);
        const Parts p = parts(view);
        QSignalSpy requests(&view, &OrvanViewMemory::signalEvaluateMemory);
        view.setAddressAndLength(0x10000, 4096);
        QCOMPARE(p.address->currentText(), QStringLiteral("65536"));
        QCOMPARE(p.length->currentText(), QStringLiteral("4096"));
        QCOMPARE(requests.size(), 0);
        QCOMPARE(p.address->count(), 0);
    }

    void viewerShowsTheBytesAtTheirAddress()
    {
        OrvanViewMemory view(FlashViewState(), true);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const Parts p = parts(view);
        QVERIFY2(greyed(p.viewer), "nothing was read yet");
        view.setMemoryData(0x2000, QByteArray("\x01\x02", 2));
        QVERIFY(!greyed(p.viewer));
        // Outdated bytes turn grey but stay in the viewer, so they can still be copied, as the
        // next check shows.
        view.slotSetObsolete();
        QVERIFY(greyed(p.viewer));
        QCOMPARE(copiedText(*p.viewer), QStringLiteral("01 02 "));
        QSignalSpy errors(&view, &OrvanViewMemory::signalError);
        // The signal is emitted on the viewer's behalf to check that the view passes the viewer's
        // errors on with their text unchanged.
        emit p.viewer->signalError(QStringLiteral("Cannot open file /x"));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("Cannot open file /x"));
    }

    // The block the hidden "Compile Message" action shows: byte i is i modulo 256.
    void testPattern()
    {
        const QByteArray pattern = OrvanViewMemory::testPattern();
        QCOMPARE(pattern.size(), 200000);
        OrvanViewMemory view(FlashViewState(), true);
        view.setMemoryData(0, pattern);
        const QStringList digits = copiedText(*parts(view).viewer).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(digits.size(), 200000);
        QCOMPARE(digits.at(0), QStringLiteral("00"));
        QCOMPARE(digits.at(255), QStringLiteral("FF"));
        QCOMPARE(digits.at(256), QStringLiteral("00"));
        // 199999 is 781 * 256 + 63, and 63 is 3F.
        QCOMPARE(digits.at(199999), QStringLiteral("3F"));
        // A sample is enough here. 997 modulo 256 is 229, an odd number, so the 201 sampled places
        // hold 201 different byte values.
        for (int i = 0; i < digits.size(); i += 997)
            QCOMPARE(digits.at(i).toInt(nullptr, 16), i % 256);
    }

    // The view's state goes into the settings file and comes back into a new view unchanged.
    void stateThroughTheSettingsFile()
    {
        // The fields are filled with values that a new view would not have by itself. The length
        // text 25 is not in its history, so a half-typed text has to survive as well.
        FlashViewState stored;
        stored.addressHistory = QStringList{QStringLiteral("4096"), QStringLiteral("0")};
        stored.addressText = QStringLiteral("4096");
        stored.lengthHistory = QStringList{QStringLiteral("256")};
        stored.lengthText = QStringLiteral("25");
        stored.path = QStringLiteral("/home/user/dumps");
        stored.fileFilter = 3;
        OrvanViewMemory view(stored, true);
        QVERIFY(view.viewSettings() == stored);

        const Parts p = parts(view);
        typeInto(p.address, QStringLiteral("8192"));
        // The non-ASCII letters here and in the folder below test the encoding on the way through
        // the file. The length list takes the text as typed: it is no decimal number, yet it is
        // expected at the front of the history.
        p.length->setEditText(QStringLiteral("\u00fc 32"));
        pressReturn(p.length);
        p.viewer->setFileFilterIndex(1);
        p.viewer->setSaveDirectory(QStringLiteral("/tmp/\u00e4 dumps"));
        // Typed without Return, so 32 is the current text but does not enter the history.
        typeInto(p.length, QStringLiteral("32"));
        const FlashViewState changed = view.viewSettings();
        QCOMPARE(changed.addressHistory, QStringList({"8192", "4096", "0"}));
        QCOMPARE(changed.lengthHistory, QStringList({"\u00fc 32", "256"}));
        QCOMPARE(changed.lengthText, QStringLiteral("32"));

        WorkspaceSettings workspace;
        workspace.flashView = changed;
        WorkspaceSettings read;
        throughSettingsFile(workspace, read);
        // Opened without a session: the state has to come back even though the inputs are
        // disabled.
        OrvanViewMemory reopened(read.flashView, false);
        QVERIFY(reopened.viewSettings() == changed);
        QCOMPARE(parts(reopened).address->currentText(), QStringLiteral("8192"));
        QCOMPARE(parts(reopened).viewer->fileFilterIndex(), 1);
    }
};

// Provides main() with the QApplication that the widgets need. The .moc include below belongs to
// the Q_OBJECT class defined in this .cpp file.
QTEST_MAIN(TestOrvanViewMemory)
#include "tst_orvanviewmemory.moc"
