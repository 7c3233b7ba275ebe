/*
 * Drives the options dialog and judges it by its widgets' geometry and by pixels grabbed from the
 * screen. initTestCase comes first and prepares the process: the working directory, a fixed system
 * preference and the translation. The data-driven test passes each row to shoot(), which sets the
 * theme, builds a new dialog from new settings, looks for cut-off texts and only then keeps a
 * picture. The arrow key test instead holds one dialog open while the current page and the theme
 * change. The theme belongs to the process and not to a dialog, so both paths set it before they
 * build one.
 */
#include "ScreenPictures.h"
#include "ScreenshotLanguage.h"
#include "app/theme/Theme.h"
#include "dialogs/GlobalSettingsDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <functional>

// Every page of the options dialog as a person sees it, on a real X server, in the language
// the test is started with (ORVAN_SCREENSHOT_LANGUAGE=Deutsch for German); the Colors page in
// both appearances. The pictures are kept as artefacts, and no text on a page may be cut off.
class TestGlobalSettingsDialogScreenshot : public QObject
{
    Q_OBJECT
private:
    // Becomes the current directory in initTestCase, so it has to live as long as the test object;
    // its destructor deletes the folder.
    QTemporaryDir m_folder;
    ScreenshotLanguage m_language{"Deutsch", {QStringLiteral("qt_de"), QStringLiteral("de")}};

    // The texts of the page's widgets that are given less room than they need.
    static QStringList clippedTexts(QWidget *page)
    {
        // Each entry gives object name, text, actual and needed size, so a label of 80x17 that
        // needs 95x17 ends in "80x17 < 95x17". An empty list means that nothing is cut off.
        QStringList clipped;
        // Hidden widgets are passed over, since a layout need not have given them a real size. One
        // dimension too small is enough for a report.
        const auto check = [&clipped](QWidget *widget, const QString &text, const QSize &needed) {
            if (widget->isVisible() && (widget->width() < needed.width() || widget->height() < needed.height()))
                clipped << QStringLiteral("%1 \"%2\" %3x%4 < %5x%6")
                               .arg(widget->objectName(), text)
                               .arg(widget->width())
                               .arg(widget->height())
                               .arg(needed.width())
                               .arg(needed.height());
        };
        for (QLabel *label : page->findChildren<QLabel *>()) {
            // A wrapping label takes the width it is given and grows downwards, so only its height
            // can fall short. The needed width of 0 switches the width comparison off.
            const QSize needed = label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->minimumSizeHint();
            check(label, label->text(), needed);
        }
        for (QAbstractButton *button : page->findChildren<QAbstractButton *>())
            check(button, button->text(), button->minimumSizeHint());
        for (QGroupBox *box : page->findChildren<QGroupBox *>())
            check(box, box->title(), box->minimumSizeHint());
        // Combo boxes are held to their preferred size, not to the minimum that suffices for the
        // widgets above.
        for (QComboBox *box : page->findChildren<QComboBox *>()) {
            // A box of the font list is as wide as the layout allows; its names may be long.
            if (box->objectName() != QLatin1String("fontNameComboBox"))
                check(box, box->currentText(), box->sizeHint());
        }
        return clipped;
    }

    // The categories whose names do not fit beside their indentation in the tree.
    static QStringList cutCategories(const QTreeView &tree)
    {
        QStringList cut;
        // A std::function, because the lambda calls itself and a lambda held in an auto variable
        // cannot name itself in its own initializer.
        std::function<void(const QModelIndex &)> visit = [&](const QModelIndex &parent) {
            for (int row = 0; row < tree.model()->rowCount(parent); ++row) {
                const QModelIndex index = tree.model()->index(row, 0, parent);
                const QString text = index.data().toString();
                // visualRect() starts right of the indentation, so deeper levels have less room: a
                // text 130 pixels wide that starts at 40 reaches 170 and is cut in a viewport of
                // 160.
                if (tree.visualRect(index).left() + tree.fontMetrics().horizontalAdvance(text) > tree.viewport()->width())
                    cut << text;
                visit(index);
            }
        };
        // The invalid index stands for the root, so the walk starts at the top-level categories.
        visit(QModelIndex());
        return cut;
    }

