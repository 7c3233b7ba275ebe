#pragma once

#include <QStringList>

// What of a macro value may go to the script engine: numbers (as the preprocessor has rewritten
// them for the engine), the arithmetic, bitwise and comparison operators, parentheses and
// blanks. Anything else could name, build and call a function of the engine, and so run
// without end.
class NumericExpression
{
public:
    // The value's tokens after the rewriting of its numbers.
    static bool isNumeric(const QStringList &tokens);
};
