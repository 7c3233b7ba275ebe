#include "common/CompileStamp.h"

namespace {

CompileStamp stamp;

} // namespace

void recordCompileStamp(const QByteArray &date, const QByteArray &time)
{
    stamp.date = date;
    stamp.time = time;
}

const CompileStamp &compileStamp()
{
    return stamp;
}
