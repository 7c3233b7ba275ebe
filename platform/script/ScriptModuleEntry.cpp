#include "platform/script/ScriptModuleEntry.h"

#include <QScriptEngine>

bool orvanEvaluateScript(const QString &text, QString &value)
{
    if (QScriptEngine::checkSyntax(text).state() != QScriptSyntaxCheckResult::Valid)
        return false;
    QScriptEngine engine;
    value = engine.evaluate(text, QString(), 1).toString();
    return !engine.hasUncaughtException() && !value.isEmpty();
}
