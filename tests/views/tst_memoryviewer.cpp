/*
 * Drives a MemoryViewer with simulated mouse, keyboard and scroll bar input and compares what it
 * draws, what it copies and which actions it enables with values worked out beforehand.
 * sizeViewer() shows it at a size counted in rows and characters, setData() fills it,
 * ViewerGeometry turns cells into points for the mouse helpers, and recordPaint() gives the
 * picture back as lists that textAt() and rectAt() search. The geometry asks the scroll bar for
 * its value at each call, so one made before sideways scrolling stays right after it. The theme is
 * shared by the whole program, so init() sets it back before each test.
 */
#include "PaintRecorder.h"
#include "TestTimeouts.h"
#include "ViewerGeometry.h"
#include "app/theme/Theme.h"
#include "views/MemoryViewer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

// The memory viewer as a person uses it: what it draws where, selecting with the mouse and the
// keyboard in either column, scrolling by itself and sideways, copying, and a new block.
class TestMemoryViewer : public QObject
{
    Q_OBJECT
private:
    // Byte i holds i % 251. As 251 is no multiple of 16, lines do not repeat at a round distance:
    // offset 0 holds 00 but offset 256 holds 05, so a cell drawn from the wrong line shows.
    static QByteArray countingBytes(int size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i % 251);
        return bytes;
    }

    // Looks the action up by object name among the viewer's descendants; null when there is none
    // of that name.
    static QAction *action(MemoryViewer &viewer, const char *name)
    {
        return viewer.findChild<QAction *>(QLatin1String(name));
    }

    // A viewer whose viewport holds the given number of whole rows plus half a row, wide enough
    // for all columns unless a width in characters is given.
    static void sizeViewer(MemoryViewer &viewer, int rows, int widthInCharacters = 0)
    {
        const ViewerGeometry g(viewer);
        const int frame = 2 * viewer.frameWidth();
        const int width = widthInCharacters ? widthInCharacters * g.cw
                                            : 78 * g.cw + viewer.verticalScrollBar()->sizeHint().width();
        // The extra half row checks that a partly visible row is not counted as a page row: 7 rows
        // of 14 pixels make 98 + 7 pixels plus the frame.
        int height = rows * g.lh + g.lh / 2 + frame;
        // A viewer narrower than its columns shows a horizontal scroll bar, whose height would
        // otherwise be taken from the rows.
        if (widthInCharacters)
            height += viewer.horizontalScrollBar()->sizeHint().height();
        viewer.resize(width + frame, height);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    }

    static QString copied(MemoryViewer &viewer)
    {
        // Cleared first, so a copy that does nothing gives an empty string and not the text of an
        // earlier copy.
        QApplication::clipboard()->clear();
        viewer.slotCopy();
        return QApplication::clipboard()->text();
    }

    static void press(MemoryViewer &viewer, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(viewer.viewport(), button, Qt::NoModifier, at);
    }

    // The event names no button as its cause but the left one as held, which is what a move during
    // a drag looks like. It is sent directly, so the viewer has handled it on return, and the
    // point may lie outside the viewport.
    static void move(MemoryViewer &viewer, QPoint to)
    {
        QMouseEvent event(QEvent::MouseMove, to, viewer.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewer.viewport(), &event);
    }

    static void release(MemoryViewer &viewer, QPoint at)
    {
        QTest::mouseRelease(viewer.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    static void drag(MemoryViewer &viewer, QPoint from, QPoint to)
    {
        press(viewer, from);
        move(viewer, to);
        release(viewer, to);
    }

    // The texts drawn left of the first separator: the address column, top to bottom.
    static QStringList addresses(MemoryViewer &viewer)
    {
        const ViewerGeometry g(viewer);
        QStringList result;
        for (const PaintedText &t : recordPaint(viewer.viewport()).texts) {
            // The hex cells begin at 11 and a half character widths, so the limit at 11 keeps them
            // out: with a width of 7 the limit is 77 and the first cell starts at 80.
            if (t.position.x() < 11 * g.cw - g.scroll())
                result << t.text;
        }
        return result;
    }

    // The text drawn at exactly this left end and baseline, or null. The pointer leads into the
    // record, which has to outlive it.
    static const PaintedText *textAt(const PaintRecord &record, int x, int baseline)
    {
        for (const PaintedText &t : record.texts) {
            if (qRound(t.position.x()) == x && qRound(t.position.y()) == baseline)
                return &t;
        }
        return nullptr;
    }

    // The rectangle that starts at x and reaches over the row's baseline, or null. With a line
    // height of 14 and a descent of 3, row 0 has its baseline at 14 and its highlight from 3 to
    // 17; the highlight of row 1 starts at 17 and is not taken for it. The pointer leads into the
    // record.
    static const PaintedRect *rectAt(const PaintRecord &record, int x, int baseline)
    {
        for (const PaintedRect &r : record.rects) {
            if (r.rect.left() == x && r.rect.bottom() + 1 > baseline - 2 && r.rect.top() < baseline)
                return &r;
        }
        return nullptr;
    }

private slots:
    void init()
    {
        Theme::setTheme(0);
    }

    void emptyBlockOffersNothing()
    {
        MemoryViewer viewer;
        sizeViewer(viewer, 5);
        viewer.setData(QByteArray(), 0x1234);
        for (const char *name : {"saveAction", "selectAllAction", "copyAction", "reloadAction"})
            QVERIFY2(!action(viewer, name)->isEnabled(), name);
        // A block without bytes still draws its start address, and the next check shows that this
        // is the sole text.
        QCOMPARE(addresses(viewer), QStringList{QStringLiteral("0x00001234")});
        QCOMPARE(recordPaint(viewer.viewport()).texts.size(), 1);
        // A press and a move over cells that hold no byte must not enable copying.
        press(viewer, ViewerGeometry(viewer).hexCell(0, 0));
        move(viewer, ViewerGeometry(viewer).hexCell(0, 3));
        QVERIFY(!action(viewer, "copyAction")->isEnabled());

        viewer.setData(QByteArray("x"), 0);
        QVERIFY(action(viewer, "saveAction")->isEnabled());
        QVERIFY(action(viewer, "selectAllAction")->isEnabled());
        // One byte is enough for saving and selecting all, while copying waits for a selection.
        QVERIFY(!action(viewer, "copyAction")->isEnabled());
        viewer.setReloadEnabled(true);
        QVERIFY(action(viewer, "reloadAction")->isEnabled());
    }

    void addressColumn_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<uint>("start");
        QTest::addColumn<QStringList>("expected");
        // There are size / 16 + 1 address lines, so a block that ends with a full line also shows
        // the address that follows it: 32 / 16 + 1 = 3.
        QTest::newRow("two lines and the next") << 32 << 0x1000u
                                                << QStringList{"0x00001000", "0x00001010", "0x00001020"};
        QTest::newRow("part of a line") << 5 << 0xABCDEFu << QStringList{"0x00ABCDEF"};
        // Addresses are 32 bits wide: 0xFFFFFFF8 + 0x10 goes past the top and leaves 0x00000008.
        QTest::newRow("wraps at 4 GB") << 20 << 0xFFFFFFF8u << QStringList{"0xFFFFFFF8", "0x00000008"};
    }

    void addressColumn()
    {
        QFETCH(int, size);
        QFETCH(uint, start);
        QFETCH(QStringList, expected);
        MemoryViewer viewer;
        sizeViewer(viewer, 6);
        viewer.setData(countingBytes(size), start);
        QCOMPARE(addresses(viewer), expected);
    }

    void cellsShowHexAndPrintableCharacters()
    {
        MemoryViewer viewer;
        sizeViewer(viewer, 4);
        // The size is given because the data holds a zero byte, at which a plain C string would
        // end.
        viewer.setData(QByteArray("A\x00\x7f\x80\xa0\xad\xe4\xff\x20~", 10), 0);
        const ViewerGeometry g(viewer);
        const PaintRecord record = recordPaint(viewer.viewport());
        const char *hex[] = {"41", "00", "7F", "80", "A0", "AD", "E4", "FF", "20", "7E"};
        // Bytes read as Latin-1. 00, 7F, 80 and the soft hyphen AD are drawn as a dot, whereas the
        // no-break space A0 stays itself.
        const QString characters = QStringLiteral("A...\u00a0.\u00e4\u00ff ~");
        for (int c = 0; c < 10; ++c) {
            const PaintedText *h = textAt(record, g.hexX(c), g.baseline(0));
            const PaintedText *ch = textAt(record, g.characterX(c), g.baseline(0));
            QVERIFY2(h && ch, qPrintable(QString::number(c)));
            QCOMPARE(h->text, QLatin1String(hex[c]));
            QCOMPARE(ch->text, QString(characters.at(c)));
        }
    }

    void scrolledToTheEnd()
    {
        MemoryViewer viewer;
        sizeViewer(viewer, 7);
        viewer.setData(countingBytes(1000), 0);
        QCOMPARE(viewer.verticalScrollBar()->minimum(), 0);
        // 1000 bytes take 1000 / 16 + 1 = 63 lines, and 63 less the 7 whole rows leaves 56.
        QCOMPARE(viewer.verticalScrollBar()->maximum(), 56);
        QCOMPARE(viewer.verticalScrollBar()->pageStep(), 7);
        viewer.verticalScrollBar()->setValue(viewer.verticalScrollBar()->maximum());
        const ViewerGeometry g(viewer);
        const PaintRecord record = recordPaint(viewer.viewport());
        // The top line is number 56, and 56 * 16 = 896 = 0x380.
        QCOMPARE(addresses(viewer).first(), QStringLiteral("0x00000380"));
        const QByteArray bytes = countingBytes(1000);
        for (int c = 0; c < 16; ++c) {
            const PaintedText *cell = textAt(record, g.hexX(c), g.baseline(6));
            if (c < 8) {
                QVERIFY(cell);
                QCOMPARE(cell->text, QString::fromLatin1(bytes.mid(992 + c, 1).toHex().toUpper()));
            } else {
                QVERIFY2(!cell, "nothing after the last byte");
            }
        }
        // A growing window keeps the last line at the bottom instead of scrolling past it.
        viewer.resize(viewer.width(), viewer.height() + 3 * g.lh);
        // Three more rows give 63 - 10 = 53. The scroll bar lowers its value to the new maximum by
        // itself. The check is retried because the resize may take effect later.
        QTRY_COMPARE(viewer.verticalScrollBar()->maximum(), 53);
    }

    void selectionColours_data()
    {
        QTest::addColumn<bool>("inHex");
        QTest::newRow("hex column") << true;
        QTest::newRow("character column") << false;
    }

    // The column that is dragged over gets the highlight under the highlighted text colour; the
    // other column shows the same bytes on the darker highlight in its normal text colour.
    void selectionColours()
    {
        QFETCH(bool, inHex);
        MemoryViewer viewer;
        sizeViewer(viewer, 4);
        viewer.setData(countingBytes(40), 0);
        const ViewerGeometry g(viewer);
        // The hex drag runs backwards and the character drag forwards; both have to mark the same
        // bytes, 2 to 21.
        if (inHex)
            drag(viewer, g.hexCell(1, 5), g.hexCell(0, 2));
        else
            drag(viewer, g.characterCell(0, 2), g.characterCell(1, 5));
        const PaintRecord record = recordPaint(viewer.viewport());
        const QColor text = viewer.viewport()->palette().color(QPalette::Active, QPalette::WindowText);
        for (int index = 0; index < 40; ++index) {
            const int row = index / 16;
            const int c = index % 16;
            // Both ends belong to the selection: row 1, column 5 is byte 16 + 5 = 21.
            const bool selected = index >= 2 && index <= 16 + 5;
            const PaintedText *hex = textAt(record, g.hexX(c), g.baseline(row));
            const PaintedText *character = textAt(record, g.characterX(c), g.baseline(row));
            const PaintedRect *hexBack = rectAt(record, g.hexX(c), g.baseline(row));
            const PaintedRect *characterBack = rectAt(record, g.characterX(c), g.baseline(row));
            QVERIFY(hex && character);
            if (!selected) {
                QVERIFY2(!hexBack && !characterBack, qPrintable(QString::number(index)));
                QCOMPARE(hex->pen, text);
                QCOMPARE(character->pen, text);
                continue;
            }
            QVERIFY2(hexBack && characterBack, qPrintable(QString::number(index)));
            // The hex highlight covers the blank after the digits too, so the marks of
            // neighbouring bytes join without gaps.
            QCOMPARE(hexBack->rect.width(), 3 * g.cw);
            QCOMPARE(characterBack->rect.width(), g.cw);
            // The highlight ends below the baseline by the descent and is one line high, so the
            // marks of successive rows touch but do not overlap.
            QCOMPARE(hexBack->rect.bottom() + 1, g.baseline(row) + g.descent);
            QCOMPARE(hexBack->rect.height(), g.lh);
            const QColor chosen = Theme::highlightColor();
            const QColor mirrored = Theme::highlightColor().darker(140);
            QCOMPARE(hexBack->brush, inHex ? chosen : mirrored);
            QCOMPARE(characterBack->brush, inHex ? mirrored : chosen);
            QCOMPARE(hex->pen, inHex ? Theme::highlightedTextColor() : text);
            QCOMPARE(character->pen, inHex ? text : Theme::highlightedTextColor());
        }
    }

    void obsoleteBlockIsGreyUntilTheNext()
    {
        MemoryViewer viewer;
        sizeViewer(viewer, 3);
        const QPalette palette = viewer.viewport()->palette();
        // With equal colours the comparisons below could not tell a current block from an obsolete
        // one.
        QVERIFY(palette.color(QPalette::Disabled, QPalette::WindowText) != palette.color(QPalette::Active, QPalette::WindowText));
        // The set of pen colours over all texts drawn; being equal to a set of one colour means
        // that no text uses another.
        auto pens = [&] {
            QSet<QRgb> colours;
            for (const PaintedText &t : recordPaint(viewer.viewport()).texts)
                colours.insert(t.pen.rgba());
            return colours;
        };
        const QSet<QRgb> active{palette.color(QPalette::Active, QPalette::WindowText).rgba()};
        const QSet<QRgb> disabled{palette.color(QPalette::Disabled, QPalette::WindowText).rgba()};
        // Before the first block arrives the viewer already draws its text in the disabled colour.
        QCOMPARE(pens(), disabled);
        viewer.setData(countingBytes(20), 0);
        QCOMPARE(pens(), active);
        viewer.setObsolete();
        QCOMPARE(pens(), disabled);
        viewer.setData(countingBytes(20), 0);
        QCOMPARE(pens(), active);
    }

    void copyFromEitherColumn_data()
    {
        QTest::addColumn<bool>("inHex");
        QTest::addColumn<QString>("expected");
        // Each byte copied as hex is followed by a blank, the last one included. Characters are
        // copied as they are drawn, so the zero byte becomes a dot.
        QTest::newRow("hex") << true << QStringLiteral("41 00 FF ");
        QTest::newRow("characters") << false << QStringLiteral("A.\u00ff");
    }

    void copyFromEitherColumn()
    {
        QFETCH(bool, inHex);
        QFETCH(QString, expected);
        MemoryViewer viewer;
        sizeViewer(viewer, 3);
        // The x and the y at the ends show that the bytes beside the selection are not copied.
        viewer.setData(QByteArray("xA\x00\xffy", 5), 0);
        const ViewerGeometry g(viewer);
        drag(viewer, inHex ? g.hexCell(0, 1) : g.characterCell(0, 1), inHex ? g.hexCell(0, 3) : g.characterCell(0, 3));
        QVERIFY(action(viewer, "copyAction")->isEnabled());
        QCOMPARE(copied(viewer), expected);
    }

    void keyboardSelectsAllAndCopies()
    {
        MemoryViewer viewer;
        sizeViewer(viewer, 3);
        viewer.setData(QByteArray("Hi\x01", 3), 0);
        viewer.activateWindow();
        viewer.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&viewer));
        QApplication::clipboard()->clear();
        QTest::keyClick(&viewer, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
        // Without any press before it, Select All works on the hex column.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("48 69 01 "));

        // After a press on the characters, even with the right button, the characters are taken.
        const ViewerGeometry g(viewer);
        press(viewer, g.characterCell(0, 0), Qt::RightButton);
        QTest::mouseRelease(viewer.viewport(), Qt::RightButton, Qt::NoModifier, g.characterCell(0, 0));
        QTest::keyClick(&viewer, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Hi."));
    }

    // Each row: where the press lands and where the drag ends, in cells; what is then copied.
    void pointerSelections_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("fromOffset");
        QTest::addColumn<int>("toOffset");
        QTest::addColumn<QString>("expected");
        // x is the column, y the row; the offsets move the pointer inside the cell, in pixels
        // from the cell's left end (a negative one means from its right end).
        QTest::newRow("backwards over a line end") << QPoint(1, 1) << QPoint(14, 0) << 1 << 1 << "0E 0F 10 11 ";
        // An offset of -1 is the last pixel of the three-character cell, in the blank; it still
        // belongs to byte 3, not to byte 4.
        QTest::newRow("right end of the last digit") << QPoint(3, 0) << QPoint(4, 0) << -1 << 1 << "03 04 ";
        QTest::newRow("blank after the digits") << QPoint(3, 0) << QPoint(3, 0) << -2 << 1 << "03 ";
        // The press on row 2 lies behind all 20 bytes and counts as the end of the block, so
        // dragging back to byte 17 takes 17 to 19.
        QTest::newRow("below the last byte") << QPoint(0, 2) << QPoint(1, 1) << 1 << 1 << "11 12 13 ";
    }

    void pointerSelections()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(int, fromOffset);
        QFETCH(int, toOffset);
        QFETCH(QString, expected);
        MemoryViewer viewer;
        sizeViewer(viewer, 4);
        viewer.setData(countingBytes(20), 0);
        const ViewerGeometry g(viewer);
        auto at = [&](QPoint cell, int offset) {
            // A negative offset counts back from the cell's full width: with a character width of
            // 7, -1 is left + 20.
            const int left = g.hexX(cell.x());
            return QPoint(offset >= 0 ? left + offset : left + 3 * g.cw + offset, cell.y() * g.lh + g.lh / 2);
        };
        drag(viewer, at(from, fromOffset), at(to, toOffset));
        QCOMPARE(copied(viewer), expected);
    }

    // The character under the pointer is what counts, at both ends. Rounding to the nearest gap
    // between characters, as a text cursor does, would give just "d".
    void rightHalfOfACharacterMeansThatCharacter()
    {
        MemoryViewer viewer;
        sizeViewer(viewer, 3);
        viewer.setData(QByteArray("abcdefgh"), 0);
        const ViewerGeometry g(viewer);
        const int y = g.lh / 2;
        const QPoint rightHalfOfC(g.characterX(2) + g.cw - 1, y);
        const QPoint leftHalfOfE(g.characterX(4), y);
        drag(viewer, rightHalfOfC, leftHalfOfE);
        QCOMPARE(copied(viewer), QStringLiteral("cde"));
    }

    void pressBeyondTheLastByteSelectsNothing()
    {
        MemoryViewer viewer;
        sizeViewer(viewer, 4);
        viewer.setData(countingBytes(10), 0);
        const ViewerGeometry g(viewer);
        // The cells are bytes 21 and 41 of a block of 10, so both ends of the drag lie behind the
        // data and nothing lies between them.
        drag(viewer, g.hexCell(1, 5), g.hexCell(2, 9));
        QVERIFY(!action(viewer, "copyAction")->isEnabled());
        QCOMPARE(copied(viewer), QString());
        // A press in the address column starts nothing either.
        drag(viewer, QPoint(g.cw, g.lh / 2), g.hexCell(0, 4));
        QVERIFY(!action(viewer, "copyAction")->isEnabled());
        // A press without a move leaves no selection.
        drag(viewer, g.hexCell(0, 1), g.hexCell(0, 2));
        press(viewer, g.hexCell(0, 1));
        release(viewer, g.hexCell(0, 1));
        QVERIFY(!action(viewer, "copyAction")->isEnabled());
    }

    void autoScroll_data()
    {
        QTest::addColumn<int>("linesBeyond"); // in quarter line heights, negative above the viewer
        QTest::addColumn<int>("step");
        // 2 quarters are half a line beyond the edge and scroll 1 line a tick, 8 quarters are two
        // lines and scroll 2, 40 quarters are ten lines and scroll 3.
        QTest::newRow("just below") << 2 << 1;
        QTest::newRow("two lines below") << 8 << 2;
        QTest::newRow("far below") << 40 << 3;
        QTest::newRow("just above") << -2 << -1;
        QTest::newRow("two lines above") << -8 << -2;
        QTest::newRow("far above") << -40 << -3;
    }

    void autoScroll()
    {
        QFETCH(int, linesBeyond);
        QFETCH(int, step);
        MemoryViewer viewer;
        sizeViewer(viewer, 7);
        viewer.setData(countingBytes(1000), 0);
        const ViewerGeometry g(viewer);
        QScrollBar *bar = viewer.verticalScrollBar();
        // The maximum is 56, so starting at 40 leaves room to scroll up and starting at 0 leaves
        // room to scroll down.
        bar->setValue(step < 0 ? 40 : 0);
        const int height = viewer.viewport()->height();
        const int y = linesBeyond > 0 ? height + linesBeyond * g.lh / 4 : linesBeyond * g.lh / 4;
        press(viewer, g.hexCell(3, 4));
        move(viewer, QPoint(g.hexCell(3, 4).x(), y));
        const int start = bar->value();
        // The pointer stays still here, so the movement has to come from the viewer's own timer,
        // which runs while the check waits.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(bar->value() - start) >= 2 * qAbs(step), scaledTimeout(5000));
        // Between two ticks the scroll moves by its step exactly, and the selection follows.
        const int before = bar->value();
        // No events are handled between reading the value and comparing it, so the timer cannot
        // add a tick and the direct call accounts for the whole change.
        viewer.slotScrollTimer();
        QCOMPARE(bar->value(), before + step);
        // Back inside: the scrolling stops.
        move(viewer, g.hexCell(3, 4));
        const int stopped = bar->value();
        // A tick that comes after the pointer has returned must leave the scroll position alone.
        viewer.slotScrollTimer();
        QCOMPARE(bar->value(), stopped);
        release(viewer, g.hexCell(3, 4));
        const qint64 anchor = (step < 0 ? 40 : 0) * 16 + 3 * 16 + 4;
        const qint64 cursor = qint64(stopped) * 16 + 3 * 16 + 4;
        const QString text = copied(viewer);
        // A byte copied as hex takes three characters, and both ends count: from 52 to 100 there
        // are 49 bytes in 147 characters.
        QCOMPARE(text.size() / 3, int(qAbs(cursor - anchor) + 1));
    }

    void horizontalScrolling()
    {
        MemoryViewer viewer;
        sizeViewer(viewer, 4, 40);
        viewer.setData(countingBytes(64), 0);
        const ViewerGeometry g(viewer);
        QScrollBar *bar = viewer.horizontalScrollBar();
        // The columns take 77 character widths, and what does not fit into the viewport is left to
        // scroll.
        QCOMPARE(bar->maximum(), 77 * g.cw - viewer.viewport()->width());
        QCOMPARE(bar->pageStep(), viewer.viewport()->width());
        bar->setValue(30 * g.cw);
        // Everything is drawn shifted by the scroll; a click on a cell in view takes its byte.
        const PaintRecord record = recordPaint(viewer.viewport());
        // Row 1, column 12 is byte 16 + 12 = 0x1C. Scrolled by 30 widths, its cell starts 17 and a
        // half widths from the left, well in view.
        QVERIFY(textAt(record, g.hexX(12), g.baseline(1)));
        QCOMPARE(textAt(record, g.hexX(12), g.baseline(1))->text, QStringLiteral("1C"));
        drag(viewer, g.hexCell(1, 12), g.hexCell(1, 13));
        QCOMPARE(copied(viewer), QStringLiteral("1C 1D "));
        bar->setValue(bar->maximum());
        // At the maximum the last character cell starts one and a half widths before the right
        // edge, so both cells can be reached by the mouse.
        drag(viewer, g.characterCell(0, 15), g.characterCell(0, 14));
        QCOMPARE(copied(viewer), QString::fromLatin1("..")); // 0x0E and 0x0F are not printable
    }

    // A selection made in an earlier block keeps only the bytes the new block still holds.
    void newBlockClampsTheSelection_data()
    {
        QTest::addColumn<int>("newSize");
        QTest::addColumn<QString>("expected");
        // The drag below selects bytes 10 to 20. A block of 100 keeps all 11, a block of 15 keeps
        // 10 to 14, and a block of 10 ends with byte 9, just before the selection.
        QTest::newRow("longer") << 100 << "0A 0B 0C 0D 0E 0F 10 11 12 13 14 ";
        QTest::newRow("cuts the end") << 15 << "0A 0B 0C 0D 0E ";
        QTest::newRow("ends before it") << 10 << QString();
        QTest::newRow("empty") << 0 << QString();
    }

    void newBlockClampsTheSelection()
    {
        QFETCH(int, newSize);
        QFETCH(QString, expected);
        MemoryViewer viewer;
        sizeViewer(viewer, 4);
        viewer.setData(countingBytes(40), 0);
        const ViewerGeometry g(viewer);
        drag(viewer, g.hexCell(1, 4), g.hexCell(0, 10));
        viewer.setData(countingBytes(newSize), 0);
        QCOMPARE(action(viewer, "copyAction")->isEnabled(), !expected.isEmpty());
        QCOMPARE(copied(viewer), expected);
        const PaintRecord record = recordPaint(viewer.viewport());
        // The highlight has to go along with the bytes: cell 10 stays marked exactly when
        // something is left to copy.
        QCOMPARE(bool(rectAt(record, g.hexX(10), g.baseline(0))), !expected.isEmpty());
        QVERIFY(!rectAt(record, g.hexX(5), g.baseline(1)) || newSize > 20);
    }

    void contextMenuEntries()
    {
        MemoryViewer viewer;
        sizeViewer(viewer, 3);
        viewer.setData(countingBytes(8), 0);
        QStringList entries;
        // Set up before the menu opens, because the call below returns after the menu has closed.
        // The timer fires inside the menu's event loop, notes the entries and closes it. If no
        // menu is open the list stays empty and the comparison fails.
        QTimer::singleShot(0, this, [&] {
            QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions())
                entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
            menu->close();
        });
        viewer.slotProvideContextMenu(QPoint());
        QCOMPARE(entries, QStringList({"Reload", "Save in file...", "-", "Select All", "Copy"}));
    }

    void sizeHintFitsTheColumns()
    {
        MemoryViewer viewer;
        const ViewerGeometry g(viewer);
        QCOMPARE(viewer.sizeHint().width(), 78 * g.cw + viewer.verticalScrollBar()->sizeHint().width());
        // QFont gives the family that was asked for, not the one the system puts in its place, so
        // this holds on machines without that font too.
        QCOMPARE(viewer.font().family(), QStringLiteral("Courier New"));
        QCOMPARE(viewer.font().pointSize(), 8);
    }

    // The pixels on screen in both themes: the highlight behind the chosen column's cells and
    // its darker mirror behind the other column.
    void highlightPixelsInBothThemes()
    {
        for (int theme = 0; theme < 2; ++theme) {
            // Set before the viewer is created, so that it starts out in the theme under test.
            Theme::setTheme(theme);
            MemoryViewer viewer;
            sizeViewer(viewer, 3);
            viewer.setData(QByteArray("ABCDEFGH"), 0);
            const ViewerGeometry g(viewer);
            drag(viewer, g.hexCell(0, 1), g.hexCell(0, 3));
            const QImage image = viewer.viewport()->grab().toImage();
            // The upper edge of the highlight: with a line height of 14 and a descent of 3, row 0
            // gives 14 + 3 - 14 = 3.
            const int top = g.baseline(0) + g.descent - g.lh;
            // The blank after a cell's two digits, and the top row of a character's cell.
            QCOMPARE(image.pixel(g.hexX(2) + 2 * g.cw + g.cw / 2, top + 1), Theme::highlightColor().rgb());
            QCOMPARE(image.pixel(g.characterX(2), top), Theme::highlightColor().darker(140).rgb());
            // Cell 5 lies outside the selected bytes 1 to 3, so its background must not be the
            // highlight.
            QVERIFY(image.pixel(g.hexX(5) + 2 * g.cw + g.cw / 2, top + 1) != Theme::highlightColor().rgb());
        }
        // A comparison that fails leaves the test before this line; init() then resets the theme
        // for the next one.
        Theme::setTheme(0);
    }
};

QTEST_MAIN(TestMemoryViewer)
#include "tst_memoryviewer.moc"
