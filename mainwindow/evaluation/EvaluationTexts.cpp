/*
 * Maps the result codes of refused or failed module reads to translated texts for the log and the
 * progress bar, holding no state of its own.
 */
#include "mainwindow/evaluation/EvaluationTexts.h"

#include "mainwindow/OrvanIDE.h"
#include "views/EvaluateExpressionInterface.h"

namespace EvaluationTexts {

QString flashRefusal(int result)
{
    // Any code besides 7, 8 and 9, 0 included, gives a null string.
    return result == 8   ? OrvanIDE::tr("Reading flash error: Active debug session needed.")
           : result == 7 ? OrvanIDE::tr("Reading flash error: Invalid flash address.")
           : result == 9 ? OrvanIDE::tr("Reading flash error: Orvan busy.")
                         : QString();
}

QString flashError(int error, bool forBar)
{
    // Code 10 is told as a write error even though the request was a read; the bar's text just
    // lacks the full stop.
    if (error == 10)
        return forBar ? OrvanIDE::tr("Error: writing flash") : OrvanIDE::tr("Error: writing flash.");
    return forBar ? OrvanIDE::tr("Error: reading flash") : OrvanIDE::tr("Error: reading flash.");
}

QString readFailure(int kind, bool flash)
{
    return kind == ResultKind::WrongSecurityCode ? OrvanIDE::tr("Error: Wrong security code.")
           : flash                               ? OrvanIDE::tr("Error: reading flash")
                                                 : OrvanIDE::tr("Error: reading string");
}

} // namespace EvaluationTexts
