#pragma once

#include "module/ModuleCommand.h"

#include <QByteArray>
#include <QChar>
#include <QString>

// The vocabulary of the module: command names, their frame bodies, answers and waits.
extern const char *const moduleCommandNames[31];

namespace ModuleCommandSet {

constexpr int CommandCount = 31;
constexpr int ErrorCannotBuild = 1008;
constexpr int ErrorEraseMode = 1009;
extern const char *const accessCode;

// How a command ends once the module has accepted it with a status answer.
enum class Ending {
    Status,       // the status answer ends it
    Speed,        // the status answer ends it; the command name is kept
    HardwareTest, // raw test text follows until "Test end:"
    FinalAnswer   // one or more answer frames follow
};

struct Body
{
    char first = 0;
    char second = 0;
    QString parameters;
    QByteArray data;
};

// 1 to 22 for the first 22 names, 0 for every other name.
int commandIndex(const QString &name);
bool isKnown(const QString &name);
bool isResetFamily(const QString &name);
Ending ending(const QString &name);

// The steps and the pause, which end with the program's stop report.
bool endsWithStopReport(const QString &name);
// Whether a final answer can be the named command's own: an answer of a kind that only other
// commands receive (data, stop reports) is a late answer to a command given up before, and never
// this one's. firstPart tells whether no part of the answer has been taken yet.
bool canTakeAnswer(const QString &name, const QByteArray &answer, bool firstPart);

// Fills the body; returns 0, or the error code when the command cannot be sent.
int buildBody(const ModuleCommand &command, QChar typeChar, Body *body);

// Waiting times in ms; 0 means no time limit.
int acknowledgeWait(const ModuleCommand &command);
int statusWait(const ModuleCommand &command, QChar typeChar);
int finalWait(const ModuleCommand &command, QChar typeChar);

} // namespace ModuleCommandSet
