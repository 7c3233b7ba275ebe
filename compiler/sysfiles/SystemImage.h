#pragma once

#include "sysfiles/ChecksummedFile.h"
#include "sysfiles/ModuleGeneration.h"
#include "sysfiles/SystemImageFormat.h"

#include <QByteArray>
#include <array>
#include <cstdint>

class ByteView;

// The second header of a system image (and the first 30 bytes of the second system code
// file's own second header).
struct SystemSecondHeader
{
    char versionText[SystemImageFormat::versionTextLength] = {};
    uint8_t betaFlag = 0;
    uint8_t variantFlag = 0;
    uint32_t notInterpreted = 0;
    uint16_t formatNumber = 0;
    uint32_t ramBase = 0;
    uint32_t systemAreaEnd = 0;
    uint32_t secondFileSize = 0;
    uint32_t paddingEnd = 0;
    // Format numbers above 2 only.
    uint8_t reserved = 0;
    uint32_t identificationAreaSize = 0;
    uint32_t variantId = 0;
    uint32_t pairTableMagic = 0;
    int16_t pairTableLength = 0;
    uint8_t interruptsFlag = 0;
    uint8_t initializationsFlag = 0;
};

// The first 30 bytes of a second header at `at`, for the loader and ModuleFile alike; false when
// they do not lie inside the view.
bool readBasicSecondHeader(const ByteView &view, uint64_t at, SystemSecondHeader &header);

struct SecondSystemFileHeaders
{
    std::array<uint32_t, SystemImageFormat::secondFileHeaderWords> words = {};
    SystemSecondHeader header;
};

// The loaded system image of the compile, from a successful load to its release.
struct SystemImageState
{
    ModuleGenerations::SystemFileNames names = ModuleGenerations::systemFileNames(1);
    bool loaded = false;
    QByteArray image;        // H0 bytes rounded up to 1024, zero-filled beyond the file
    QByteArray resolvedName; // the path the image was found under
    std::array<uint32_t, 12> header = {};
    SystemSecondHeader secondHeader;
    SecondSystemFileHeaders secondFile;
    QByteArray opcodePairs;
    uint32_t identificationAreaSize = 0;
    // What a successful trial load of a name found and read, until the compile's own load of
    // that name takes it.
    QByteArray trialName;
    QByteArray trialPath;
    ChecksummedFile trialReading;
};

SystemImageState &systemImageState();

// Forms the three system file names of a generation.
void setSystemFileNames(int generation);

bool loadModuleSystemImage();
// The compile job's check before the core compile: loads the image of the current generation
// and releases it again, keeping only what it read for the compile's own load; first it
// measures the compile's RAM size. A load cuts no records from an arena. False when the load
// failed or stopped.
bool trialLoadSystemImage();
bool loadSystemImage(const QByteArray &fileName);
void releaseSystemImage();

// Whether the header-info file carries header words A and B: an image with a format number above 2 is loaded.
bool systemHasHeaderWordA();
bool systemSupportsInterrupts();
bool systemSupportsInitializations();

// Reads, checks and descrambles expectedSize bytes of the second system code file into
// bytes, which the linking of the system files appends to the current memory area. Every
// failure is reported except a file shorter than expectedSize: the caller names that one.
bool readSecondSystemFile(uint32_t expectedSize, QByteArray &bytes);
