#include "sysfiles/HeaderInfoFile.h"

#include "platform/ExactCaseFileInfo.h"
#include "sysfiles/SystemImageFormat.h"

#include <QFile>

HeaderInfoFile::HeaderInfoFile(const QString &path)
{
    if (SystemImageFormat::generationOfHeaderInfoName(path) == 0) {
        status = WrongExtension;
        return;
    }
    QFile file(ExactCaseFileInfo(path).filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        status = CannotOpen;
        return;
    }
    computeChecksum(file);
    status = checksumMatches() ? Valid : ChecksumMismatch;
}
