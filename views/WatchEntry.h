#pragma once

#include "views/EvaluateExpressionInterface.h"

#include <QByteArray>
#include <QString>

// What the watch view knows of one of its top-level rows: the expression and its last result.
struct WatchEntry
{
    QString expression;
    qint32 value = 0;     // kinds Byte to Long
    double realValue = 0; // kind Real
    QByteArray data;      // a string's characters as Latin-1 bytes, or a fifo's raw bytes
    int kind = ResultKind::NoValue;
};
