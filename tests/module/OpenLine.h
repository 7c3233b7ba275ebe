#pragma once

#include "TestTimeouts.h"
#include "module/SerialConnection.h"

#include <QDeadlineTimer>
#include <QtTest>

// The link gives its worker thread a fixed second to open the line and reports a failure when a
// loaded machine holds the worker up longer, as it would to a user, who would simply try again.
// Tests that are not about that second try again too, within a generous bound.
inline bool openLine(SerialConnection &serial, const QString &devicePath)
{
    QDeadlineTimer deadline(scaledTimeout(60000));
    while (!serial.open(devicePath)) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}
