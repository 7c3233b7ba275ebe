/*
 * Plays both the evaluator and the user against a variable watch view, in its normal form and as a
 * quick watch. Results go in through the view's setters and user actions through item edits, the
 * selection, slots, keys and the mouse; the tests then read the rows, colours, clipboard, menu
 * actions and emitted signals. Most cases are table rows: a _data function lists inputs and
 * expectations, and the function of the same name runs once for each. Clipboard and theme are
 * shared by the whole program, so the first is cleared before each run and the second set back
 * after a change.
 */
#include "app/theme/Theme.h"
#include "views/OrvanViewVariableWatch.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <limits>

// How results of every kind reach the watch and quick watch, and how their rows stay
// consistent while the user edits, pastes, deletes and clears.
class TestOrvanViewVariableWatch : public QObject
{
    Q_OBJECT
private:
    // Tells which setter carries a result. It is kept apart from the kind number because one
    // setter serves many kinds: setResult() takes kinds 0 to 2 as well as 8 and above. The test
    // tables store it as int, so the enum needs no registration as a metatype.
    enum Delivery {
        Integer,
        Real,
        Characters,
        Fifo
    };

    // Sends one table row through the setter that fits it. Each branch uses just the parameters it
    // needs, so a table row leaves the others at 0 or empty; real and string results carry no kind
    // at all, as their setters imply it.
    static void deliver(EvaluateExpressionInterface &target, int delivery, const QString &expression, int value,
                        double real, const QByteArray &bytes, int kind, const QString &argument)
    {
        switch (delivery) {
        case Integer:
            target.setResult(expression, value, kind, argument);
            break;
        case Real:
            target.setRealResult(expression, real);
            break;
        case Characters:
            // Latin-1 turns each byte of the table's strings into one character, so the byte count
            // is also the length of the text.
            target.setStringResult(expression, QString::fromLatin1(bytes), bytes.size(), bytes.size(), 0);
            break;
        default:
            target.setFifoResult(expression, bytes, kind);
        }
    }

    // Lists the top-level rows only, with the input row included. That is why the expected lists
    // for the normal watch end in an empty string.
    static QStringList expressions(const QTreeWidget &view)
    {
        QStringList texts;
        for (int row = 0; row < view.topLevelItemCount(); ++row)
            texts << view.topLevelItem(row)->text(0);
        return texts;
    }

    static QStringList childTexts(const QTreeWidgetItem *item, int column)
    {
        QStringList texts;
        for (int child = 0; child < item->childCount(); ++child)
            texts << item->child(child)->text(column);
        return texts;
    }

    // Meant for the fifo kinds 5, 6 and 7, whose elements take 1, 2 and 4 bytes. The integer
    // division drops a last element that is cut short: 3 bytes of kind 6 give 1, and 2 bytes of
    // kind 7 give 0.
    static int wholeElements(const WatchEntry &entry)
    {
        const int size = entry.kind == 5 ? 1 : entry.kind == 6 ? 2
                                                               : 4;
        return entry.data.size() / size;
    }

    // Empty when the rows agree with the entries and the input row is where it belongs.
    static QString inconsistency(const OrvanViewVariableWatch &view)
    {
        const QVector<WatchEntry> &entries = view.entries();
        // Has to come first: the loop below uses one row number for both the entries and the tree,
        // which is valid only when their counts agree.
        if (view.topLevelItemCount() != entries.size())
            return QStringLiteral("%1 rows for %2 entries").arg(view.topLevelItemCount()).arg(entries.size());
        // Also guards the call of last() below, which needs at least one entry.
        if (entries.isEmpty())
            return QStringLiteral("no row at all");
        // The quick watch keeps exactly one row, filled or empty, and so has no separate input
        // row.
        if (view.isQuickWatch() && entries.size() != 1)
            return QStringLiteral("the quick watch has %1 rows").arg(entries.size());
        if (!view.isQuickWatch() && !entries.last().expression.isEmpty())
            return QStringLiteral("no empty input row at the end");
        // Compared as a whole, so an extra flag fails as well as a missing one. A new
        // QTreeWidgetItem is not editable and can be dragged, so the view has to set these itself.
        const Qt::ItemFlags rowFlags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
        for (int row = 0; row < entries.size(); ++row) {
            const WatchEntry &entry = entries.at(row);
            const QTreeWidgetItem *item = view.topLevelItem(row);
            if (item->text(0) != entry.expression)
                return QStringLiteral("row %1 shows \"%2\" for \"%3\"").arg(row).arg(item->text(0), entry.expression);
            if (item->flags() != rowFlags)
                return QStringLiteral("row %1 has the wrong flags").arg(row);
            // Together with the check on the last entry, this leaves the normal watch exactly one
            // empty row. For "a", "", "" the last entry passes and row 1 is reported here.
            if (entry.expression.isEmpty() && row != entries.size() - 1)
                return QStringLiteral("empty row %1 above the end").arg(row);
            // Kind 8 stands for no value, so an input row must have lost the value and the type of
            // whatever it held before.
            if (entry.expression.isEmpty() && (entry.kind != 8 || !item->text(1).isEmpty() || !item->text(2).isEmpty()))
                return QStringLiteral("the input row %1 is not empty").arg(row);
            // A string has one child for each byte and a fifo one for each whole element. Every
            // other kind must have none, which catches children left behind when a string is
            // followed by a number.
            int children = 0;
            if (entry.kind == 4)
                children = entry.data.size();
            else if (entry.kind >= 5 && entry.kind <= 7)
                children = wholeElements(entry);
            if (item->childCount() != children)
                return QStringLiteral("row %1 has %2 children, not %3").arg(row).arg(item->childCount()).arg(children);
            for (int child = 0; child < children; ++child) {
                // Children lack the editable flag, so only the expression's own row can be open to
                // editing.
                if (item->child(child)->flags() != (Qt::ItemIsSelectable | Qt::ItemIsEnabled))
                    return QStringLiteral("child %1 of row %2 has the wrong flags").arg(child).arg(row);
            }
        }
        return QString();
    }

