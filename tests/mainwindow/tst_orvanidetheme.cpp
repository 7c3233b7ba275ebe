/*
 * Runs a real window on an X server, switches its appearance while it is open, and checks both the
 * values the widgets report and the pixels on the screen. The first test writes a settings file,
 * opens a text file and a source file, then goes from light to dark and back. The second replaces
 * the probe for the system preference and emits the change signal by hand. Both work on the
 * process-wide state of Theme, so the probe set in initTestCase must be in place before a window
 * is built. The helpers at the top measure pictures, count icons and count log lines.
 */
#include "IsolatedHome.h"
#include "app/SettingsStore.h"
#include "app/theme/Theme.h"
#include "editor/EditorTabBar.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "editor/OrvanLexer.h"
#include "mainwindow/OrvanIDE.h"
#include "views/OrvanViewTextEdit.h"

#include <QAction>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// Reads what the screen shows and does not ask the widget to paint itself, so a part that has its
// new palette but is not repainted yet still gives its old colours. That is why the callers poll
// the result.
QImage grab(QWidget &window, QWidget &part)
{
    const QImage whole = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    // The position is relative to the window, because the picture starts at the window's own
    // corner. Widget units are used as pixels, which fits a device pixel ratio of 1.
    return whole.copy(QRect(part.mapTo(&window, QPoint(0, 0)), part.size()));
}

// The mean lightness of a picture, 0 black to 255 white.
int lightness(const QImage &image)
{
    qint64 sum = 0;
    qint64 count = 0;
    // Looks at one pixel of four, every second one in both directions, which is enough for a mean.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2, ++count)
            sum += QColor(image.pixel(x, y)).lightness();
    }
    // An empty picture gives -1, a value outside the range of a real mean, instead of a division
    // by zero.
    return count ? int(sum / count) : -1;
}

// A QVERIFY2 that fails in here marks the test as failed but returns from this helper only, so the
// caller runs on.
void keep(const QImage &image, const QString &name)
{
    QDir().mkpath(QStringLiteral(ORVAN_ARTIFACT_DIR));
    QVERIFY2(image.save(QStringLiteral(ORVAN_ARTIFACT_DIR "/") + name), qPrintable(name));
}

// The editor's context-menu actions that show an icon of the current theme.
int iconCount(OrvanEditor *editor)
{
    int count = 0;
    for (QAction *action : editor->findChildren<QAction *>())
        count += action->icon().isNull() ? 0 : 1;
    return count;
}

// Counts occurrences in the whole text of the log, which keeps growing, so expected numbers add up
// over a test. A window without a log counts as 0.
int logCount(OrvanIDE &window, const QString &line)
{
    auto *log = window.findChild<OrvanViewTextEdit *>();
    return log ? log->toPlainText().count(line) : 0;
}

// The first syntax style whose text colour differs between the two themes.
SyntaxStyleEntry differingStyle(const IdeSettings &settings, bool dark)
{
    // The two lists are paired by index and the shorter one ends the search. Comparing as QColor
    // treats two spellings of the same colour as equal.
    for (int i = 0; i < settings.syntaxStyles.size() && i < settings.syntaxStylesDark.size(); ++i) {
        if (QColor(settings.syntaxStyles.at(i).foreground) != QColor(settings.syntaxStylesDark.at(i).foreground))
            return dark ? settings.syntaxStylesDark.at(i) : settings.syntaxStyles.at(i);
    }
    // With no difference the entry is empty; the test checks the foreground for that before it
    // relies on the style.
    return {};
}

const QString appearanceChanged = QStringLiteral(
    "The appearance was changed. Windows which are open at the moment keep their colours until they are opened again.");

} // namespace

