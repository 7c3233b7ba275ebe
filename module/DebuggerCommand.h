#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// One step of the debugger's queue: a module command, a routine that expands into commands,
// or a step the debugger carries out itself. The fields are what the state machine receives.
struct DebuggerCommand
{
    QString command;
    QString attribute;
    QVector<quint32> parameter{0};
    QByteArray data;
};
