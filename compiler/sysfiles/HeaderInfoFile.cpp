/*
 * Settles the status in the constructor: the name is judged before the file is opened, and a file
 * that opens but cannot be read whole ends as ChecksumMismatch.
 */
#include "sysfiles/HeaderInfoFile.h"

#include "platform/ExactCaseFileInfo.h"
#include "platform/NativeFile.h"
#include "sysfiles/SystemImageFormat.h"

HeaderInfoFile::HeaderInfoFile(const QString &path)
{
    if (SystemImageFormat::generationOfHeaderInfoName(path) == 0) {
        status = WrongExtension;
        return;
    }
    NativeFile file;
    if (file.openForReading(ExactCaseFileInfo(path).filePath()) != NativeFile::Opened) {
        status = CannotOpen;
        return;
    }
    computeChecksum(file);
    status = checksumMatches() ? Valid : ChecksumMismatch;
}
