/*
 * Converts path lists between their stored text and string lists, and puts the program folder in
 * place of "@RootDir".
 */
#include "app/settings/ConfiguredPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace ConfiguredPaths {

// The installation has no include libraries of its own yet, so the include list names only
// its Includes folder.
const QString defaultIncludePaths = QStringLiteral("@RootDir/Includes");
const QString defaultSystemFilePaths = QStringLiteral("@RootDir/Bin");
const QString defaultDeviceDriverPaths = QStringLiteral("@RootDir/Bin");
const QString defaultFlashFilePaths = QStringLiteral("@RootDir/Examples/Data");

// Because empty parts are kept, join restores the same text: "a;;b" gives three entries, and an
// empty string gives one empty entry, not an empty list.
QStringList split(const QString &joined)
{
    return joined.split(QLatin1Char(';'), Qt::KeepEmptyParts);
}

QString join(const QStringList &paths)
{
    return paths.join(QLatin1Char(';'));
}

QString expandRootDir(const QString &path)
{
    QString expanded = path;
    return expanded.replace(QStringLiteral("@RootDir"), QDir::toNativeSeparators(QCoreApplication::applicationDirPath()),
                            Qt::CaseInsensitive);
}

// Order and number of entries are kept, and an empty entry stays empty.
QStringList resolvePathList(const QStringList &paths)
{
    QStringList resolved;
    resolved.reserve(paths.size());
    for (const QString &path : paths)
        resolved << expandRootDir(path);
    return resolved;
}

} // namespace ConfiguredPaths