    // Lets tests name a cell in a short text. "0/1:2" splits into "0/1" and "2", so it is column 2
    // of the second child of the first row. A row or child that does not exist gives an invalid
    // index. An empty token converts to row 0, so it can't stand for "no cell".
    static QModelIndex cell(const QTreeWidget &view, const QString &token)
    {
        // "R", "R:C", "R/K" or "R/K:C": row R or its child K, column C (0 when left out).
        const QStringList columnSplit = token.split(QLatin1Char(':'));
        const int column = columnSplit.size() > 1 ? columnSplit.at(1).toInt() : 0;
        const QStringList rowSplit = columnSplit.at(0).split(QLatin1Char('/'));
        // When a child is wanted, its row is looked up in column 0, because in this tree model
        // only indexes of column 0 have children.
        const QModelIndex row = view.model()->index(rowSplit.at(0).toInt(), rowSplit.size() > 1 ? 0 : column);
        return rowSplit.size() > 1 ? view.model()->index(rowSplit.at(1).toInt(), column, row) : row;
    }

    // Column 1 holds the value, between the expression in 0 and the type in 2. It alone is marked
    // when a value changes.
    static QColor valueColour(const QTreeWidgetItem *item) { return item->foreground(1).color(); }

    // Finds an action by its exact text, without the menu having to be open. A text that is not
    // there gives a null pointer, so a renamed action shows up at the caller.
    static QAction *menuAction(OrvanViewVariableWatch &view, const QString &text)
    {
        const QList<QAction *> actions = view.contextMenu()->actions();
        for (QAction *action : actions) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // Signal spies store arguments as QVariant, so the type carried by signalRefresh has to be
        // registered before the first spy is made.
        qRegisterMetaType<QVector<QString>>();
        Theme::setTheme(0);
    }

    // Runs before each test function and again before each of its table rows, so text copied in
    // one run can't be pasted in the next.
    void init() { QApplication::clipboard()->clear(); }

