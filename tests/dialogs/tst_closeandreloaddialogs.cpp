/*
 * Answers two modal questions by clicking their buttons from a timer that fires inside exec, then
 * checks the code that exec returns. The save question is also asked which files it leaves to be
 * saved. execWhile joins the two halves: it queues the answer first and then enters exec, which
 * comes back once the answer has closed the dialog.
 */
#include "dialogs/ReloadFileDialog.h"
#include "dialogs/SaveFilesOnCloseDialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The save-on-close and reload questions, answered by clicking their buttons while exec runs.
class TestCloseAndReloadDialogs : public QObject
{
    Q_OBJECT
private:
    static QPushButton *button(SaveFilesOnCloseDialog &dialog, QDialogButtonBox::StandardButton which)
    {
        return dialog.findChild<QDialogButtonBox *>()->button(which);
    }

    // Has to queue before exec, because exec blocks until the dialog is closed; an action that
    // leaves the dialog open would keep the test waiting. The dialog is the timer's context
    // object, so the action is dropped if the dialog is destroyed first.
    template <typename Action>
    static int execWhile(QDialog &dialog, Action action)
    {
        QTimer::singleShot(0, &dialog, action);
        return dialog.exec();
    }

private slots:
    void saveChoices_data()
    {
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QList<int>>("selectedRows");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("save selected") << int(QDialogButtonBox::Save) << QList<int>{0, 2} << 1
                                       << QStringList{"/a.orv", "/c.inc"};
        // Only row 1 is selected, yet all three files are expected: saving all does not look at
        // the selection.
        QTest::newRow("save all") << int(QDialogButtonBox::SaveAll) << QList<int>{1} << 1
                                  << QStringList{"/a.orv", "/b.orv", "/c.inc"};
        // Discard and cancel both give an empty list, so only the result, 1 or 0, tells the caller
        // whether to go on closing.
        QTest::newRow("discard") << int(QDialogButtonBox::Ignore) << QList<int>{0, 1, 2} << 1 << QStringList();
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << QList<int>{0} << 0 << QStringList();
    }

    void saveChoices()
    {
        QFETCH(int, clicked);
        QFETCH(QList<int>, selectedRows);
        QFETCH(int, result);
        QFETCH(QStringList, saved);
        SaveFilesOnCloseDialog dialog(nullptr, {"/a.orv", "/b.orv", "/c.inc"}, QStringLiteral("Unsaved:"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Closing files"));
        auto *list = dialog.findChild<QListWidget *>();
        // The dialog opens with each of its files selected, so a plain click on Save would keep
        // them all.
        QCOMPARE(list->selectedItems().size(), 3);
        QVERIFY(button(dialog, QDialogButtonBox::Save)->isEnabled());
        QCOMPARE(button(dialog, QDialogButtonBox::Save)->text(), QStringLiteral("Save selected"));
        QCOMPARE(button(dialog, QDialogButtonBox::Ignore)->text(), QStringLiteral("Discard changes"));
        list->clearSelection();
        // Saving a selection needs one. Selecting rows again below also enables Save again,
        // without which click() would do nothing and exec would not return.
        QVERIFY(!button(dialog, QDialogButtonBox::Save)->isEnabled());
        for (int row : selectedRows)
            list->item(row)->setSelected(true);
        const int code = execWhile(dialog, [&] { button(dialog, QDialogButtonBox::StandardButton(clicked))->click(); });
        QCOMPARE(code, result);
        QStringList chosen = dialog.selectedFiles();
        // Sorted so that the comparison does not depend on the order in which the list reports its
        // selection.
        chosen.sort();
        QCOMPARE(chosen, saved);
    }

    void reloadAnswers_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<int>("result");
        QTest::newRow("yes") << "ReloadButton" << 1;
        QTest::newRow("yes to all") << "ReloadAllButton" << 2;
        QTest::newRow("no") << "NoButton" << 3;
        QTest::newRow("no to all") << "NoToAllButton" << 4;
        // Escape gives 0, apart from the codes 1 to 4 of the buttons; the empty name marks this
        // case.
        QTest::newRow("escape") << QString() << 0;
    }

    void reloadAnswers()
    {
        QFETCH(QString, buttonName);
        QFETCH(int, result);
        ReloadFileDialog dialog(nullptr);
        dialog.setInfoText(QStringLiteral("Reload \"a.orv\"?"));
        // One dialog serves a whole check: ask twice.
        for (int question = 0; question < 2; ++question) {
            const int code = execWhile(dialog, [&] {
                if (buttonName.isEmpty())
                    QTest::keyClick(&dialog, Qt::Key_Escape);
                else
                    dialog.findChild<QPushButton *>(buttonName)->click();
            });
            // The second round would show an answer or state that stayed behind from the first.
            QCOMPARE(code, result);
        }
    }
};

QTEST_MAIN(TestCloseAndReloadDialogs)
#include "tst_closeandreloaddialogs.moc"
