#include "HeaderInfoFile.h"

#include "SystemImageFormat.h"

#include <QFile>
#include <QFileInfo>

HeaderInfoFile::HeaderInfoFile(const QString &path)
{
    if (SystemImageFormat::generationOfHeaderInfoName(path) == 0) {
        status = WrongExtension;
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        status = CannotOpen;
        return;
    }
    computeChecksum(file);
    status = checksumMatches() ? Valid : ChecksumMismatch;
}
