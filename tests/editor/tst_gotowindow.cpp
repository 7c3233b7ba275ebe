/*
 * Works the go-to-line window through its own widgets and checks the line number it signals. The
 * current line is set counted from 0, while the labels and the signal count from 1. A table covers
 * direct lines and offsets up or down with clamping at both ends; the other tests cover the digit
 * filter, an empty entry and cancelling.
 */
#include "editor/GoToWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

class TestGoToWindow : public QObject
{
    Q_OBJECT
private:
    // Finds a widget by its object name. A missing name ends the whole run with a message, so
    // callers can use the result without a null check.
    template <typename T>
    static T *child(GoToWindow &window, const char *name)
    {
        auto *widget = window.findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("missing widget %s", name);
        return widget;
    }

private slots:
    void goesToClampedLine_data()
    {
        QTest::addColumn<bool>("offset");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<qlonglong>("target");
        QTest::newRow("line beyond the end") << false << false << "500" << 200LL;
        QTest::newRow("line zero") << false << false << "0" << 1LL;
        QTest::newRow("line inside") << false << false << "42" << 42LL;
        QTest::newRow("up 3") << true << true << "3" << 7LL;
        QTest::newRow("up beyond the top") << true << true << "50" << 1LL;
        QTest::newRow("down 3") << true << false << "3" << 13LL;
        QTest::newRow("down beyond the end") << true << false << "500" << 200LL;
        // This number does not fit in 32 bits, so the entry and the sum need 64 bits to be clamped
        // rather than wrap.
        QTest::newRow("fifteen nines up") << true << true << "999999999999999" << 1LL;
        QTest::newRow("fifteen nines down") << true << false << "999999999999999" << 200LL;
    }
    void goesToClampedLine()
    {
        QFETCH(bool, offset);
        QFETCH(bool, up);
        QFETCH(QString, entry);
        QFETCH(qlonglong, target);
        GoToWindow window;
        window.setCurrentLine(9);
        window.setLineCount(200);
        window.show();
        if (offset)
            QTest::mouseClick(child<QRadioButton>(window, "offsetRadioButton"), Qt::LeftButton);
        (up ? child<QRadioButton>(window, "goUpRadioButton") : child<QRadioButton>(window, "goDownRadioButton"))
            ->setChecked(true);
        QCOMPARE(child<QLabel>(window, "currentLineLabel")->text(), QStringLiteral("10"));
        QCOMPARE(child<QLabel>(window, "limitLabel")->text(),
                 offset ? QStringLiteral("upwards: 9 downwards: 190") : QStringLiteral("200"));
        QCOMPARE(child<QWidget>(window, "GoUpOrDownBox")->isVisible(), offset);
        // Attached after the setup, so the count of 1 belongs to the button alone.
        QSignalSpy spy(&window, &GoToWindow::signalGoToLine);
        child<QLineEdit>(window, "goToLineEdit")->setText(entry);
        QTest::mouseClick(child<QPushButton>(window, "goButton"), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toLongLong(), target);
        QVERIFY(child<QLineEdit>(window, "goToLineEdit")->text().isEmpty());
    }

    void keepsOnlyDigits()
    {
        GoToWindow window;
        auto *edit = child<QLineEdit>(window, "goToLineEdit");
        window.show();
        edit->setFocus();
        QTest::keyClicks(edit, "1a2");
        QCOMPARE(edit->text(), QStringLiteral("12"));
        QCOMPARE(edit->cursorPosition(), 2);
        edit->setText("12");
        // With the cursor between 1 and 2, inserting x9y leaves only the 9. The cursor must end
        // behind it, at 2, not at the end of the text.
        edit->setCursorPosition(1);
        edit->insert("x9y");
        QCOMPARE(edit->text(), QStringLiteral("192"));
        QCOMPARE(edit->cursorPosition(), 2);
    }

    // An empty entry signals nothing. Cancelling signals the line the window was given, 4 from 0
    // and so 5 from 1, even though 7 was entered.
    void emptyEntryAndCancel()
    {
        GoToWindow window;
        window.setCurrentLine(4);
        window.setLineCount(10);
        window.show();
        QSignalSpy spy(&window, &GoToWindow::signalGoToLine);
        QTest::mouseClick(child<QPushButton>(window, "goButton"), Qt::LeftButton);
        QCOMPARE(spy.count(), 0);
        child<QLineEdit>(window, "goToLineEdit")->setText("7");
        QTest::mouseClick(child<QPushButton>(window, "cancelButton"), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toLongLong(), 5LL);
        QVERIFY(child<QLineEdit>(window, "goToLineEdit")->text().isEmpty());
        // A direct reject() must report the same line as the cancel button.
        window.reject();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.last().first().toLongLong(), 5LL);
    }
};

QTEST_MAIN(TestGoToWindow)
#include "tst_gotowindow.moc"
