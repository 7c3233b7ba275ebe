#include "backend/ProgramHeader.h"

#include "backend/BackendState.h"

namespace {

constexpr int programNameCapacity = 127;

QByteArray sixDigits(int first, int second, int third)
{
    return QString::asprintf("%02d%02d%02d", first % 100, second % 100, third % 100).toLatin1();
}

} // namespace

uint32_t ServiceRecord::value(int offset, int width) const
{
    uint32_t out = 0;
    for (int i = 0; i < width && offset + i < size; ++i)
        out |= uint32_t(bytes[size_t(offset + i)]) << (8 * i);
    return out;
}

QByteArray dateDigits(const DateBytes &date)
{
    return sixDigits(date.day, date.month, date.year);
}

QByteArray timeDigits(const TimeBytes &time)
{
    return sixDigits(time.hour, time.minute, time.second);
}

void initProgramHeader(const QByteArray &outputBase, const QByteArray &runFileExtension)
{
    ProgramHeader &header = backend().header;
    header = ProgramHeader();
    const int room = qMax(0, programNameCapacity - runFileExtension.size());
    header.programName = outputBase.toUpper().left(room) + runFileExtension;
}
