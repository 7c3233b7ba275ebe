#pragma once

#include <QString>

// Finds one serial port by its name, whatever the name's case, from the machine's tty class
// folder alone. Listing every port walks all devices and their properties and costs tens of
// milliseconds; a port on a hardware bus (pnp, pci, usb, virtio) is found from its one entry,
// and a name that no tty carries needs no listing to stay unopened.
namespace SerialPortLookup {

enum class Found {
    // Exactly one tty carries the name ignoring case, and it sits on a hardware bus.
    HardwarePort,
    // No tty carries the name, so no listing holds it either.
    NoPort,
    // Left to the full listing: several ttys carry the name, the tty is virtual or a platform's
    // own, or the folder cannot be read.
    Undecided,
};

struct Result
{
    Found found = Found::Undecided;
    // The tty's own name for a hardware port.
    QString portName;
};

Result find(const QString &name, const QString &ttyClassFolder = QStringLiteral("/sys/class/tty"));

} // namespace SerialPortLookup
