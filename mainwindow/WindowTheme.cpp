#include "mainwindow/WindowTheme.h"

#include "app/AppConstants.h"
#include "app/settings/IdeSettings.h"
#include "app/theme/Theme.h"
#include "editor/EditorTabBar.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/DockViews.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/StatusIndicators.h"
#include "mainwindow/editing/EditorSetup.h"
#include "mainwindow/editing/EditorViews.h"
#include "ui_OrvanIDE.h"

#include <QToolButton>

WindowTheme::WindowTheme(OrvanIDE &window, Ui::OrvanIDE &ui, const IdeSettings &settings,
                         const EditorSetup &editorSetup, EditorViews &views, StatusIndicators &status, DockViews &docks)
    : m_window(window)
    , m_ui(ui)
    , m_settings(settings)
    , m_editorSetup(editorSetup)
    , m_views(views)
    , m_status(status)
    , m_docks(docks)
{
}

void WindowTheme::setActionIcons(Ui::OrvanIDE &ui)
{
    const std::pair<QAction *, const char *> icons[] = {
        {ui.actionNew_file, "newFile"},
        {ui.actionOpen_file, "openFile"},
        {ui.actionSave_file, "save"},
        {ui.actionSave_as, "saveAs"},
        {ui.actionSave_all, "saveAll"},
        {ui.actionClose_file, "closeFile"},
        {ui.actionClose_all, "closeAll"},
        {ui.actionPrint, "print"},
        {ui.actionQuit, "exit"},
        {ui.actionUndo, "undo"},
        {ui.actionRedo, "redo"},
        {ui.actionCut, "cut"},
        {ui.actionCopy, "copy"},
        {ui.actionPaste, "paste"},
        {ui.actionDelete, "delete"},
        {ui.actionFind, "find"},
        {ui.actionReplace, "replace"},
        {ui.actionInfoDebug_view, "infoView"},
        {ui.actionCompile_view, "compileLog"},
        {ui.actionProject_view, "projectView"},
        {ui.actionCode_Navigator, "codenavigator"},
        {ui.actionQuick_watch_view, "quickWatch"},
        {ui.actionWatch_view, "watch"},
        {ui.actionBreakpoints_view, "breakpointView"},
        {ui.actionFlashMemory_view, "evaluateFlash"},
        {ui.actionEvaluateString_view, "evaluateString"},
        {ui.actionSearch_results_view, "searchResultsView"},
        {ui.actionFlashSectors_view, "flashSectorsView"},
        {ui.actionStart_debug_session, "startDebugSession"},
        {ui.actionAttach_to_running_system, "attachToRunningSystem"},
        {ui.actionStop_debug_session, "stopDebugSession"},
        {ui.actionRun, "run"},
        {ui.actionRun_to_cursor, "runToCursor"},
        {ui.actionStep_in_task, "stepInTask"},
        {ui.actionStep_over, "stepOver"},
        {ui.actionStep, "stepEverywhere"},
        {ui.actionPause, "pause"},
        {ui.actionReset, "reset"},
        {ui.actionRestart, "restart"},
        {ui.actionToggle_breakpoint, "toggleBreakpoint"},
        {ui.actionDelete_all_breakpoints, "deleteAllBreakpoints"},
        {ui.actionEnable_all_breakpoints, "enableAllBreakpoints"},
        {ui.actionDisable_all_breakpoints, "disableAllBreakpoints"},
        {ui.actionOrvan_status, "orvanStatus"},
        {ui.actionDownload_OVU, "downloadOvu"},
        {ui.actionAbort_download, "abortDownload"},
        {ui.actionErase_flash, "eraseFlash"},
        {ui.actionCompile, "compile"},
        {ui.actionCompile_without_module, "compileWithoutModule"},
        {ui.actionAbort_compile, "abortCompile"},
        {ui.actionConnect, "connect"},
        {ui.actionOptions, "options"},
        {ui.actionORVAN_IDE, "about"},
    };
    for (const auto &[action, name] : icons) {
        QIcon icon;
        icon.addPixmap(Theme::loadPixmap(QStringLiteral(":icons/16x16/%1.png").arg(QLatin1String(name))), QIcon::Normal,
                       QIcon::Off);
        icon.addPixmap(Theme::loadPixmap(QStringLiteral(":icons/24x24/%1.png").arg(QLatin1String(name))), QIcon::Normal,
                       QIcon::Off);
        action->setIcon(icon);
    }
}

void WindowTheme::applyTheme()
{
    const int themeId = Theme::themeFromName(m_settings.theme);
    Theme::setTheme(themeId);
    Theme::setFollowSystem(m_settings.theme.compare(AppConstants::themeNameSystem, Qt::CaseInsensitive) == 0);
    Theme::applyTitleBar(&m_window);

    m_editorSetup.applyTheme(m_views.allEditors());
    if (OrvanEditor *editor = m_views.currentEditor())
        editor->restyle();
    refreshThemedWidgets();
}

void WindowTheme::refreshThemedWidgets()
{
    setActionIcons(m_ui);
    m_status.setStatusIcon();

    QPalette buttons;
    buttons.setBrush(QPalette::All, QPalette::Button, Theme::windowColor());
    buttons.setBrush(QPalette::All, QPalette::Window, Theme::windowColor());
    buttons.setBrush(QPalette::All, QPalette::ButtonText, Theme::textColor());
    for (EditorTabWidget *view : m_views.editorTabWidgets()) {
        for (QToolButton *button : view->editorTabBar()->findChildren<QToolButton *>())
            button->setPalette(buttons);
    }

    m_docks.applyStyle();
}
