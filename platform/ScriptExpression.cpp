#include "platform/ScriptExpression.h"

#include "platform/script/ScriptModuleEntry.h"

#include <QFileInfo>
#include <QLibrary>
#include <mutex>

namespace {
// One evaluation at a time in the process: a compile and the project view's preprocessor may
// evaluate on two threads at once, and the script engine keeps memory that all its engines
// share.
std::mutex engineMutex;
} // namespace

ScriptExpression::ScriptExpression(QString modulePath)
    : m_modulePath(std::move(modulePath))
{
}

QString ScriptExpression::moduleFileName()
{
    return QStringLiteral("liborvanscript.so");
}

ScriptExpression &ScriptExpression::besideProgram()
{
    static ScriptExpression program(QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path()
                                    + QLatin1Char('/') + moduleFileName());
    return program;
}

ScriptExpression::EvaluateFunction ScriptExpression::function()
{
    if (!m_tried) {
        m_tried = true;
        // The library stays loaded for the rest of the process: later compiles reuse it.
        QLibrary library(m_modulePath);
        m_function = reinterpret_cast<EvaluateFunction>(library.resolve(scriptModuleEntryName));
        if (!m_function)
            qWarning("%s", qPrintable(library.errorString()));
    }
    return m_function;
}

ScriptExpression::Result ScriptExpression::evaluate(const QString &text)
{
    Result result;
    const std::lock_guard<std::mutex> lock(engineMutex);
    const EvaluateFunction evaluateFunction = function();
    if (!evaluateFunction)
        result.outcome = EngineMissing;
    else if (evaluateFunction(text, result.value))
        result.outcome = Value;
    else
        result.value.clear();
    return result;
}
