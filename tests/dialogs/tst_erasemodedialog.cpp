/*
 * Checks the fixed texts of the erase question, then opens it with exec and answers it from a
 * timer that fires once exec runs its event loop. The answer column holds a button's object name
 * or one of the words "escape" and "close", and that text decides which event is sent.
 */
#include "dialogs/EraseModeDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The erase question answered by each of its buttons, by Escape and by closing its window.
class TestEraseModeDialog : public QObject
{
    Q_OBJECT
private slots:
    void answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("complete") << "completeButton" << 1;
        QTest::newRow("used sectors") << "sectorsButton" << 2;
        // The three ways of leaving without a choice share the result 0, so a caller needs one
        // test for them.
        QTest::newRow("cancel") << "cancelEraseButton" << 0;
        QTest::newRow("escape") << "escape" << 0;
        QTest::newRow("window closed") << "close" << 0;
    }

    void answers()
    {
        QFETCH(QString, answer);
        QFETCH(int, result);
        EraseModeDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Erase flash"));
        // The text ends in a blank, and the comparison includes it.
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(),
                 QStringLiteral("Erase complete flash or only used sectors? "));
        const QStringList texts{"Complete", "Used sectors", "Cancel"};
        const QStringList names{"completeButton", "sectorsButton", "cancelEraseButton"};
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(dialog.findChild<QPushButton *>(names.at(i))->text(), texts.at(i));
        // Queued before exec because exec blocks; the captured locals stay alive until it returns.
        QTimer::singleShot(0, &dialog, [&] {
            if (answer == QLatin1String("escape"))
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else if (answer == QLatin1String("close"))
                dialog.close();
            else
                QTest::mouseClick(dialog.findChild<QPushButton *>(answer), Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), result);
    }
};

QTEST_MAIN(TestEraseModeDialog)
#include "tst_erasemodedialog.moc"
