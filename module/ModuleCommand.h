#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVector>

// One command for the module as the debugger hands it to the link state machine.
struct ModuleCommand
{
    QString name;
    QString attribute;
    QVector<quint32> parameters;
    QByteArray data;

    quint32 parameter(int i) const { return i < parameters.size() ? parameters.at(i) : 0; }
};

Q_DECLARE_METATYPE(ModuleCommand)
