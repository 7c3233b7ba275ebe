#pragma once

#include "sysfiles/ChecksummedFile.h"
#include "sysfiles/SystemImage.h"

#include <QString>
#include <QStringList>
#include <array>

// Reader of an installed system image outside a compile: checks it and takes the names of
// its built-in functions and its version information.
class ModuleFile : public ChecksummedFile
{
public:
    enum Status {
        Valid = 0,
        ChecksumMismatch = 1,
        Corrupt = 2,
        CannotOpen = 3
    };

    ModuleFile() = default;
    explicit ModuleFile(const QString &path);

    int load(const QString &path);
    bool isValid() const { return status == Valid; }
    QStringList functionNames() const { return m_functionNames; }
    // The first 30 bytes of the second header; the fields of format numbers above 2 stay 0.
    SystemSecondHeader versionInfo() const { return m_versionInfo; }

    uint32_t magic = 0;
    std::array<uint32_t, SystemImageFormat::headerWordCount> header = {};
    int32_t status = Valid;

private:
    bool collectFunctionNames();
    bool copyVersionInfo();

    QStringList m_functionNames;
    SystemSecondHeader m_versionInfo;
};