    // Takes the category as the tree shows it, already translated. A failed check returns from
    // this function only, which is enough because everyPage() does nothing after the call. The
    // text checks come before the picture, so a page with a cut text leaves none.
    void shoot(const QString &category, const QString &theme, const QString &fileName)
    {
        Theme::setTheme(theme == QLatin1String("Dark") ? 1 : 0);
        Theme::apply();
        IdeSettings settings;
        // The defaults go in first, so that they cannot replace the values set below.
        applyStartDefaults(settings, QString());
        settings.theme = theme;
        settings.optionsPageName = category;
        settings.comPort = QStringLiteral("ttyUSB0");
        settings.includePaths << QStringLiteral("/opt/orvan/Libraries/Display/Includes");
        GlobalSettingsDialog dialog(nullptr, &settings);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect screen = dialog.screen()->availableGeometry();
        QVERIFY2(dialog.width() <= screen.width() && dialog.height() <= screen.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(dialog.width()).arg(dialog.height())));
        // The lookups go by object name: renaming treeView or stackedWidget in the dialog requires
        // the same change here.
        auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        QCOMPARE(cutCategories(*tree), QStringList());
        QWidget *page = dialog.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->currentWidget();
        QCOMPARE(clippedTexts(page), QStringList());
        // An exposed window may not be painted yet, so the screen is grabbed again and again until
        // it shows more than 20 colours, which a blank window would not.
        QTRY_VERIFY_WITH_TIMEOUT(colourCount(grabFromScreen(dialog)) > 20, 30000);
        keepScreenshot(grabFromScreen(dialog), QStringLiteral("options-%1%2.png").arg(fileName, m_language.suffix()));
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase keeps the other tests from running, so a wrong platform is
        // reported once and not for every page.
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run under xvfb-run");
        QVERIFY(m_folder.isValid());
        QVERIFY(QFile::copy(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanTypes.csv"), m_folder.filePath(QStringLiteral("OrvanTypes.csv"))));
        // From here on the relative name OrvanTypes.csv leads to the copy made above.
        QVERIFY(QDir::setCurrent(m_folder.path()));
        // A constant answer keeps the desktop's own light or dark setting out of the pictures.
        Theme::setSystemPreferenceProbe([]() { return false; });
        QVERIFY(m_language.install());
    }

    // The user walks the categories with the arrow keys; each step brings its page along, and a
    // theme applied meanwhile (as Apply does) recolours the open dialog.
    void arrowKeysAndAThemeChange()
    {
        Theme::setTheme(0);
        Theme::apply();
        IdeSettings settings;
        applyStartDefaults(settings, QString());
        settings.optionsPageName = QCoreApplication::translate("GlobalSettingsDialog", "Communication");
        GlobalSettingsDialog dialog(nullptr, &settings);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        auto *pages = dialog.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
        dialog.activateWindow();
        tree->setFocus();
        // Activating a window is a request to the window system and takes effect later, and the
        // tree has focus only once its window is active.
        QTRY_VERIFY_WITH_TIMEOUT(tree->hasFocus(), 30000);
        QWidget *first = pages->currentWidget();
        QImage before;
        // The macro evaluates its expression anew at each attempt, so the assignment inside it
        // leaves the last grab, the one that passed, in the variable.
        QTRY_VERIFY_WITH_TIMEOUT(colourCount(before = grabFromScreen(dialog)) > 20, 30000);
        // Four rows down from Communication must be Editor. The number depends on the rows the
        // tree shows between the two, so a category added there changes it.
        for (int step = 0; step < 4; ++step)
            QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(tree->currentIndex().data().toString(), QCoreApplication::translate("GlobalSettingsDialog", "Editor"));
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("editorPage"));
        QVERIFY(pages->currentWidget() != first);
        // The screen shows the new page once it is painted.
        QImage after;
        // Differing from the earlier picture is not enough, as a half-painted window differs too;
        // the colour count rules out a blank one.
        QTRY_VERIFY_WITH_TIMEOUT((after = grabFromScreen(dialog)) != before && colourCount(after) > 20, 30000);
        keepScreenshot(after, QStringLiteral("options-after-arrow-keys%1.png").arg(m_language.suffix()));

        for (int step = 0; step < 4; ++step)
            QTest::keyClick(tree, Qt::Key_Up);
        // Compares pointers: going back must bring up the very same page widget, not a new one of
        // the same kind.
        QCOMPARE(pages->currentWidget(), first);
        // Only the theme is told of the change; the open dialog has to follow without a call of
        // its own.
        Theme::setTheme(1);
        Theme::apply();
        QImage dark;
        QTRY_VERIFY_WITH_TIMEOUT(hasColourNear(dark = grabFromScreen(dialog), dark.rect(), QColor(0x2b, 0x2b, 0x2b), 2), 30000);
        keepScreenshot(dark, QStringLiteral("options-dark-after-apply%1.png").arg(m_language.suffix()));
        // Puts the process back to the light theme it had at the start of this test.
        Theme::setTheme(0);
        Theme::apply();
    }

    void everyPage_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("fileName");
        // The first text is the source string looked up in the translation, so it must match the
        // dialog's wording exactly. The second is both the row's tag and part of the picture's
        // name, and its number keeps the pictures in this order.
        const char *const pages[][2] = {
            {"Communication", "00-communication"},
            {"Fonts", "01-fonts"},
            {"Import / Export", "02-import-export"},
            {"Appearance", "03-appearance"},
            {"Language", "04-language"},
            {"Editor", "05-editor"},
            {"Colors", "06-colors"},
            {"Auto-Indent", "07-auto-indent"},
            {"Compiler", "08-compiler"},
            {"Max. Errors / Warnings", "09-limits"},
            {"Include & FLASH directories", "10-include-flash"},
            {"Drivers & system directories", "11-drivers-system"},
            {"Debug", "12-debug"},
            {"Print", "13-print"},
        };
        for (const auto &page : pages)
            QTest::newRow(page[1]) << QString::fromLatin1(page[0]) << QStringLiteral("Light") << QString::fromLatin1(page[1]);
        // The one page shown twice, which makes 15 rows from 14 pages. It needs a tag and file
        // name of its own, or it would overwrite the light picture.
        QTest::newRow("06-colors-dark") << QStringLiteral("Colors") << QStringLiteral("Dark")
                                        << QStringLiteral("06-colors-dark");
    }

    void everyPage()
    {
        QFETCH(QString, category);
        QFETCH(QString, theme);
        QFETCH(QString, fileName);
        // The categories are named in the test's language, as the tree names them.
        shoot(QCoreApplication::translate("GlobalSettingsDialog", category.toLatin1().constData()), theme, fileName);
    }
};

// Creates the QApplication that widgets need before it runs the test slots.
QTEST_MAIN(TestGlobalSettingsDialogScreenshot)
#include "tst_globalsettingsdialogscreenshot.moc"
