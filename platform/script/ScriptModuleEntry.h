#pragma once

#include <QString>

// The one function of the script library: true with the expression's value as text, false
// when the text is no valid expression, its evaluation throws, runs longer than a second or its
// value is empty.
extern "C" Q_DECL_EXPORT bool orvanEvaluateScript(const QString &text, QString &value);

constexpr const char *scriptModuleEntryName = "orvanEvaluateScript";
