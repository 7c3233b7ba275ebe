/*
 * Loads a source file whose name is itself markup into a real main window and compares what each
 * place shows with the name as written. One data-driven test runs once per place: it builds a new
 * window, loads the file, and lets a helper provoke the place and return the shown and the
 * expected text as a pair. Afterwards it scans the log for text that markup has restyled. The file
 * is written once, into a temporary home set up before the first window.
 */
#include "IsolatedHome.h"
#include "ModalAnswer.h"
#include "ShownText.h"
#include "TestTimeouts.h"
#include "WindowTestFiles.h"
#include "dialogs/FilePropertiesDialog.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"
#include "module/OrvanDebugger.h"
#include "platform/ExactCaseFileInfo.h"
#include "views/OrvanViewTextEdit.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

using namespace WindowTestFiles;

// Names of files from outside the window, in its log, its questions, its status bar and its
// tips: each reads as written, also a name that looks like markup.
class TestOrvanIDEOutsideTexts : public QObject
{
    Q_OBJECT
public:
    // Each value picks a branch in shownAndWritten and runs only if namesReadAsWritten_data has a
    // row for it.
    enum Place {
        DebugSessionStart,
        StopInMissingFile,
        TabTip,
        StatusBarTip,
        UnsavedChangesQuestion,
        FileProperties
    };
    // Gives the enum the meta-type that the test's data column and QFETCH need.
    Q_ENUM(Place)

private:
    QTemporaryDir m_home;
    QString m_source;

    // Both tags are opening ones, since a closing tag would need a slash, which a file name cannot
    // hold.
    static QString markupName() { return QStringLiteral("<font size=7 color=red>FLASH ERASED<font size=1>"); }

    static OrvanViewTextEdit *log(OrvanIDE &window) { return window.findChild<OrvanViewTextEdit *>(); }

    // The log lines after their time.
    static QStringList messages(OrvanIDE &window)
    {
        QStringList texts;
        // Takes everything after the first separator: "T  ||  Ready" gives "Ready", and a further
        // separator inside the message stays in it. A line without a separator gives an empty
        // text.
        for (const QString &line : log(window)->lines())
            texts << line.section(QStringLiteral("  ||  "), 1).trimmed();
        return texts;
    }

