#pragma once

#include <QString>

// Tool tips and a message box's informative text guess from a text whether it is markup: a file
// name such as "<font size=7>x.orv" passes for it. Each of them shows the text that forAutoText
// returns as it was written: unchanged when it cannot pass for markup, else as escaped markup.
namespace LiteralText {

QString forAutoText(const QString &text);

} // namespace LiteralText