// Switching the appearance of a running window on a real X server: editors, syntax colours,
// word marker, tab-bar buttons and tool bar follow at once; the pictures are kept.
class TestOrvanIDETheme : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        QVERIFY(m_home.isValid());
        useIsolatedHome(m_home);
        // Fixes the answer to light, so that the preference of the machine running the test has no
        // influence.
        Theme::setSystemPreferenceProbe([] { return false; });
    }

    void darkAndBackWithoutRestart()
    {
        // The theme has to be on disk before the window is constructed, since its settings are
        // compared right after that.
        QDomDocument settings = SettingsStore::newDocument();
        QDomElement appearance = settings.createElement(QStringLiteral("Appearance"));
        appearance.setAttribute(QStringLiteral("THEME"), QStringLiteral("Light"));
        settings.documentElement().appendChild(appearance);
        QVERIFY(SettingsStore::saveDocument(SettingsStore::xmlFilePath(), settings));
        const QString source = m_home.filePath(QStringLiteral("main.orv"));
        const QString notes = m_home.filePath(QStringLiteral("notes.txt"));
        for (const QString &path : {notes, source}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (int i = 0; i < 30; ++i)
                file.write("Dim counter As Long  ' count " + QByteArray::number(i) + "\r\nPrint \"text\", counter\r\n");
        }

        // The braces matter: with round brackets this line would declare a function and not a
        // window.
        OrvanIDE window{QString()};
        QCOMPARE(window.settings().theme, QStringLiteral("Light"));
        window.resize(1100, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The notes are loaded first so that the source file ends up as the current editor below.
        QVERIFY(window.loadFile(notes, 0));
        QVERIFY(window.loadFile(source, 0));
        auto *tabs = window.findChild<EditorTabWidget *>(QStringLiteral("editorsTabWidget"));
        QVERIFY(tabs);
        const QList<OrvanEditor *> editors = window.findChildren<OrvanEditor *>();
        QCOMPARE(editors.size(), 2);
        OrvanEditor *sourceEditor = window.currentEditor();
        // The order in which findChildren returns the editors is not relied on; the notes are
        // whichever one is not current.
        OrvanEditor *notesEditor = editors.at(0) == sourceEditor ? editors.at(1) : editors.at(0);
        const QList<QToolButton *> tabButtons = tabs->editorTabBar()->findChildren<QToolButton *>();
        QVERIFY(!tabButtons.isEmpty());
        auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
        QVERIFY(toolBar);
        // Both calls stop at the same index, so the two entries describe one style in its light
        // and its dark colour.
        const SyntaxStyleEntry lightStyle = differingStyle(window.settings(), false);
        const SyntaxStyleEntry darkStyle = differingStyle(window.settings(), true);
        QVERIFY(!lightStyle.foreground.isEmpty());
        QCOMPARE(iconCount(sourceEditor), 4);

        // Painting happens some time after show(), so the picture is taken again until it is light
        // or 30 seconds are over.
        QTRY_VERIFY_WITH_TIMEOUT(lightness(grab(window, *sourceEditor)) > 128, 30000);
        const QImage toolBarLight = grab(window, *toolBar);
        keep(grab(window, window), QStringLiteral("orvanide-theme-light.png"));

        // Dark comes first because the window starts light; the second pass proves that the way
        // back restores everything.
        for (const bool dark : {true, false}) {
            window.setThemeName(dark ? QStringLiteral("Dark") : QStringLiteral("Light"));
            QCOMPARE(Theme::isDark(), dark);
            const EditorColors colors = Theme::editorColors();
            for (OrvanEditor *editor : editors) {
                QCOMPARE(iconCount(editor), 4);
                QCOMPARE(editor->colors().paper, colors.paper);
                QCOMPARE(editor->colors().marginsBackground, colors.marginsBackground);
                // Asks Scintilla for the colour of indicator 0, so the value in use is checked and
                // not just the stored setting.
                QCOMPARE(int(editor->SendScintilla(QsciScintillaBase::SCI_INDICGETFORE, 0UL)),
                         parseHtmlColor(dark ? window.settings().wordMarkerColorDark : window.settings().wordMarkerColor));
            }
            // Only the source file is highlighted, with the syntax colours of the new theme.
            QVERIFY(sourceEditor->lexerHighlighting());
            QVERIFY(!notesEditor->lexerHighlighting());
            const SyntaxStyleEntry &expected = dark ? darkStyle : lightStyle;
            QCOMPARE(sourceEditor->orvanLexer()->color(expected.styleId), QColor(expected.foreground));
            for (QToolButton *button : tabButtons) {
                QCOMPARE(button->palette().color(QPalette::Button), Theme::windowColor());
                QCOMPARE(button->palette().color(QPalette::ButtonText), Theme::textColor());
            }
            // One line per switch: 1 after going dark, 2 after returning to light.
            QCOMPARE(logCount(window, appearanceChanged), dark ? 1 : 2);

            // What a person sees: the editor and the tool bar with its icons change colour.
            QTRY_VERIFY_WITH_TIMEOUT(dark == (lightness(grab(window, *sourceEditor)) < 128), 30000);
            // The tool bar is measured against its own light picture. If that had a mean of 230,
            // dark must fall below 190, and the return must land between 226 and 234.
            if (dark) {
                QTRY_VERIFY_WITH_TIMEOUT(lightness(grab(window, *toolBar)) < lightness(toolBarLight) - 40, 30000);
                keep(grab(window, window), QStringLiteral("orvanide-theme-dark.png"));
            } else {
                QTRY_VERIFY_WITH_TIMEOUT(qAbs(lightness(grab(window, *toolBar)) - lightness(toolBarLight)) < 5, 30000);
            }
        }

        // The same name again changes nothing and says nothing.
        window.setThemeName(QStringLiteral("Light"));
        QCOMPARE(logCount(window, appearanceChanged), 2);
    }

    void followsTheSystemAppearance()
    {
        OrvanIDE window{QString()};
        window.setThemeName(QStringLiteral("System"));
        QVERIFY(Theme::followsSystem());
        QVERIFY(!Theme::isDark());
        const QString toDark = QStringLiteral("Windows switched to the dark appearance.");
        const QString toLight = QStringLiteral("Windows switched to the light appearance.");

        // The new answer must be in place before the signal, because the appearance is read again
        // in response to it. The counts afterwards show that one signal logs one line, for the
        // direction taken.
        Theme::setSystemPreferenceProbe([] { return true; });
        emit Theme::notifier()->signalSystemAppearanceChanged();
        QVERIFY(Theme::isDark());
        QCOMPARE(logCount(window, toDark), 1);
        QCOMPARE(logCount(window, toLight), 0);

        Theme::setSystemPreferenceProbe([] { return false; });
        emit Theme::notifier()->signalSystemAppearanceChanged();
        QVERIFY(!Theme::isDark());
        QCOMPARE(logCount(window, toDark), 1);
        QCOMPARE(logCount(window, toLight), 1);
    }
};

QTEST_MAIN(TestOrvanIDETheme)
#include "tst_orvanidetheme.moc"
