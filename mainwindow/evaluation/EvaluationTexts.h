#pragma once

#include <QString>

// What the log and the progress bar say when a read from the module ends without its value.
namespace EvaluationTexts {

// Why the debugger refused a flash read; empty where the refusal has no text of its own.
QString flashRefusal(int result);
// A flash read the module ended with an error: the log's text, or the progress bar's.
QString flashError(int error, bool forBar);
// The progress bar's last text after a string or flash read failed with a result kind.
QString readFailure(int kind, bool flash);

} // namespace EvaluationTexts
