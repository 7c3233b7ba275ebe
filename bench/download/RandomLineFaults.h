#pragma once

#include <QRandomGenerator>
#include <QStringList>

// Up to two of the simulator's line faults, each armed at a random command of a download; a
// delay is cut by the divisor the soak shortens its waits by.
QStringList randomLineFaults(QRandomGenerator &random, int waitDivisor);
