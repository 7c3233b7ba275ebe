#pragma once

#include "sysfiles/ChecksummedFile.h"

#include <QString>

// Check of an installed header-info file: its extension and its trailing checksum.
class HeaderInfoFile : public ChecksummedFile
{
public:
    enum Status {
        Valid = 0,
        CannotOpen = 1,
        ChecksumMismatch = 2,
        WrongExtension = 3
    };

    explicit HeaderInfoFile(const QString &path);
    bool isValid() const { return status == Valid; }

    int32_t status = Valid;
};
