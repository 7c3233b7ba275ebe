#pragma once

#include <QString>

// Evaluates script expressions through a library of our own that is loaded on the first
// evaluation: the script engine behind it is large, and a program that never evaluates an
// expression does not pay for loading it.
class ScriptExpression
{
public:
    enum Outcome {
        Value,
        NoValue,
        EngineMissing
    };

    struct Result
    {
        Outcome outcome = NoValue;
        QString value;
    };

    // The library at modulePath, loaded when first needed.
    explicit ScriptExpression(QString modulePath);
    ScriptExpression(const ScriptExpression &) = delete;
    ScriptExpression &operator=(const ScriptExpression &) = delete;

    // The library in the running program's own folder, shared by the whole process.
    static ScriptExpression &besideProgram();
    static QString moduleFileName();

    // The expression's value as text; NoValue when the text is no valid expression, its
    // evaluation throws, runs longer than a second or gives an empty text; EngineMissing when the
    // library cannot be loaded.
    // Thread-safe: evaluations of the whole process take turns.
    Result evaluate(const QString &text);
    QString modulePath() const { return m_modulePath; }

private:
    using EvaluateFunction = bool (*)(const QString &, QString &);
    // Called with the engine's lock held.
    EvaluateFunction function();

    QString m_modulePath;
    bool m_tried = false;
    EvaluateFunction m_function = nullptr;
};
