#include "sysfiles/HeaderInfoFile.h"

#include "platform/ExactCaseFileInfo.h"
#include "platform/NativeFile.h"
#include "sysfiles/SystemImageFormat.h"

#include <QFile>

HeaderInfoFile::HeaderInfoFile(const QString &path)
{
    if (SystemImageFormat::generationOfHeaderInfoName(path) == 0) {
        status = WrongExtension;
        return;
    }
    QFile file;
    if (NativeFile::openForReading(file, ExactCaseFileInfo(path).filePath()) != NativeFile::Opened) {
        status = CannotOpen;
        return;
    }
    computeChecksum(file);
    status = checksumMatches() ? Valid : ChecksumMismatch;
}