    // The first six columns are the input for deliver(), the others what the view must show. The
    // kinds run in order: 0 to 2 are whole numbers, 3 a real, 4 a string, 5 to 7 fifos, 8 no value
    // and 9 to 14 failures. The last column is true where the text is an error message, which
    // decides the expected colour.
    void resultTexts_data()
    {
        QTest::addColumn<int>("delivery");
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("real");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("hexadecimal");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("decimalChildren");
        QTest::addColumn<QStringList>("hexadecimalChildren");
        QTest::addColumn<bool>("failure");

        const QByteArray none;
        const QStringList noChildren;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("byte 255") << int(Integer) << 255 << 0.0 << none << 0 << ""
                                  << "255"
                                  << "0xff"
                                  << "byte" << noChildren << noChildren << false;
        // Hexadecimal numbers are padded to the width of their kind: two digits for a byte, four
        // for a word, eight for a long. So 0 reads 0x00 here, and 10 as a word reads 0x000a.
        QTest::newRow("byte 0") << int(Integer) << 0 << 0.0 << none << 0 << ""
                                << "0"
                                << "0x00"
                                << "byte" << noChildren << noChildren << false;
        QTest::newRow("word 10") << int(Integer) << 10 << 0.0 << none << 1 << ""
                                 << "10"
                                 << "0x000a"
                                 << "word" << noChildren << noChildren << false;
        QTest::newRow("word 65535") << int(Integer) << 65535 << 0.0 << none << 1 << ""
                                    << "65535"
                                    << "0xffff"
                                    << "word" << noChildren << noChildren << false;
        // A long is signed in decimal, while hexadecimal shows its 32 bits: -1 is eight times f,
        // without a minus sign.
        QTest::newRow("long -1") << int(Integer) << -1 << 0.0 << none << 2 << ""
                                 << "-1"
                                 << "0xffffffff"
                                 << "long" << noChildren << noChildren << false;
        // The smallest long has no positive counterpart, so text built by negating the value first
        // would go wrong here.
        QTest::newRow("long minimum") << int(Integer) << int(0x80000000) << 0.0 << none << 2 << ""
                                      << "-2147483648"
                                      << "0x80000000"
                                      << "long" << noChildren << noChildren << false;
        // Hexadecimal shows the bits of the double, not its whole part. 1.5 has sign 0 and
        // exponent field 3ff, and its fraction of one half sets the next bit, which gives the
        // digit 8.
        QTest::newRow("real 1.5") << int(Real) << 0 << 1.5 << none << 3 << ""
                                  << "1.5"
                                  << "0x3ff8000000000000"
                                  << "real" << noChildren << noChildren << false;
        // The same exponent field as for 1.5, with the sign bit set in front of it: 3ff becomes
        // bff.
        QTest::newRow("real -1") << int(Real) << 0 << -1.0 << none << 3 << ""
                                 << "-1"
                                 << "0xbff0000000000000"
                                 << "real" << noChildren << noChildren << false;
        // The decimal text is rounded to six significant digits, while the hexadecimal one keeps
        // every bit of 123456789.
        QTest::newRow("real six digits") << int(Real) << 0 << 123456789.0 << none << 3 << ""
                                         << "1.23457e+08"
                                         << "0x419d6f3454000000"
                                         << "real" << noChildren << noChildren << false;
        // The sixteen digits of the other reals come from their own leading bits. Zero has no bit
        // set and no width is applied, so a single digit remains.
        QTest::newRow("real zero is not padded") << int(Real) << 0 << 0.0 << none << 3 << ""
                                                 << "0"
                                                 << "0x0"
                                                 << "real" << noChildren << noChildren << false;
        // Not a number and infinity read the same in both modes, instead of showing their bits.
        // They are still values and not failures, so they take the normal colour.
        QTest::newRow("real NaN") << int(Real) << 0 << nan << none << 3 << ""
                                  << "nan"
                                  << "nan"
                                  << "real" << noChildren << noChildren << false;
        QTest::newRow("real infinity") << int(Real) << 0 << infinity << none << 3 << ""
                                       << "inf"
                                       << "inf"
                                       << "real" << noChildren << noChildren << false;
        // The row's text is the same in both modes. Only the code after the tab in each child
        // changes: 'A' is 65 or 0x41.
        QTest::newRow("string AB") << int(Characters) << 0 << 0.0 << QByteArray("AB") << 4 << ""
                                   << "AB"
                                   << "AB"
                                   << "string" << QStringList{"'A'\t65", "'B'\t66"}
                                   << QStringList{"'A'\t0x41", "'B'\t0x42"} << false;
        // The first byte is above 127 and must be shown as 228, not as a negative number. The
        // second is a control character, which appears unchanged between the quotes and with its
        // code 1.
        QTest::newRow("string of Latin-1") << int(Characters) << 0 << 0.0 << QByteArray("\xe4\x01") << 4 << ""
                                           << QStringLiteral("\u00e4\u0001") << QStringLiteral("\u00e4\u0001")
                                           << "string" << QStringList{QStringLiteral("'\u00e4'\t228"), "'\x01'\t1"}
                                           << QStringList{QStringLiteral("'\u00e4'\t0xe4"), "'\x01'\t0x01"} << false;
        QTest::newRow("empty string") << int(Characters) << 0 << 0.0 << none << 4 << ""
                                      << ""
                                      << ""
                                      << "string" << noChildren << noChildren << false;
        // Every element is followed by a blank in the row's text, the last one included, while the
        // children hold the bare number.
        QTest::newRow("fifo of byte") << int(Fifo) << 0 << 0.0 << QByteArray("\x01\xff", 2) << 5 << ""
                                      << "1 255 "
                                      << "0x01 0xff "
                                      << "fifo of byte" << QStringList{"1", "255"} << QStringList{"0x01", "0xff"}
                                      << false;
        // The lower byte comes first, so 01 00 is 1 and 02 00 is 2. The length is passed because
        // the array would otherwise end at the first zero byte.
        QTest::newRow("fifo of word") << int(Fifo) << 0 << 0.0 << QByteArray("\x01\x00\x02\x00", 4) << 6 << ""
                                      << "1 2 "
                                      << "0x0001 0x0002 "
                                      << "fifo of word" << QStringList{"1", "2"} << QStringList{"0x0001", "0x0002"}
                                      << false;
        // Fifo elements of four bytes are signed like a single long, so four bytes of ff are -1 in
        // decimal.
        QTest::newRow("fifo of long") << int(Fifo) << 0 << 0.0 << QByteArray("\xff\xff\xff\xff\x02\x00\x00\x00", 8)
                                      << 7 << ""
                                      << "-1 2 "
                                      << "0xffffffff 0x00000002 "
                                      << "fifo of long" << QStringList{"-1", "2"}
                                      << QStringList{"0xffffffff", "0x00000002"} << false;
        // Three bytes hold one whole word. The byte left over is dropped and not shown as a value
        // of its own.
        QTest::newRow("fifo of word cut inside its last element")
            << int(Fifo) << 0 << 0.0 << QByteArray("\x01\x00\x02", 3) << 6 << ""
            << "1 "
            << "0x0001 "
            << "fifo of word" << QStringList{"1"} << QStringList{"0x0001"} << false;
        // Six bytes hold one long; the bytes 07 08 after it are too few for a second and must not
        // appear.
        QTest::newRow("fifo of long cut inside its last element")
            << int(Fifo) << 0 << 0.0 << QByteArray("\x01\x00\x00\x00\x07\x08", 6) << 7 << ""
            << "1 "
            << "0x00000001 "
            << "fifo of long" << QStringList{"1"} << QStringList{"0x00000001"} << false;
        // With no whole element there is neither text nor child, yet the type is still named.
        QTest::newRow("fifo shorter than one element") << int(Fifo) << 0 << 0.0 << QByteArray("\x01\x02", 2) << 7
                                                       << ""
                                                       << ""
                                                       << ""
                                                       << "fifo of long" << noChildren << noChildren << false;
        QTest::newRow("empty fifo") << int(Fifo) << 0 << 0.0 << none << 5 << ""
                                    << ""
                                    << ""
                                    << "fifo of byte" << noChildren << noChildren << false;
        // Unlike the kinds after it, this one shows no message and is no failure. It is also the
        // state of an empty input row.
        QTest::newRow("no value") << int(Integer) << 0 << 0.0 << none << 8 << ""
                                  << ""
                                  << ""
                                  << "" << noChildren << noChildren << false;
        // The value 7 must not show: from this kind on the message takes the place of the number,
        // and the type stays empty.
        QTest::newRow("no such value") << int(Integer) << 7 << 0.0 << none << 9 << ""
                                       << "<no such value>"
                                       << "<no such value>"
                                       << "" << noChildren << noChildren << true;
        QTest::newRow("not initialised") << int(Integer) << 0 << 0.0 << none << 10 << ""
                                         << "<variable not initialized>"
                                         << "<variable not initialized>"
                                         << "" << noChildren << noChildren << true;
        QTest::newRow("wrong security code") << int(Integer) << 0 << 0.0 << none << 11 << ""
                                             << "<wrong security code>"
                                             << "<wrong security code>"
                                             << "" << noChildren << noChildren << true;
        QTest::newRow("index overflow") << int(Integer) << 3 << 0.0 << none << 12 << ""
                                        << "<index overflow>"
                                        << "<index overflow>"
                                        << "" << noChildren << noChildren << true;
        QTest::newRow("syntax error") << int(Integer) << 0 << 0.0 << none << 13 << ""
                                      << "<syntax error in expression>"
                                      << "<syntax error in expression>"
                                      << "" << noChildren << noChildren << true;
        // The name holds a percent sign and a digit, which QString::arg() would take for a place
        // marker if it were filled in again. It must come through unchanged.
        QTest::newRow("undefined symbol") << int(Integer) << 0 << 0.0 << none << 14 << "count%2"
                                          << "<undefined symbol count%2>"
                                          << "<undefined symbol count%2>"
                                          << "" << noChildren << noChildren << true;
        // A kind above the known ones falls back to the message of kind 9, as does the negative
        // one below. Both would lie outside a table of messages indexed by kind.
        QTest::newRow("kind beyond the table") << int(Integer) << 0 << 0.0 << none << 15 << ""
                                               << "<no such value>"
                                               << "<no such value>"
                                               << "" << noChildren << noChildren << true;
        QTest::newRow("negative kind") << int(Integer) << 0 << 0.0 << none << -1 << ""
                                       << "<no such value>"
                                       << "<no such value>"
                                       << "" << noChildren << noChildren << true;
    }

