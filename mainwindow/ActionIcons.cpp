/*
 * Gives the form's actions their theme icons in up to two steps. set() serves the main tool bar at
 * once and puts watches on the menus and the debug tool bar; the first of them to show sets the
 * remaining icons and removes the watches. From then on m_allShown makes set() renew all icons. If
 * the debug tool bar is due to show from the start, set() does everything in one step.
 */
#include "mainwindow/ActionIcons.h"

#include "app/theme/Theme.h"
#include "ui_OrvanIDE.h"

#include <QMainWindow>
#include <QMenu>

namespace {

// Pointers to members, because the table belongs to no particular form; setIcons() applies them to
// its own. Each name must match an image in both icons/16x16 and icons/24x24.
const std::pair<QAction * Ui_OrvanIDE::*, const char *> icons[] = {
    {&Ui_OrvanIDE::actionNew_file, "newFile"},
    {&Ui_OrvanIDE::actionOpen_file, "openFile"},
    {&Ui_OrvanIDE::actionSave_file, "save"},
    {&Ui_OrvanIDE::actionSave_as, "saveAs"},
    {&Ui_OrvanIDE::actionSave_all, "saveAll"},
    {&Ui_OrvanIDE::actionClose_file, "closeFile"},
    {&Ui_OrvanIDE::actionClose_all, "closeAll"},
    {&Ui_OrvanIDE::actionPrint, "print"},
    {&Ui_OrvanIDE::actionQuit, "exit"},
    {&Ui_OrvanIDE::actionUndo, "undo"},
    {&Ui_OrvanIDE::actionRedo, "redo"},
    {&Ui_OrvanIDE::actionCut, "cut"},
    {&Ui_OrvanIDE::actionCopy, "copy"},
    {&Ui_OrvanIDE::actionPaste, "paste"},
    {&Ui_OrvanIDE::actionDelete, "delete"},
    {&Ui_OrvanIDE::actionFind, "find"},
    {&Ui_OrvanIDE::actionReplace, "replace"},
    {&Ui_OrvanIDE::actionInfoDebug_view, "infoView"},
    {&Ui_OrvanIDE::actionCompile_view, "compileLog"},
    {&Ui_OrvanIDE::actionProject_view, "projectView"},
    {&Ui_OrvanIDE::actionCode_Navigator, "codenavigator"},
    {&Ui_OrvanIDE::actionQuick_watch_view, "quickWatch"},
    {&Ui_OrvanIDE::actionWatch_view, "watch"},
    {&Ui_OrvanIDE::actionBreakpoints_view, "breakpointView"},
    {&Ui_OrvanIDE::actionFlashMemory_view, "evaluateFlash"},
    {&Ui_OrvanIDE::actionEvaluateString_view, "evaluateString"},
    {&Ui_OrvanIDE::actionSearch_results_view, "searchResultsView"},
    {&Ui_OrvanIDE::actionFlashSectors_view, "flashSectorsView"},
    {&Ui_OrvanIDE::actionStart_debug_session, "startDebugSession"},
    {&Ui_OrvanIDE::actionAttach_to_running_system, "attachToRunningSystem"},
    {&Ui_OrvanIDE::actionStop_debug_session, "stopDebugSession"},
    {&Ui_OrvanIDE::actionRun, "run"},
    {&Ui_OrvanIDE::actionRun_to_cursor, "runToCursor"},
    {&Ui_OrvanIDE::actionStep_in_task, "stepInTask"},
    {&Ui_OrvanIDE::actionStep_over, "stepOver"},
    {&Ui_OrvanIDE::actionStep, "stepEverywhere"},
    {&Ui_OrvanIDE::actionPause, "pause"},
    {&Ui_OrvanIDE::actionReset, "reset"},
    {&Ui_OrvanIDE::actionRestart, "restart"},
    {&Ui_OrvanIDE::actionToggle_breakpoint, "toggleBreakpoint"},
    {&Ui_OrvanIDE::actionDelete_all_breakpoints, "deleteAllBreakpoints"},
    {&Ui_OrvanIDE::actionEnable_all_breakpoints, "enableAllBreakpoints"},
    {&Ui_OrvanIDE::actionDisable_all_breakpoints, "disableAllBreakpoints"},
    {&Ui_OrvanIDE::actionOrvan_status, "orvanStatus"},
    {&Ui_OrvanIDE::actionDownload_OVU, "downloadOvu"},
    {&Ui_OrvanIDE::actionAbort_download, "abortDownload"},
    {&Ui_OrvanIDE::actionErase_flash, "eraseFlash"},
    {&Ui_OrvanIDE::actionCompile, "compile"},
    {&Ui_OrvanIDE::actionCompile_without_module, "compileWithoutModule"},
    {&Ui_OrvanIDE::actionAbort_compile, "abortCompile"},
    {&Ui_OrvanIDE::actionConnect, "connect"},
    {&Ui_OrvanIDE::actionOptions, "options"},
    {&Ui_OrvanIDE::actionORVAN_IDE, "about"},
};

} // namespace

