#include "app/theme/Theme.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/editing/EditorViews.h"

#include <QGridLayout>
#include <QSplitter>
#include <QTabBar>
#include <QtTest>

// The two editor views on their own: which editor is current, and the one announcement of a
// change of it that the status bar and the other followers rely on.
class TestEditorViews : public QObject
{
    Q_OBJECT
private:
    struct Views
    {
        QWidget window;
        EditorTabWidget *first;
        std::unique_ptr<EditorViews> views;
        QList<OrvanEditor *> announced;

        Views()
        {
            auto *central = new QWidget(&window);
            auto *layout = new QGridLayout(&window);
            layout->addWidget(central);
            first = new EditorTabWidget(central);
            (new QGridLayout(central))->addWidget(first);
            views = std::make_unique<EditorViews>(first, &window);
            QObject::connect(views.get(), &EditorViews::signalCurrentEditorChanged,
                             [this](OrvanEditor *editor) { announced << editor; });
        }

        OrvanEditor *add(const QString &name)
        {
            auto *page = new QWidget;
            auto *layout = new QGridLayout(page);
            const int index = views->addPage(page, name, name);
            auto *editor = new OrvanEditor(page, QFont(), false, true, Theme::defaultSyntaxStyles(0),
                                           Theme::wordMarkerColorName(0), false, false);
            editor->setFileName(name);
            layout->addWidget(editor);
            views->currentTabWidget()->setCurrentIndex(index);
            return editor;
        }
    };

private slots:
    void theSecondViewTakesTheSplitterPlaceBesideTheFirst()
    {
        Views v;
        QCOMPARE(v.views->splitter()->count(), 2);
        QCOMPARE(v.views->splitter()->widget(0), v.first);
        QCOMPARE(v.views->splitter()->widget(1), v.views->secondView());
        QVERIFY(v.views->secondView()->isHidden());
    }

    void changesOfTheCurrentEditorAreAnnounced()
    {
        Views v;
        OrvanEditor *a = v.add(QStringLiteral("/a.orv"));
        OrvanEditor *b = v.add(QStringLiteral("/b.orv"));
        OrvanEditor *c = v.add(QStringLiteral("/c.orv"));
        QCOMPARE(v.views->currentEditor(), c);
        QVERIFY(v.announced.isEmpty());

        // Moving a tab to the second view makes it the current editor there.
        v.views->moveTab(v.first, v.first->indexOf(b->parentWidget()), v.views->secondView(), -1);
        QCOMPARE(v.views->currentTabWidget(), v.views->secondView());
        QCOMPARE(v.announced, QList<OrvanEditor *>{b});

        // Focus in the first view switches back to its current editor; focus in the same view
        // again changes nothing.
        v.announced.clear();
        QVERIFY(v.views->setActiveViewFromWidget(a));
        QCOMPARE(v.views->currentEditor(), c);
        QCOMPARE(v.announced, QList<OrvanEditor *>{c});
        QVERIFY(v.views->setActiveViewFromWidget(c->parentWidget()));
        QCOMPARE(v.announced.size(), 1);
        QVERIFY(!v.views->setActiveViewFromWidget(&v.window));
        QCOMPARE(v.announced.size(), 1);

        // A click on a tab announces that tab's editor, before the tab becomes the current one.
        v.views->slotTabBarClicked(v.views->secondView()->tabBar(), 0);
        QCOMPARE(v.views->currentTabWidget(), v.views->secondView());
        QCOMPARE(v.announced.last(), b);

        // Closing the last tab of the second view hides it and makes the first view active again.
        v.views->removeTabAt(0);
        QVERIFY(v.views->secondView()->isHidden());
        QCOMPARE(v.views->currentTabWidget(), v.first);
        QCOMPARE(v.views->currentEditor(), c);
        QCOMPARE(v.announced.last(), c);

        // Closing a tab announces the editor that is current next; closing the last one
        // announces that there is none.
        v.views->removeTabAt(v.first->currentIndex());
        QCOMPARE(v.announced.last(), a);
        v.views->removeTabAt(0);
        QCOMPARE(v.announced.last(), static_cast<OrvanEditor *>(nullptr));
    }

    // A search hit or a navigator entry brings a file to the front: in the other view its tab is
    // often that view's current one already, so no tab change tells the followers.
    void bringingAFileOfTheOtherViewToTheFrontAnnouncesIt()
    {
        Views v;
        OrvanEditor *a = v.add(QStringLiteral("/a.orv"));
        OrvanEditor *b = v.add(QStringLiteral("/b.inc"));
        v.views->moveTab(v.first, v.first->indexOf(b->parentWidget()), v.views->secondView(), -1);
        QVERIFY(v.views->setActiveViewFromWidget(a));
        QCOMPARE(v.announced.last(), a);

        v.announced.clear();
        QCOMPARE(v.views->activateEditorOfFile(QStringLiteral("/b.inc"), 0), b);
        QCOMPARE(v.views->currentEditor(), b);
        QCOMPARE(v.announced, QList<OrvanEditor *>{b});
        // In its own view nothing more is announced.
        QCOMPARE(v.views->activateEditorOfFile(QStringLiteral("/b.inc"), 0), b);
        QCOMPARE(v.announced.size(), 1);

        QVERIFY(v.views->activateFileTab(QStringLiteral("/a.orv")));
        QCOMPARE(v.views->currentEditor(), a);
        QCOMPARE(v.announced.last(), a);
    }

    // The close button empties the first view while the second one keeps its editors: the
    // window goes on with those, its actions and status fields too.
    void closingTheFirstViewsLastTabLeavesTheSecondViewsEditorCurrent()
    {
        Views v;
        OrvanEditor *a = v.add(QStringLiteral("/a.orv"));
        OrvanEditor *b = v.add(QStringLiteral("/b.inc"));
        v.views->moveTab(v.first, v.first->indexOf(b->parentWidget()), v.views->secondView(), -1);
        QVERIFY(v.views->setActiveViewFromWidget(a));
        v.views->removeTabAt(v.first->indexOf(a->parentWidget()));
        QCOMPARE(v.views->currentTabWidget(), v.views->secondView());
        QCOMPARE(v.views->currentEditor(), b);
        QCOMPARE(v.announced.last(), b);
        // With no tab left anywhere the first view is the active one again.
        v.views->removeTabAt(0);
        QCOMPARE(v.views->currentTabWidget(), v.first);
        QCOMPARE(v.announced.last(), static_cast<OrvanEditor *>(nullptr));
    }
};

QTEST_MAIN(TestEditorViews)
#include "tst_editorviews.moc"
