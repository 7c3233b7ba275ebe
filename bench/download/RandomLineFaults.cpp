/*
 * Draws control lines of the form "at !DA nak 1" from the caller's generator, pairing a command
 * prefix with a fault.
 */
#include "RandomLineFaults.h"

QStringList randomLineFaults(QRandomGenerator &random, int waitDivisor)
{
    const QStringList faults{"noack 1", "nak 1", "badsum 1", "split 7",
                             QStringLiteral("delay %1").arg(150 / waitDivisor), "garbage", "status 12",
                             "cut", "hold", "repeat 1", "vanish"};
    static const QStringList places{"!DA", "!DS", "!DI", "!E,", "!J", "!FT", "!DE", "!I", "!X", "!YE"};
    QStringList switches;
    // The bound is exclusive, so an empty list, a run without a fault, is possible.
    const int count = random.bounded(3);
    for (int i = 0; i < count; ++i)
        switches << "at " + places.at(random.bounded(places.size())) + " " + faults.at(random.bounded(faults.size()));
    return switches;
}
