/*
 * Walks a table that pairs pointers to the form's QAction members with pointers to the window's
 * handlers, and connects each action's triggered signal to the handler beside it. The pointers
 * name members, not objects, so the actions are read from ui while the loop runs: the form must
 * have been set up before connectActionHandlers() is called. One call per window is enough, since
 * Qt keeps duplicate connections and a second call would run each handler twice per trigger.
 * Handlers such as those for breakpoints then pass the request on to one of the window's helper
 * objects.
 */
#include "mainwindow/OrvanIDE.h"
#include "ui_OrvanIDE.h"

#include <utility>

namespace {

using Handler = void (OrvanIDE::*)();

} // namespace

// The form's actions reach their handlers through connections made here rather than by Qt
// matching every slot's name against every object of the form, which took a noticeable part
// of the start.
void OrvanIDE::connectActionHandlers()
{
    // A new action needs a row here as well as its handler, or triggering it does nothing through
    // this route. Both halves of a row are checked by the compiler, so a renamed action or handler
    // breaks the build instead of leaving a dead menu entry. The handlers keep the kind of name
    // that QMetaObject::connectSlotsByName() looks for; a slot which that call also connected
    // would run twice per trigger. Handler takes no arguments, so a slot such as
    // slotActionWatchViewToggled(bool) does not fit the table. Each action stands in one row, and
    // the order of the rows has no effect.
    const std::pair<QAction * Ui::OrvanIDE::*, Handler> handlers[] = {
        {&Ui::OrvanIDE::actionOptions, &OrvanIDE::on_actionOptions_triggered},
        {&Ui::OrvanIDE::actionUpdate_orv_file_in_project_view, &OrvanIDE::on_actionUpdate_orv_file_in_project_view_triggered},
        {&Ui::OrvanIDE::actionAdd_file, &OrvanIDE::on_actionAdd_file_triggered},
        {&Ui::OrvanIDE::actionAdd_currently_used_file, &OrvanIDE::on_actionAdd_currently_used_file_triggered},
        {&Ui::OrvanIDE::actionAdd_all_opened_files, &OrvanIDE::on_actionAdd_all_opened_files_triggered},
        {&Ui::OrvanIDE::actionCompile_Message, &OrvanIDE::on_actionCompile_Message_triggered},
        {&Ui::OrvanIDE::actionFind, &OrvanIDE::on_actionFind_triggered},
        {&Ui::OrvanIDE::actionReplace, &OrvanIDE::on_actionReplace_triggered},
        {&Ui::OrvanIDE::actionFind_Next, &OrvanIDE::on_actionFind_Next_triggered},
        {&Ui::OrvanIDE::actionFind_Previous, &OrvanIDE::on_actionFind_Previous_triggered},
        {&Ui::OrvanIDE::actionConnect, &OrvanIDE::on_actionConnect_triggered},
        {&Ui::OrvanIDE::actionOrvan_status, &OrvanIDE::on_actionOrvan_status_triggered},
        {&Ui::OrvanIDE::actionDownload_program, &OrvanIDE::on_actionDownload_program_triggered},
        {&Ui::OrvanIDE::actionDownload_OVU, &OrvanIDE::on_actionDownload_OVU_triggered},
        {&Ui::OrvanIDE::actionErase_flash, &OrvanIDE::on_actionErase_flash_triggered},
        {&Ui::OrvanIDE::actionAbort_download, &OrvanIDE::on_actionAbort_download_triggered},
        {&Ui::OrvanIDE::actionCompile, &OrvanIDE::on_actionCompile_triggered},
        {&Ui::OrvanIDE::actionCompile_without_module, &OrvanIDE::on_actionCompile_without_module_triggered},
        {&Ui::OrvanIDE::actionAbort_compile, &OrvanIDE::on_actionAbort_compile_triggered},
        {&Ui::OrvanIDE::actionStart_debug_session, &OrvanIDE::on_actionStart_debug_session_triggered},
        {&Ui::OrvanIDE::actionAttach_to_running_system, &OrvanIDE::on_actionAttach_to_running_system_triggered},
        {&Ui::OrvanIDE::actionStop_debug_session, &OrvanIDE::on_actionStop_debug_session_triggered},
        {&Ui::OrvanIDE::actionStep, &OrvanIDE::on_actionStep_triggered},
        {&Ui::OrvanIDE::actionStep_over, &OrvanIDE::on_actionStep_over_triggered},
        {&Ui::OrvanIDE::actionStep_in_task, &OrvanIDE::on_actionStep_in_task_triggered},
        {&Ui::OrvanIDE::actionRun, &OrvanIDE::on_actionRun_triggered},
        {&Ui::OrvanIDE::actionRun_to_cursor, &OrvanIDE::on_actionRun_to_cursor_triggered},
        {&Ui::OrvanIDE::actionPause, &OrvanIDE::on_actionPause_triggered},
        {&Ui::OrvanIDE::actionReset, &OrvanIDE::on_actionReset_triggered},
        {&Ui::OrvanIDE::actionRestart, &OrvanIDE::on_actionRestart_triggered},
        {&Ui::OrvanIDE::actionEvaluate_expression, &OrvanIDE::on_actionEvaluate_expression_triggered},
        {&Ui::OrvanIDE::actionAdd_to_watch, &OrvanIDE::on_actionAdd_to_watch_triggered},
        {&Ui::OrvanIDE::actionEvaluate_string, &OrvanIDE::on_actionEvaluate_string_triggered},
        {&Ui::OrvanIDE::actionToggle_breakpoint, &OrvanIDE::on_actionToggle_breakpoint_triggered},
        {&Ui::OrvanIDE::actionDelete_all_breakpoints, &OrvanIDE::on_actionDelete_all_breakpoints_triggered},
        {&Ui::OrvanIDE::actionEnable_all_breakpoints, &OrvanIDE::on_actionEnable_all_breakpoints_triggered},
        {&Ui::OrvanIDE::actionDisable_all_breakpoints, &OrvanIDE::on_actionDisable_all_breakpoints_triggered},
        {&Ui::OrvanIDE::actionQuit, &OrvanIDE::on_actionQuit_triggered},
        {&Ui::OrvanIDE::actionNew_file, &OrvanIDE::on_actionNew_file_triggered},
        {&Ui::OrvanIDE::actionOpen_file, &OrvanIDE::on_actionOpen_file_triggered},
        {&Ui::OrvanIDE::actionSave_file, &OrvanIDE::on_actionSave_file_triggered},
        {&Ui::OrvanIDE::actionSave_as, &OrvanIDE::on_actionSave_as_triggered},
        {&Ui::OrvanIDE::actionSave_all, &OrvanIDE::on_actionSave_all_triggered},
        {&Ui::OrvanIDE::actionClose_file, &OrvanIDE::on_actionClose_file_triggered},
        {&Ui::OrvanIDE::actionClose_all, &OrvanIDE::on_actionClose_all_triggered},
        {&Ui::OrvanIDE::actionCut, &OrvanIDE::on_actionCut_triggered},
        {&Ui::OrvanIDE::actionCopy, &OrvanIDE::on_actionCopy_triggered},
        {&Ui::OrvanIDE::actionPaste, &OrvanIDE::on_actionPaste_triggered},
        {&Ui::OrvanIDE::actionDelete, &OrvanIDE::on_actionDelete_triggered},
        {&Ui::OrvanIDE::actionSelect_All, &OrvanIDE::on_actionSelect_All_triggered},
        {&Ui::OrvanIDE::actionUndo, &OrvanIDE::on_actionUndo_triggered},
        {&Ui::OrvanIDE::actionRedo, &OrvanIDE::on_actionRedo_triggered},
        {&Ui::OrvanIDE::actionAuto_Indent, &OrvanIDE::on_actionAuto_Indent_triggered},
        {&Ui::OrvanIDE::actionRemove_trailing_spaces, &OrvanIDE::on_actionRemove_trailing_spaces_triggered},
        {&Ui::OrvanIDE::actionContextHelp, &OrvanIDE::on_actionContextHelp_triggered},
        {&Ui::OrvanIDE::actionORVAN_IDE, &OrvanIDE::on_actionORVAN_IDE_triggered},
        {&Ui::OrvanIDE::actionGoTo, &OrvanIDE::on_actionGoTo_triggered},
        {&Ui::OrvanIDE::actionPrint, &OrvanIDE::on_actionPrint_triggered},
        {&Ui::OrvanIDE::actionWindows, &OrvanIDE::on_actionWindows_triggered},
        {&Ui::OrvanIDE::actionLinux, &OrvanIDE::on_actionLinux_triggered},
        {&Ui::OrvanIDE::actionMac, &OrvanIDE::on_actionMac_triggered},
    };
    // For the row of actionToggle_breakpoint, ui->*action yields the QAction held by this window's
    // form, and its signal is connected to on_actionToggle_breakpoint_triggered() on this window.
    // The signal carries a bool, which Qt drops because the handler has no parameter for it.
    // Having this window as the receiver ends the connections when the window is destroyed. The
    // table may go out of scope after the loop, as connect() copies the handler pointer and takes
    // the action itself.
    for (const auto &[action, handler] : handlers)
        connect(ui->*action, &QAction::triggered, this, handler);
}