    void resultTexts()
    {
        QFETCH(int, delivery);
        QFETCH(int, value);
        QFETCH(double, real);
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(QString, argument);
        QFETCH(QString, decimal);
        QFETCH(QString, hexadecimal);
        QFETCH(QString, type);
        QFETCH(QStringList, decimalChildren);
        QFETCH(QStringList, hexadecimalChildren);
        QFETCH(bool, failure);

        // Read from the theme in force, so the test depends on no fixed colour. A value that
        // arrives for the first time takes the normal colour; only a failure is marked at once.
        const QColor valueColourWanted = failure ? Theme::errorColor() : Theme::textColor();
        for (bool quick : {false, true}) {
            OrvanViewVariableWatch view(nullptr, quick);
            deliver(view, delivery, QStringLiteral("x"), value, real, bytes, kind, argument);
            QVERIFY2(inconsistency(view).isEmpty(), qPrintable(inconsistency(view)));
            // The normal watch puts the result into its input row and adds a new one below, which
            // makes two rows. The quick watch just fills its only row.
            QCOMPARE(view.topLevelItemCount(), quick ? 1 : 2);
            const QTreeWidgetItem *row = view.topLevelItem(0);
            QCOMPARE(row->text(0), QStringLiteral("x"));
            QCOMPARE(row->text(1), decimal);
            QCOMPARE(row->text(2), type);
            QCOMPARE(valueColour(row), valueColourWanted);
            QCOMPARE(childTexts(row, 1), decimalChildren);
            for (int child = 0; child < row->childCount(); ++child) {
                QCOMPARE(row->child(child)->text(0), QStringLiteral("[%1]").arg(child));
                QCOMPARE(row->child(child)->text(2), QStringLiteral(" "));
            }
            // Only the quick watch opens a row with children by itself; in the normal watch it
            // stays closed.
            QCOMPARE(row->isExpanded(), quick && row->childCount() > 0);

            // Switching the mode rewrites rows that are already there, children included. The new
            // text is no change of value, so the colour has to stay as it was.
            view.slotShowAsHexadecimal();
            QCOMPARE(row->text(1), hexadecimal);
            QCOMPARE(childTexts(row, 1), hexadecimalChildren);
            QCOMPARE(valueColour(row), valueColourWanted);
            view.slotShowAsDecimal();
            QCOMPARE(row->text(1), decimal);
            QCOMPARE(childTexts(row, 1), decimalChildren);

            // A result that arrives in hexadecimal mode is written in it.
            OrvanViewVariableWatch hexView(nullptr, quick);
            hexView.slotShowAsHexadecimal();
            deliver(hexView, delivery, QStringLiteral("x"), value, real, bytes, kind, argument);
            QCOMPARE(hexView.topLevelItem(0)->text(1), hexadecimal);
            QCOMPARE(childTexts(hexView.topLevelItem(0), 1), hexadecimalChildren);
        }
    }

