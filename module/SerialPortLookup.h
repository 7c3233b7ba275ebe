#pragma once

#include <QString>

// Finds one serial port by its name, whatever the name's case, from the machine's tty class
// folder alone. Listing every port walks all devices and their properties and costs tens of
// milliseconds; a port on a hardware bus (pnp, pci, usb, virtio) is found from its one entry.
namespace SerialPortLookup {

// The tty's own name when exactly one tty of the folder carries the name ignoring case and it
// sits on a hardware bus; empty when none or several do, or when the tty is virtual or a
// platform's own, which are left to the full listing to decide.
QString hardwarePortName(const QString &name, const QString &ttyClassFolder = QStringLiteral("/sys/class/tty"));

} // namespace SerialPortLookup
