/*
 * Scans the folder once for entries matching the name without regard to case, then reads the
 * single match's link and judges its bus from the target path. A name that cannot be an entry, or
 * matches none, gives NoPort. Every other failure returns the default Result, which is Undecided.
 */
#include "module/SerialPortLookup.h"

#include <QFile>

#include <climits>
#include <dirent.h>
#include <unistd.h>

namespace SerialPortLookup {

namespace {

// The class folder's entries link to "../../devices/<bus path>/tty/<name>".
bool onHardwareBus(const QByteArray &linkTarget)
{
    // Ruled out before the bus search, because a platform path can also contain "usb" further
    // down.
    if (!linkTarget.startsWith("../../devices/") || linkTarget.contains("/virtual/") || linkTarget.contains("/platform/"))
        return false;
    for (const char *bus : {"/pnp", "/pci", "usb", "virtio"}) {
        if (linkTarget.contains(bus))
            return true;
    }
    return false;
}

} // namespace

Result find(const QString &name, const QString &ttyClassFolder)
{
    // Listed names are tty names, which hold no "/" and are never "." or "..".
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return {Found::NoPort, QString()};
    DIR *folder = opendir(QFile::encodeName(ttyClassFolder).constData());
    if (!folder)
        return {};
    const QString wanted = name.toUpper();
    QString found;
    int matches = 0;
    while (const dirent *entry = readdir(folder)) {
        const QString entryName = QFile::decodeName(entry->d_name);
        if (entryName.toUpper() == wanted) {
            found = entryName;
            ++matches;
        }
    }
    closedir(folder);
    if (matches == 0)
        return {Found::NoPort, QString()};
    // "ttyS0" and "ttys0" both become "TTYS0", so the name alone cannot tell which is meant.
    if (matches > 1)
        return {};
    char target[PATH_MAX];
    const ssize_t length =
        readlink(QFile::encodeName(ttyClassFolder + QLatin1Char('/') + found).constData(), target, sizeof target);
    // readlink adds no terminating zero and cuts long targets silently, so a completely filled
    // buffer counts as cut.
    if (length <= 0 || length == ssize_t(sizeof target) || !onHardwareBus(QByteArray(target, int(length))))
        return {};
    return {Found::HardwarePort, found};
}

} // namespace SerialPortLookup
