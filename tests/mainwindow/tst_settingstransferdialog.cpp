/*
 * Drives the settings take-over dialog without showing it: the tests find its widgets by type and
 * caption, switch a radio button or list row, then read back the check text, the OK button and the
 * selected path. A subclass answers the file question from a string, so slotChooseFile() runs
 * without a real picker. The settings files go into one temporary folder owned by the test object,
 * while each test function or data row builds its own dialog, so no selection carries over.
 */
#include "EntitySettings.h"
#include "ShownText.h"
#include "app/takeover/SettingsTransferDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

// The take-over dialog with a scripted file picker.
class PickingDialog : public SettingsTransferDialog
{
public:
    using SettingsTransferDialog::SettingsTransferDialog;
    // Empty stands for a cancelled picker; otherwise this is the path the user would have chosen.
    QString pick;

protected:
    QString askFileName() override { return pick; }
};

class TestSettingsTransferDialog : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Opening with WriteOnly truncates, so a name used again, such as picked.xml in each data row,
    // holds just the latest XML.
    QString settingsFile(const QString &name, const QByteArray &xml)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(xml);
        return path;
    }

    // Finds the check result by its look, since the label has no name to ask for: it wraps its
    // words, and so does the hint about missing settings, which is left out by its first words.
    // With several matches the last one wins, and with none the text is empty.
    static QString checkText(QDialog &dialog)
    {
        QString text;
        for (QLabel *label : dialog.findChildren<QLabel *>()) {
            if (label->wordWrap() && !label->text().startsWith(QLatin1String("There are no settings")))
                text = label->text();
        }
        return text;
    }

    static bool okEnabled(QDialog &dialog)
    {
        return dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled();
    }

    // The caption must match exactly; a null result means that the dialog has no such choice.
    static QRadioButton *radio(QDialog &dialog, const QString &text)
    {
        for (QRadioButton *button : dialog.findChildren<QRadioButton *>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    // Holds version, date and more than a language entry, so the check accepts it. The static
    // array lives until the program ends, which keeps the returned reference valid.
    static const QByteArray &fullSettings()
    {
        static const QByteArray xml = "<MainWindow IDEVERSION=\"6.1.0\" SAVEDATE=\"01.02.2024\">"
                                      "<Language LANGUAGE=\"Deutsch\"/><Geometry XPOS=\"1\"/>"
                                      "<Communications COMPORT=\"ttyS0\"/><EditorOptions TABSIZE=\"4\"/></MainWindow>";
        return xml;
    }

private slots:
    void versionsAreOfferedNewestFirst()
    {
        const QString newer = settingsFile(QStringLiteral("newer.xml"), fullSettings());
        // A bare root element is readable XML without any settings, so this entry can be listed
        // but not taken over.
        const QString older = settingsFile(QStringLiteral("older.xml"), "<MainWindow/>");
        const QDateTime when(QDate(2024, 2, 1), QTime(9, 5));
        PickingDialog dialog({{newer, QStringLiteral("6.1"), when}, {older, QStringLiteral("6.0"), when}});
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Take over settings"));
        auto *list = dialog.findChild<QListWidget *>();
        QCOMPARE(list->count(), 2);
        // Label and time come from the entry handed to the dialog: 6.1 and 1 February 2024, 9:05.
        // The check text further down takes 6.1.0 and the date from the attributes inside the file
        // instead.
        QCOMPARE(list->item(0)->text(), QStringLiteral("Version 6.1   (01.02.2024 09:05)"));
        QVERIFY(radio(dialog, QStringLiteral("Take over from an earlier version:"))->isChecked());
        QCOMPARE(dialog.selectedFilePath(), newer);
        QVERIFY2(checkText(dialog).startsWith(QStringLiteral("Settings of version 6.1.0   (01.02.2024)")),
                 qPrintable(checkText(dialog)));
        QVERIFY(okEnabled(dialog));

        // The row change is signalled directly, so the new check result can be read without
        // running the event loop.
        list->setCurrentRow(1);
        QCOMPARE(checkText(dialog), QStringLiteral("This file does not contain any OrvanIDE settings."));
        QVERIFY(!okEnabled(dialog));

        radio(dialog, QStringLiteral("Start with default settings"))->setChecked(true);
        QCOMPARE(checkText(dialog), QStringLiteral("The IDE starts with its default settings."));
        QVERIFY(okEnabled(dialog));
        // An empty path is how the dialog reports that no file is to be taken over, although row 1
        // was selected before.
        QCOMPARE(dialog.selectedFilePath(), QString());
        for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
            QVERIFY(!box->isEnabled());
    }

    // A first installation has nothing to take over: the dialog opens ready to start afresh,
    // and taking over a file is still offered.
    void withoutOtherVersionsDefaultsArePreselected()
    {
        PickingDialog dialog(QList<SettingsFileEntry>{});
        // The dialog is never shown, so isVisible() would be false for all its widgets.
        // isVisibleTo() tells whether a widget would appear once the dialog does.
        QVERIFY(!dialog.findChild<QListWidget *>()->isVisibleTo(&dialog));
        QVERIFY(!radio(dialog, QStringLiteral("Take over from an earlier version:"))->isVisibleTo(&dialog));
        QVERIFY(radio(dialog, QStringLiteral("Take over from a file:"))->isVisibleTo(&dialog));
        QVERIFY(radio(dialog, QStringLiteral("Start with default settings"))->isChecked());
        QCOMPARE(checkText(dialog), QStringLiteral("The IDE starts with its default settings."));
        QVERIFY(okEnabled(dialog));
        QCOMPARE(dialog.selectedFilePath(), QString());
        for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
            QVERIFY(!box->isEnabled());
        QPushButton *chooseFile = nullptr;
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("Choose file ..."))
                chooseFile = button;
        }
        QVERIFY(chooseFile && !chooseFile->isEnabled());
    }

    // Each row gives a file's bytes, the full check text and whether OK may be pressed. A language
    // entry alone does not count as settings, a missing version reads as unknown but is still
    // accepted, and a file without SAVEDATE gets no date in brackets.
    void pickedFileIsChecked_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("settings") << fullSettings() << "Settings of version 6.1.0   (01.02.2024)" << true;
        QTest::newRow("language only") << QByteArray("<MainWindow><Language LANGUAGE=\"Deutsch\"/></MainWindow>")
                                       << "This file does not contain any OrvanIDE settings." << false;
        QTest::newRow("newer version")
            << QByteArray("<MainWindow IDEVERSION=\"7.0.0\" CONFIGVERSION=\"2\"><Geometry XPOS=\"1\"/>"
                          "<EditorOptions TABSIZE=\"4\"/></MainWindow>")
            << "Settings of version 7.0.0\nThe file was written by a newer version, unknown entries are ignored."
            << true;
        QTest::newRow("no version") << QByteArray("<MainWindow><Geometry XPOS=\"1\"/><EditorOptions TABSIZE=\"4\"/></MainWindow>")
                                    << "Settings of version unknown" << true;
        QTest::newRow("not xml") << QByteArray("<MainWindow") << "The file cannot be read." << false;
        // The entity is used so often that the check must refuse the file as unreadable, the same
        // answer as for broken XML.
        QTest::newRow("one entity used 100000 times") << entitySettings(100000) << "The file cannot be read." << false;
    }

    void pickedFileIsChecked()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        PickingDialog dialog(QList<SettingsFileEntry>{});
        // Choosing a file must be selected first: until one is picked, the dialog asks for it and
        // keeps OK disabled.
        radio(dialog, QStringLiteral("Take over from a file:"))->setChecked(true);
        QCOMPARE(checkText(dialog), QStringLiteral("Please choose a file."));
        QVERIFY(!okEnabled(dialog));

        dialog.pick = settingsFile(QStringLiteral("picked.xml"), xml);
        dialog.slotChooseFile();
        QCOMPARE(checkText(dialog), text);
        QCOMPARE(okEnabled(dialog), ok);
        // A picked path comes back with the platform's separators, so the expected path is
        // converted in the same way.
        QCOMPARE(dialog.selectedFilePath(), QDir::toNativeSeparators(dialog.pick));

        // Cancelling the picker later keeps the file picked before.
        const QString picked = dialog.pick;
        // An empty answer must leave both the path and its check result alone, also when the file
        // picked before was rejected.
        dialog.pick.clear();
        dialog.slotChooseFile();
        QCOMPARE(dialog.selectedFilePath(), QDir::toNativeSeparators(picked));
        QCOMPARE(checkText(dialog), text);
    }

    // The picked file's name and what the check reads from the file read as written, also
    // where they look like markup.
    void markupReadsAsWritten()
    {
        PickingDialog dialog(QList<SettingsFileEntry>{});
        radio(dialog, QStringLiteral("Take over from a file:"))->setChecked(true);
        // The name uses opening tags only, because the slash of a closing tag would be taken as a
        // folder separator. The version is escaped in the XML, so the parser delivers the literal
        // text <b>6.1</b> to the dialog.
        dialog.pick = settingsFile(QStringLiteral("<font size=7 color=red>FLASH ERASED<font size=1>.xml"),
                                   "<MainWindow IDEVERSION=\"&lt;b&gt;6.1&lt;/b&gt;\"><Geometry XPOS=\"1\"/>"
                                   "<EditorOptions TABSIZE=\"4\"/></MainWindow>");
        dialog.slotChooseFile();
        QStringList shown;
        for (QLabel *label : dialog.findChildren<QLabel *>())
            shown << shownText(label);
        // The list is searched for whole strings, so a label must show exactly this path; a
        // swallowed tag or any added text fails the test.
        QVERIFY2(shown.contains(QDir::toNativeSeparators(dialog.pick)), qPrintable(shown.join(QLatin1Char('|'))));
        QVERIFY2(shown.contains(QStringLiteral("Settings of version <b>6.1</b>")), qPrintable(shown.join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(TestSettingsTransferDialog)
#include "tst_settingstransferdialog.moc"
