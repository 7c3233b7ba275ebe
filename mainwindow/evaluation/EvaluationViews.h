#pragma once

#include "mainwindow/evaluation/EvaluationRequests.h"

#include <QList>
#include <QObject>
#include <QPair>

class DockViews;
class QAction;
class EvaluationLink;
class OrvanEditor;
class StatusIndicators;
struct ControlState;
namespace Ui {
class OrvanIDE;
}

// What the window shows of the evaluation requests: the actions, views and progress bar held
// while a string or flash read runs, the flash bytes in the memory view, and the expression the
// user points at in the editor.
class EvaluationViews : public QObject
{
    Q_OBJECT
public:
    EvaluationViews(Ui::OrvanIDE &ui, DockViews &docks, StatusIndicators &status, ControlState &control,
                    EvaluationLink &link);

    // The selected text, else the word at the cursor; a null string without an editor, and with
    // the warning logged when there is nothing at the cursor.
    QString expressionAtCursor(OrvanEditor *editor);

signals:
    void signalLogInfo(const QString &message, bool raise, int type);
    // The editors' evaluation actions: false while a string or flash read holds the window.
    void signalAllowEvaluateExpression(bool active);

public slots:
    void slotLockStarted(EvaluationRequests::Lock lock);
    void slotLockEnded();
    void slotProgress(int percent);
    void slotProgressFormat(const QString &format);
    void slotFlashData(quint32 offset, const QByteArray &data);

private:
    QList<QAction *> heldActions(bool flash) const;

    Ui::OrvanIDE &m_ui;
    DockViews &m_docks;
    StatusIndicators &m_status;
    ControlState &m_control;
    EvaluationLink &m_link;
    // The actions a read holds, with whether they were enabled when it began.
    QList<QPair<QAction *, bool>> m_held;
};
