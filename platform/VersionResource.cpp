/*
 * Reads the lines of a small text file as pairs of key and value and keeps the product name and
 * version.
 */
#include "platform/VersionResource.h"

#include <QFile>

bool VersionResource::read(const QString &programFile)
{
    QFile file(programFile + QStringLiteral(".version"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool haveName = false;
    bool haveVersion = false;
    // A version file is a few lines; anything longer is not one.
    for (int lines = 0; lines < 100 && !file.atEnd(); ++lines) {
        // A line beyond 1024 bytes arrives in pieces, each counted as a line.
        const QString line = QString::fromUtf8(file.readLine(1024)).trimmed();
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("ProductName")) {
            // A repeated key overwrites the earlier value, and a value found stays set even when
            // the result is false.
            productName = value;
            haveName = true;
        } else if (key == QLatin1String("ProductVersion")) {
            productVersion = value;
            haveVersion = true;
        }
    }
    return haveName && haveVersion;
}
