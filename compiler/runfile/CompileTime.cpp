/*
 * Turns the compile stamp into seconds and into two six-digit texts. The texts keep two digits of
 * each number, so the year 2024 becomes 24 and the century is lost.
 */
#include "runfile/CompileTime.h"

#include <QDateTime>
#include <QString>

namespace {

QByteArray sixDigits(int first, int second, int third)
{
    return QString::asprintf("%02d%02d%02d", first % 100, second % 100, third % 100).toLatin1();
}

} // namespace

unsigned int stampToTime(const DateBytes &date, const TimeBytes &time)
{
    const QDateTime local(QDate(date.year, date.month, date.day), QTime(time.hour, time.minute, time.second),
                          Qt::LocalTime);
    // The 64-bit count of seconds is cut to 32 bits.
    return static_cast<unsigned int>(local.toSecsSinceEpoch());
}

QByteArray dateDigits(const DateBytes &date)
{
    return sixDigits(date.day, date.month, date.year);
}

QByteArray timeDigits(const TimeBytes &time)
{
    return sixDigits(time.hour, time.minute, time.second);
}