    static QString messageStartingWith(OrvanIDE &window, const QString &start)
    {
        // The filter matches anywhere in a text, so the caret ties it to the beginning, and
        // escaping keeps the dots and quotes of the start literal. The latest match wins; no match
        // gives an empty string, which fails the comparison.
        const QStringList found = messages(window).filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(start)));
        return found.isEmpty() ? QString() : found.last();
    }

    // Text whose size or colour was changed by markup anywhere in the log.
    static QStringList restyledTexts(OrvanIDE &window)
    {
        QStringList restyled;
        for (QTextBlock block = log(window)->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                // A font tag's size arrives as a size adjustment and its colour as the foreground,
                // so these properties betray a name that was rendered instead of shown.
                if (format.hasProperty(QTextFormat::FontSizeAdjustment) || format.hasProperty(QTextFormat::FontPointSize)
                    || format.foreground().color() == QColor(Qt::red))
                    restyled << it.fragment().text();
            }
        }
        return restyled;
    }

    // What the place shows of the source's name, and the text as written.
    std::pair<QString, QString> shownAndWritten(Place place, OrvanIDE &window)
    {
        // The tab tip and the status bar name the full path; the session start, the question and
        // the properties name only the file.
        const QString path = nativeFilePath(ExactCaseFileInfo(m_source));
        const QString fileName = markupName() + QStringLiteral(".orv");
        switch (place) {
        case DebugSessionStart: {
            // No module is connected: the start ends after naming the file.
            window.findChild<QAction *>(QStringLiteral("actionStart_debug_session"))->trigger();
            const QString start = QStringLiteral("Initializing debug session for ");
            return {messageStartingWith(window, start), start + fileName + QStringLiteral(" ...")};
        }
        case StopInMissingFile: {
            const QString gone = QFileInfo(m_source).absolutePath() + QLatin1Char('/') + markupName()
                                 + QStringLiteral("-gone.orv");
            // No file of this name was ever written, so reporting a stop in it makes the window
            // try to load it and log the failure.
            emit const_cast<OrvanDebugger &>(window.debugger()).signalBasicInstructionPointerChanged(gone, 1);
            const QString start = QStringLiteral("Error loading file ");
            return {messageStartingWith(window, start), start + QStringLiteral("\"%1\"").arg(gone)};
        }
        case TabTip: {
            EditorTabWidget *tabs = window.currentTabWidget();
            return {shownText(tabs->tabToolTip(tabs->currentIndex())), path};
        }
        case StatusBarTip: {
            // Too narrow for the whole message: the tip holds it.
            auto *info = window.statusBar()->findChild<QLabel *>(QStringLiteral("statusInfoLabel"));
            window.resize(500, 400);
            const bool tipped = QTest::qWaitFor([info] { return !info->toolTip().isEmpty(); }, scaledTimeout(30000));
            return {tipped ? shownText(info->toolTip()) : QStringLiteral("(no tip)"),
                    QStringLiteral("Finished loading file \"%1\".").arg(path)};
        }
        case UnsavedChangesQuestion: {
            window.currentEditor()->insert(QStringLiteral("' changed\r\n"));
            QString shown;
            // The answer has to be arranged before the tab is closed, because the modal question
            // holds up that call until a button is clicked. No leaves the source unsaved, so the
            // next rows load it unchanged.
            const auto answered = answerNextModal<QMessageBox>([&shown](QMessageBox *box) {
                shown = shownText(box->text(), box->textFormat());
                box->button(QMessageBox::No)->click();
            });
            window.slotCloseEditTab(window.currentTabWidget()->currentIndex());
            return {*answered ? shown : QStringLiteral("(no question)"),
                    QStringLiteral("File %1 has been modified. Save before closing?").arg(fileName)};
        }
        case FileProperties: {
            QMetaObject::invokeMethod(&window, "slotShowFileProperties");
            auto *properties = window.findChild<FilePropertiesDialog *>();
            const QLabel *name = properties ? properties->findChild<QLabel *>(QStringLiteral("name")) : nullptr;
            // Texts in parentheses such as this one match no expected name, so a missing place
            // fails the comparison and says what was missing.
            return {name ? shownText(name) : QStringLiteral("(no properties)"), fileName};
        }
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useIsolatedHome(m_home);
        m_source = write(m_home.filePath(markupName() + QStringLiteral(".orv")), "Print 1\r\n");
        QVERIFY(!m_source.isEmpty());
    }

    void namesReadAsWritten_data()
    {
        QTest::addColumn<Place>("place");
        QTest::newRow("log: debug session start") << DebugSessionStart;
        QTest::newRow("log: stop in a file that cannot be loaded") << StopInMissingFile;
        QTest::newRow("editor tab's tip") << TabTip;
        QTest::newRow("status bar message's tip") << StatusBarTip;
        QTest::newRow("question about unsaved changes") << UnsavedChangesQuestion;
        QTest::newRow("file properties") << FileProperties;
    }
    void namesReadAsWritten()
    {
        QFETCH(Place, place);
        // A new window per row means a new log, so a message found there belongs to this row.
        OrvanIDE window{QString()};
        window.resize(1200, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.loadFile(m_source, 0));
        const auto [shown, written] = shownAndWritten(place, window);
        QCOMPARE(shown, written);
        // Checked for every row, also those that read another place, because the log may name the
        // file too.
        QVERIFY2(restyledTexts(window).isEmpty(), qPrintable(restyledTexts(window).join(QLatin1Char('|'))));
    }
};

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestOrvanIDEOutsideTexts)
#include "tst_orvanideoutsidetexts.moc"
