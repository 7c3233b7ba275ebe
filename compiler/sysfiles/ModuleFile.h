#pragma once

#include "ChecksummedFile.h"

#include <QString>
#include <QStringList>
#include <array>

// Reader of an installed system image outside a compile: checks it and takes the names of
// its built-in functions and its version information.
class ModuleFile : public ChecksummedFile
{
public:
    enum Status { Valid = 0, ChecksumMismatch = 1, Corrupt = 2, CannotOpen = 3 };

    struct VersionInfo
    {
        char versionText[6] = {};
        uint8_t betaFlag = 0;
        uint8_t variantFlag = 0;
        uint16_t formatNumber = 0;
        uint32_t ramBase = 0;
        uint32_t systemAreaEnd = 0;
        uint32_t secondFileSize = 0;
        uint32_t paddingEnd = 0;
    };

    ModuleFile() = default;
    explicit ModuleFile(const QString &path);

    int load(const QString &path);
    bool isValid() const { return status == Valid; }
    QStringList functionNames() const { return m_functionNames; }
    VersionInfo versionInfo() const { return m_versionInfo; }

    uint32_t magic = 0;
    std::array<uint32_t, 9> header = {};
    int32_t status = Valid;

private:
    bool collectFunctionNames();
    bool copyVersionInfo();

    QStringList m_functionNames;
    VersionInfo m_versionInfo;
};
