/*
 * Keeps the stamp inside the common state, where resetCommonState() leaves it untouched between
 * compiles.
 */
#include "common/CompileStamp.h"

#include "common/CommonState.h"

void recordCompileStamp(const QByteArray &date, const QByteArray &time)
{
    CompileStamp &stamp = commonState().stamp;
    stamp.date = date;
    stamp.time = time;
}

const CompileStamp &compileStamp()
{
    return commonState().stamp;
}
