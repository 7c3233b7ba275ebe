#pragma once

#include <QString>

struct ControlState;
class DockViews;
class OrvanIDE;
namespace Ui {
class OrvanIDE;
}

// Where the program stopped, shown in the editor, and the evaluation that a known position
// allows: the editors' and the window's evaluation actions and the views that read the module.
class InstructionPointer
{
public:
    InstructionPointer(OrvanIDE &window, Ui::OrvanIDE &ui, ControlState &control, DockViews &docks);

    // The file is opened when no editor holds it; the line counts from 0.
    void show(const QString &file, int line);
    void clear();
    void setEvaluationAvailable(bool available);

private:
    OrvanIDE &m_window;
    Ui::OrvanIDE &m_ui;
    ControlState &m_control;
    DockViews &m_docks;
};