    // Both themes run through the same steps, since the expected colours are asked from the theme
    // after it is set.
    void changedValuesAndObsoleteRows_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("light") << 0;
        QTest::newRow("dark") << 1;
    }

    void changedValuesAndObsoleteRows()
    {
        QFETCH(int, theme);
        Theme::setTheme(theme);
        OrvanViewVariableWatch view(nullptr, false);
        const QColor normal = Theme::textColor();
        const QColor error = Theme::errorColor();
        view.setResult(QStringLiteral("n"), 5, 2, QString());
        // This pointer is used to the end of the test, so a later result for the same expression
        // must update its row in place and not replace it. Children are fetched anew each time
        // instead.
        QTreeWidgetItem *number = view.topLevelItem(0);
        QCOMPARE(valueColour(number), normal);
        // The mark compares a result with the one just before it: 5 after 5 stays normal, 6 after
        // 5 is marked, and 6 after 6 is normal again.
        view.setResult(QStringLiteral("n"), 5, 2, QString());
        QCOMPARE(valueColour(number), normal);
        view.setResult(QStringLiteral("n"), 6, 2, QString());
        QCOMPARE(valueColour(number), error);
        // The expression keeps its normal colour; only the value is marked.
        QCOMPARE(number->foreground(0).color(), normal);
        view.setResult(QStringLiteral("n"), 6, 2, QString());
        QCOMPARE(valueColour(number), normal);

        view.setStringResult(QStringLiteral("s"), QStringLiteral("AB"), 2, 10, 0);
        // "n" took row 0, so "s" has filled the input row, which was row 1 at that moment.
        QTreeWidgetItem *text = view.topLevelItem(1);
        QCOMPARE(childTexts(text, 1).size(), 2);
        QCOMPARE(valueColour(text->child(0)), normal);
        QCOMPARE(valueColour(text->child(1)), normal);
        // Going from AB to AC marks the row's value and the second character, but not the first,
        // which is the same as before.
        view.setStringResult(QStringLiteral("s"), QStringLiteral("AC"), 2, 10, 0);
        QCOMPARE(valueColour(text), error);
        QCOMPARE(valueColour(text->child(0)), normal);
        QCOMPARE(valueColour(text->child(1)), error);
        // C is unchanged now and loses its mark, while D is marked although no earlier character
        // stood in its place. That differs from the first result of a row, which is not marked.
        view.setStringResult(QStringLiteral("s"), QStringLiteral("ACD"), 3, 10, 0);
        QCOMPARE(valueColour(text->child(1)), normal);
        QCOMPARE(valueColour(text->child(2)), error);

        view.setResult(QStringLiteral("n"), 0, 13, QString());
        QCOMPARE(number->text(1), QStringLiteral("<syntax error in expression>"));
        QCOMPARE(valueColour(number), error);

        // Obsolete rows stay until a result of their own arrives.
        view.slotSetObsolete();
        // The iterator walks through children too, also those of closed rows, so every item must
        // have turned grey in all three columns.
        for (QTreeWidgetItemIterator it(&view); *it; ++it) {
            for (int column = 0; column < 3; ++column)
                QCOMPARE((*it)->foreground(column).color(), Theme::disabledTextColor());
        }
        // Only the row of "n" comes back to life. Its number was 6 before the syntax error, but
        // the result just before this one was the failure, so 6 counts as a change and is marked.
        view.setResult(QStringLiteral("n"), 6, 2, QString());
        QCOMPARE(number->foreground(0).color(), normal);
        QCOMPARE(number->foreground(2).color(), normal);
        QCOMPARE(valueColour(number), error);
        QCOMPARE(valueColour(text), Theme::disabledTextColor());
        QCOMPARE(valueColour(text->child(2)), Theme::disabledTextColor());

        // Applying the style puts every item back to the normal colour, which also removes the
        // marks for changed and obsolete values.
        view.applyStyle();
        for (QTreeWidgetItemIterator it(&view); *it; ++it) {
            for (int column = 0; column < 3; ++column)
                QCOMPARE((*it)->foreground(column).color(), normal);
        }
        QVERIFY(view.styleSheet().contains(Theme::highlightColor().name()));
        Theme::setTheme(0);
    }

    void oneResultUpdatesEveryRowOfItsExpression()
    {
        OrvanViewVariableWatch view(nullptr, false);
        for (const char *typed : {"a", "b", "a"})
            view.topLevelItem(view.topLevelItemCount() - 1)->setText(0, QLatin1String(typed));
        view.setResult(QStringLiteral("a"), 3, 2, QString());
        QCOMPARE(expressions(view), QStringList({"a", "b", "a", ""}));
        QCOMPARE(view.topLevelItem(0)->text(1), QStringLiteral("3"));
        // The row between the two matches must stay without a value.
        QCOMPARE(view.topLevelItem(1)->text(1), QString());
        QCOMPARE(view.topLevelItem(2)->text(1), QStringLiteral("3"));
        QVERIFY2(inconsistency(view).isEmpty(), qPrintable(inconsistency(view)));

        // An expression that has no row yet goes into the input row, and a new input row follows
        // it.
        view.setResult(QStringLiteral("c"), 4, 2, QString());
        QCOMPARE(expressions(view), QStringList({"a", "b", "a", "c", ""}));
        QVERIFY2(inconsistency(view).isEmpty(), qPrintable(inconsistency(view)));

        // The input row's empty expression is no expression a result could be meant for.
        view.setResult(QString(), 9, 2, QString());
        QCOMPARE(expressions(view), QStringList({"a", "b", "a", "c", ""}));
        QVERIFY2(inconsistency(view).isEmpty(), qPrintable(inconsistency(view)));
    }

    // Each script is a small user session with steps parted by semicolons: "edit" sets a row's
    // expression, "result" and "string" deliver values, "select" takes tokens for cell(), and
    // "delete", "paste" and "clear" call the slots. The column rows lists the expressions at the
    // end, the input row included. The column refreshed lists, in order, the expressions the view
    // asked to have evaluated. A typed or pasted expression asks for this, a delivered result does
    // not.
    void rowsStayConsistent_data()
    {
        QTest::addColumn<bool>("quick");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("refreshed");

        QTest::newRow("watch: typed expressions") << false << "edit last a; edit last b" << QStringList{"a", "b", ""}
                                                  << QStringList{"a", "b"};
        // "edit 0" has no text after the row number, so it empties the expression. The row goes,
        // and no refresh is asked for nothing.
        QTest::newRow("watch: a cleared expression loses its row")
            << false << "edit last a; edit last b; edit 0" << QStringList{"b", ""} << QStringList{"a", "b"};
        QTest::newRow("watch: an edited expression") << false << "edit last a; result a 1; edit 0 b"
                                                     << QStringList{"b", ""} << QStringList{"a", "b"};
        // One cell in each of three different columns is enough to select the three rows. The
        // input row is among them, yet an empty row must still be there afterwards.
        QTest::newRow("watch: delete keeps the input row")
            << false << "edit last a; edit last b; select 0 1:1 2:2; delete" << QStringList{""}
            << QStringList{"a", "b"};
        // Cells of children do not stand for their row, so nothing is removed, whichever column
        // they are in.
        QTest::newRow("watch: delete ignores character cells")
            << false << "string s AB; string t CD; select 0/0 0/1:1 1/0:2; delete" << QStringList{"s", "t", ""}
            << QStringList{};
        QTest::newRow("watch: delete of a row and a character of another")
            << false << "string s AB; string t CD; select 1 0/1; delete" << QStringList{"s", ""} << QStringList{};
        // The second result for x finds its row and updates it there, so no third row appears.
        QTest::newRow("watch: results fill the input row")
            << false << "result x 1; result y 2; result x 3" << QStringList{"x", "y", ""} << QStringList{};
        QTest::newRow("watch: paste into the input row")
            << false << "edit last a; select 1; paste b" << QStringList{"a", "b", ""} << QStringList{"a", "b"};
        // The selected cell is in the type column, but pasting replaces the expression of that row
        // and asks for its value.
        QTest::newRow("watch: paste over an expression")
            << false << "edit last a; select 0:2; paste c" << QStringList{"c", ""} << QStringList{"a", "c"};
        // Two selected rows leave no single target, so nothing is pasted and no refresh is asked.
        QTest::newRow("watch: paste onto two rows") << false << "edit last a; select 0 1; paste b"
                                                    << QStringList{"a", ""} << QStringList{"a"};
        QTest::newRow("watch: paste onto a character")
            << false << "string s AB; select 0/1; paste z" << QStringList{"s", ""} << QStringList{};
        QTest::newRow("watch: paste of nothing") << false << "select 0; paste" << QStringList{""} << QStringList{};
        QTest::newRow("watch: clear") << false << "edit last a; string s AB; clear" << QStringList{""}
                                      << QStringList{"a"};
        QTest::newRow("watch: one expression in two rows")
            << false << "edit last a; edit last a; result a 3" << QStringList{"a", "a", ""}
            << QStringList{"a", "a"};
        // The three children of the string must vanish with it. The final rows do not tell this;
        // the check after each step does.
        QTest::newRow("watch: a string becomes a long")
            << false << "string s ABC; result s 1" << QStringList{"s", ""} << QStringList{};

        // Where the normal watch would add a row for b, the quick watch overwrites its only one.
        QTest::newRow("quick: a new expression replaces the row")
            << true << "result a 1; result b 2" << QStringList{"b"} << QStringList{};
        QTest::newRow("quick: the same expression") << true << "result a 1; result a 2" << QStringList{"a"}
                                                    << QStringList{};
        QTest::newRow("quick: a string replaced by a long")
            << true << "string s AB; result n 1" << QStringList{"n"} << QStringList{};
        // The only row is emptied and not removed, since the quick watch must never be without
        // one.
        QTest::newRow("quick: delete of the only row") << true << "result a 1; select 0; delete" << QStringList{""}
                                                       << QStringList{};
        QTest::newRow("quick: delete ignores a character")
            << true << "string s AB; select 0/0; delete" << QStringList{"s"} << QStringList{};
        QTest::newRow("quick: a cleared expression") << true << "result a 1; edit 0" << QStringList{""}
                                                     << QStringList{};
        QTest::newRow("quick: typed") << true << "edit 0 q" << QStringList{"q"} << QStringList{"q"};
        // Typing over a result asks for the new expression once; the value that was delivered for
        // a asks for nothing.
        QTest::newRow("quick: an edited expression") << true << "result a 1; edit 0 b" << QStringList{"b"}
                                                     << QStringList{"b"};
        QTest::newRow("quick: paste") << true << "select 0; paste p" << QStringList{"p"} << QStringList{"p"};
        QTest::newRow("quick: paste onto a character")
            << true << "string s AB; select 0/0; paste p" << QStringList{"s"} << QStringList{};
        QTest::newRow("quick: clear") << true << "result a 1; clear" << QStringList{""} << QStringList{};
    }

    void rowsStayConsistent()
    {
        QFETCH(bool, quick);
        QFETCH(QString, script);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, refreshed);

        OrvanViewVariableWatch view(nullptr, quick);
        // Made before the first step, so it records every request of the whole script.
        QSignalSpy refreshes(&view, &OrvanViewVariableWatch::signalRefresh);
        const QStringList steps = script.split(QLatin1Char(';'));
        for (const QString &step : steps) {
            // "edit last a b" gives the command "edit", first "last" and rest "a b". With value()
            // and mid(), words that are missing become empty text, which "edit 0" relies on.
            // Trimming removes the blank after a semicolon, which would otherwise become an empty
            // first word.
            const QStringList words = step.trimmed().split(QLatin1Char(' '));
            const QString command = words.at(0);
            const QString first = words.value(1);
            const QString rest = words.mid(2).join(QLatin1Char(' '));
            if (command == QLatin1String("edit")) {
                // "last" is worked out when the step runs, because earlier steps have added or
                // removed rows.
                const int row = first == QLatin1String("last") ? view.topLevelItemCount() - 1 : first.toInt();
                view.topLevelItem(row)->setText(0, rest);
            } else if (command == QLatin1String("result")) {
                view.setResult(first, rest.toInt(), 2, QString());
            } else if (command == QLatin1String("string")) {
                view.setStringResult(first, rest, rest.size(), rest.size(), 0);
            } else if (command == QLatin1String("select")) {
                view.clearSelection();
                for (const QString &token : words.mid(1)) {
                    const QModelIndex index = cell(view, token);
                    QVERIFY2(index.isValid(), qPrintable(token));
                    // Selecting through the model adds exactly this one cell to those already
                    // selected, whatever the view's own rules for mouse selection are.
                    view.selectionModel()->select(index, QItemSelectionModel::Select);
                }
            } else if (command == QLatin1String("delete")) {
                view.slotDelete();
            } else if (command == QLatin1String("paste")) {
                QApplication::clipboard()->setText(words.mid(1).join(QLatin1Char(' ')));
                view.slotPaste();
            } else if (command == QLatin1String("clear")) {
                view.slotClear();
            } else {
                // A misspelt command fails the test instead of being skipped in silence.
                QFAIL(qPrintable(step));
            }
            // Checked after each step and not just at the end, so a fault that a later step would
            // hide is still found, and the message names the step that caused it.
            const QString fault = inconsistency(view);
            QVERIFY2(fault.isEmpty(), qPrintable(step + QStringLiteral(": ") + fault));
        }
        QCOMPARE(expressions(view), rows);
        QStringList emitted;
        for (const QList<QVariant> &emission : qAsConst(refreshes)) {
            const QVector<QString> payload = emission.at(0).value<QVector<QString>>();
            // Editing and pasting ask for the one expression concerned, not for all rows.
            QCOMPARE(payload.size(), 1);
            emitted << payload.first();
        }
        QCOMPARE(emitted, refreshed);
    }

    void refreshAskForEveryExpressionInRowOrder()
    {
        OrvanViewVariableWatch view(nullptr, false);
        view.resize(400, 300);
        view.show();
        // The key presses below need an active window that has the focus.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.setFocus();
        for (const char *typed : {"b", "a", "b"})
            view.topLevelItem(view.topLevelItemCount() - 1)->setText(0, QLatin1String(typed));
        // Made after the typing, so the requests from those three edits are not counted.
        QSignalSpy refreshes(&view, &OrvanViewVariableWatch::signalRefresh);
        QTest::keyClick(&view, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(refreshes.size(), 1);
        // One signal carries all expressions in row order. The second "b" is kept, and the empty
        // input row is left out.
        QCOMPARE(refreshes.at(0).at(0).value<QVector<QString>>(), QVector<QString>({"b", "a", "b"}));

        // While a string or flash read runs, the main window turns the refresh off.
        view.setRefreshEnabled(false);
        QTest::keyClick(&view, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(refreshes.size(), 1);
        view.setRefreshEnabled(true);

        // The Delete key removes the selected rows.
        view.selectionModel()->select(cell(view, QStringLiteral("1:1")), QItemSelectionModel::Select);
        QTest::keyClick(&view, Qt::Key_Delete);
        QCOMPARE(expressions(view), QStringList({"b", "b", ""}));
    }

    void editingByDoubleClick()
    {
        OrvanViewVariableWatch view(nullptr, false);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.setStringResult(QStringLiteral("s"), QStringLiteral("AB"), 2, 2, 0);
        // Children have a place on the screen only while their row is open, and the double click
        // below needs one.
        view.expandAll();
        QSignalSpy refreshes(&view, &OrvanViewVariableWatch::signalRefresh);
        // A plain click comes first, as with a real mouse, where it also moves the current cell.
        const auto doubleClick = [&view](const QModelIndex &index) {
            const QPoint centre = view.visualRect(index).center();
            QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
            QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        };
        doubleClick(cell(view, QStringLiteral("0/1")));
        doubleClick(cell(view, QStringLiteral("0:1")));
        // Neither a child nor the value column may open an editor. Item views make their editors
        // children of the viewport, so that is the place to look.
        QVERIFY(!view.viewport()->findChild<QLineEdit *>());

        doubleClick(cell(view, QStringLiteral("1")));
        QLineEdit *editor = view.viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("count"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits from the event loop.
        QTRY_COMPARE(expressions(view), QStringList({"s", "count", ""}));
        // Five characters were typed, but only the finished expression asks for a value.
        QCOMPARE(refreshes.size(), 1);
        QCOMPARE(refreshes.at(0).at(0).value<QVector<QString>>(), QVector<QString>({"count"}));

        // Emptied in its editor, the row goes while the editor closes on it.
        doubleClick(cell(view, QStringLiteral("1")));
        editor = view.viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->clear();
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(expressions(view), QStringList({"s", ""}));
        // The editor may outlive the key press for a moment, so its end is waited for as well.
        QTRY_VERIFY(!view.viewport()->findChild<QLineEdit *>());
        // Still the one request from before: emptying the expression adds none.
        QCOMPARE(refreshes.size(), 1);
    }

    void copyGridAndPasteItBack()
    {
        OrvanViewVariableWatch view(nullptr, false);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setStringResult(QStringLiteral("s"), QStringLiteral("AB"), 2, 2, 0);
        view.setResult(QStringLiteral("n"), 7, 2, QString());
        const auto select = [&view](const QStringList &tokens) {
            view.clearSelection();
            for (const QString &token : tokens)
                view.selectionModel()->select(cell(view, token), QItemSelectionModel::Select);
        };
        // One line per row and per character row, in row order, each cell followed by a blank.
        select({"1", "0/1:1", "0", "0:1", "0:2", "0/0", "0/0:1"});
        view.slotCopy();
        // The last line ends in "n" without a blank: what would follow the very last cell is cut
        // off.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("s AB string \n[0] 'A'\t65 \n'B'\t66 \nn"));

        select({"0", "1"});
        view.slotCopy();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("s \nn"));
        // Because of that cut, a single copied cell is exactly "s" and can be pasted as an
        // expression that matches the first row.
        select({"0"});
        view.slotCopy();
        select({"2"});
        QSignalSpy refreshes(&view, &OrvanViewVariableWatch::signalRefresh);
        view.slotPaste();
        QCOMPARE(expressions(view), QStringList({"s", "n", "s", ""}));
        QCOMPARE(refreshes.size(), 1);
        QCOMPARE(refreshes.at(0).at(0).value<QVector<QString>>(), QVector<QString>({"s"}));

        // The keys do the same, with exactly Ctrl held.
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        select({"1:1"});
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        // With Shift held as well, the key must leave the clipboard alone, so the text set above
        // is still there.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("7"));
        QApplication::clipboard()->setText(QStringLiteral("m"));
        select({"3"});
        QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(expressions(view), QStringList({"s", "n", "s", "m", ""}));

        // A NUL read from the module would end the text on the clipboard.
        view.setStringResult(QStringLiteral("z"), QString(QChar(0)) + QLatin1Char('A'), 2, 2, 0);
        select({"4/0:1"});
        view.slotCopy();
        // In the copied text the character 0 is replaced by character 1, while the code beside it
        // still tells the true value, 0.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("'\u0001'\t0"));
    }

    void contextMenuOffersWhatFits()
    {
        OrvanViewVariableWatch view(nullptr, false);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QAction *clear = menuAction(view, QStringLiteral("Clear"));
        QAction *evaluateString = menuAction(view, QStringLiteral("Evaluate string"));
        QAction *decimal = menuAction(view, QStringLiteral("Show as decimal"));
        QAction *hexadecimal = menuAction(view, QStringLiteral("Show as hexadecimal"));
        QVERIFY(clear && evaluateString && decimal && hexadecimal);
        // The slot returns while the menu is open, so the menu can be hidden right away and its
        // actions looked at afterwards. An empty token opens it near the lower edge of the
        // viewport, where these few rows do not reach.
        const auto openAt = [&view](const QString &token) {
            const QPoint below(5, view.viewport()->height() - 5);
            view.slotProvideContextMenu(token.isEmpty() ? below : view.visualRect(cell(view, token)).center());
            view.contextMenu()->hide();
        };

        openAt(QStringLiteral("0"));
        // With nothing but the input row there is nothing to clear and no string to read. Of the
        // two number modes, only the one not in use is offered.
        QVERIFY(!clear->isEnabled());
        QVERIFY(!evaluateString->isEnabled());
        QVERIFY(hexadecimal->isEnabled());
        QVERIFY(!decimal->isEnabled());

        view.setStringResult(QStringLiteral("s"), QStringLiteral("AB"), 2, 2, 0);
        view.setResult(QStringLiteral("n"), 1, 2, QString());
        view.expandAll();
        QSignalSpy strings(&view, &OrvanViewVariableWatch::signalEvaluateString);
        // Any column of a string's row will do; the signal still carries the expression from
        // column 0.
        openAt(QStringLiteral("0:2"));
        QVERIFY(clear->isEnabled());
        QVERIFY(evaluateString->isEnabled());
        evaluateString->trigger();
        QCOMPARE(strings.size(), 1);
        QCOMPARE(strings.at(0).at(0).toString(), QStringLiteral("s"));
        // A row with a number, a character of a string and the space below the rows all rule out
        // reading a string.
        for (const QString &token : {QStringLiteral("1"), QStringLiteral("0/1"), QString()}) {
            openAt(token);
            QVERIFY2(!evaluateString->isEnabled(), qPrintable(token));
        }
        // Beside a character row or below the rows there is no row whose string could be read.
        view.slotEvaluateString();
        QCOMPARE(strings.size(), 1);

        view.slotShowAsHexadecimal();
        openAt(QStringLiteral("1"));
        QVERIFY(decimal->isEnabled());
        QVERIFY(!hexadecimal->isEnabled());

        OrvanViewVariableWatch quick(nullptr, true);
        // The quick watch always has a row, so Clear can't go by the number of rows: it is off
        // while that row is empty and on once it holds a result.
        quick.slotProvideContextMenu(QPoint());
        quick.contextMenu()->hide();
        QVERIFY(!menuAction(quick, QStringLiteral("Clear"))->isEnabled());
        quick.setResult(QStringLiteral("q"), 1, 0, QString());
        quick.slotProvideContextMenu(QPoint());
        quick.contextMenu()->hide();
        QVERIFY(menuAction(quick, QStringLiteral("Clear"))->isEnabled());
    }

    // Copy needs any selected cell and Delete at least one top-level row. Paste needs exactly one
    // such row, no character beside it, and text on the clipboard.
    void selectionEnablesActions_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("paste");
        QTest::newRow("nothing") << QStringList() << "x" << false << false << false;
        QTest::newRow("one row") << QStringList{"0:1"} << "x" << true << true << true;
        QTest::newRow("one row, empty clipboard") << QStringList{"0"} << "" << true << true << false;
        // Cells are counted by row, so two of them in one row still leave a single target for
        // pasting.
        QTest::newRow("two cells of one row") << QStringList{"0", "0:2"} << "x" << true << true << true;
        QTest::newRow("two rows") << QStringList{"0", "1"} << "x" << true << true << false;
        QTest::newRow("a character") << QStringList{"0/0"} << "x" << true << false << false;
        // The character does not stop the row from being deleted, but it does stop pasting.
        QTest::newRow("a character and a row") << QStringList{"0/0", "1"} << "x" << true << true << false;
    }

    void selectionEnablesActions()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, clipboard);
        QFETCH(bool, copy);
        QFETCH(bool, remove);
        QFETCH(bool, paste);
        OrvanViewVariableWatch view(nullptr, false);
        view.setStringResult(QStringLiteral("s"), QStringLiteral("AB"), 2, 2, 0);
        QApplication::clipboard()->setText(clipboard);
        // Selecting all and clearing again makes the selection change after the clipboard was set.
        // Without it, the case that selects no cell would show the actions as they were at the
        // start.
        view.selectAll();
        view.clearSelection();
        for (const QString &token : cells)
            view.selectionModel()->select(cell(view, token), QItemSelectionModel::Select);
        QCOMPARE(menuAction(view, QStringLiteral("Copy"))->isEnabled(), copy);
        QCOMPARE(menuAction(view, QStringLiteral("Delete"))->isEnabled(), remove);
        QCOMPARE(menuAction(view, QStringLiteral("Paste"))->isEnabled(), paste);
    }
};

QTEST_MAIN(TestOrvanViewVariableWatch)
#include "tst_orvanviewvariablewatch.moc"