ActionIcons::ActionIcons(QMainWindow &window, Ui::OrvanIDE &ui)
    : m_window(window)
    , m_ui(ui)
{
}

// The connections have the window as their context, but their slots capture this object. Left in
// place, they would call into a destroyed object when a menu opens later.
ActionIcons::~ActionIcons()
{
    for (const QMetaObject::Connection &watch : m_watches)
        QObject::disconnect(watch);
}

void ActionIcons::set()
{
    // isVisibleTo() tells whether the tool bar would show together with the window, so it gives
    // the answer before the window itself is shown.
    if (!m_allShown && m_ui.debugToolBar->isVisibleTo(&m_window))
        m_allShown = true;
    setIcons(m_allShown ? Which::All : Which::OnMainToolBar);
    // set() may run again before a menu has opened; the watches are then still in place and must
    // not be doubled.
    if (!m_allShown && m_watches.empty())
        watchForFirstShow();
}

void ActionIcons::setIcons(Which which)
{
    const QList<QAction *> onMainToolBar = m_ui.mainToolBar->actions();
    for (const auto &[member, name] : icons) {
        QAction *action = m_ui.*member;
        // Skips what the other pass handles. For an action on the main tool bar the test is true
        // != false under Others, so it is left out, and true != true under OnMainToolBar, so it
        // gets its icon.
        if (which != Which::All && onMainToolBar.contains(action) != (which == Which::OnMainToolBar))
            continue;
        // Each size is read when first shown: the main tool bar shows the 24-pixel images, the
        // 16-pixel ones only menus.
        action->setIcon(Theme::icon(QStringLiteral(":icons/16x16/%1.png").arg(QLatin1String(name)),
                                    QStringLiteral(":icons/24x24/%1.png").arg(QLatin1String(name))));
    }
}

// A menu lays out its entries, icons included, right after it announces that it is about to
// show; the tool bar receives its show event before it is painted.
void ActionIcons::watchForFirstShow()
{
    // Submenus are found too, but a menu made after this call gets no watch.
    for (QMenu *menu : m_window.findChildren<QMenu *>())
        m_watches.push_back(QObject::connect(menu, &QMenu::aboutToShow, &m_window, [this] { setAllOnFirstShow(); }));
    m_watches.push_back(QObject::connect(m_ui.debugToolBar, &QToolBar::visibilityChanged, &m_window,
                                         [this](bool visible) {
                                             if (visible)
                                                 setAllOnFirstShow();
                                         }));
}

void ActionIcons::setAllOnFirstShow()
{
    // One show is enough for all: without this, each further menu would set the same icons again.
    for (const QMetaObject::Connection &watch : m_watches)
        QObject::disconnect(watch);
    m_watches.clear();
    m_allShown = true;
    setIcons(Which::Others);
}
