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
    if (!linkTarget.startsWith("../../devices/") || linkTarget.contains("/virtual/") || linkTarget.contains("/platform/"))
        return false;
    for (const char *bus : {"/pnp", "/pci", "usb", "virtio"}) {
        if (linkTarget.contains(bus))
            return true;
    }
    return false;
}

} // namespace

QString hardwarePortName(const QString &name, const QString &ttyClassFolder)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return QString();
    DIR *folder = opendir(QFile::encodeName(ttyClassFolder).constData());
    if (!folder)
        return QString();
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
    if (matches != 1 || found == QLatin1String(".") || found == QLatin1String(".."))
        return QString();
    char target[PATH_MAX];
    const ssize_t length =
        readlink(QFile::encodeName(ttyClassFolder + QLatin1Char('/') + found).constData(), target, sizeof target);
    if (length <= 0 || length == ssize_t(sizeof target))
        return QString();
    return onHardwareBus(QByteArray(target, int(length))) ? found : QString();
}

} // namespace SerialPortLookup
