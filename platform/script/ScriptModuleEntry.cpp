#include "platform/script/ScriptModuleEntry.h"

#include <QEventLoop>
#include <QScriptEngine>
#include <QTimer>

namespace {

// No expression of a program comes near this; a text that runs longer has no value.
constexpr int evaluationLimitMs = 1000;
// How often a running evaluation looks at the clock.
constexpr int checkIntervalMs = 20;

} // namespace

bool orvanEvaluateScript(const QString &text, QString &value)
{
    if (QScriptEngine::checkSyntax(text).state() != QScriptSyntaxCheckResult::Valid)
        return false;
    QScriptEngine engine;
    // The engine lets the thread's events run now and then while it evaluates, and the timer's
    // event ends the evaluation. A thread of the caller's own gets its event dispatcher here.
    const QEventLoop dispatcher;
    Q_UNUSED(dispatcher)
    bool aborted = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&engine, &aborted] {
        aborted = true;
        engine.abortEvaluation();
    });
    engine.setProcessEventsInterval(checkIntervalMs);
    limit.start(evaluationLimitMs);
    value = engine.evaluate(text, QString(), 1).toString();
    return !aborted && !engine.hasUncaughtException() && !value.isEmpty();
}
