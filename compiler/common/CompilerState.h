#pragma once

#include <QByteArray>
#include <QtGlobal>

// Bounds of one target flash area as the makefile gives them.
struct AreaBounds
{
    quint32 base = 0;
    quint32 end = 0;
};

// The option values of one makefile. Most are set back to their defaults at the start of
// every compile; generation, the RAM window, the sector size and keepIntermediate survive
// from one compile of the process to the next.
struct MakefileOptions
{
    static constexpr int systemPathsCapacity = 2560;
    static constexpr int textCapacity = 256;

    bool libraryFile = false;
    QByteArray systemPaths;
    bool generateCode = true;
    QByteArray driverDirectory;
    AreaBounds standardFlash{0x400000, 0x800000};
    quint32 sectorSize = 0;
    QByteArray flashFileDirectory;
    bool keepIntermediate = false;
    QByteArray sourceName;
    QByteArray intermediateName;
    QByteArray absoluteSourceDirectory;
    quint32 ramBase = 0x800000;
    quint32 ramEnd = 0x800000;
    AreaBounds spiFlash{0xA0000000, 0xA0200000};
    QByteArray filterDirectory;
    bool reserveSecondSystemFile = false;
    AreaBounds internalFlash{0xFA0000, 0xFF0000};
    quint8 generation = 1;
    bool remoteLoadingFile = false;
    bool downloadFile = false;
    int lengthFieldWidth = 2;

    // Defaults of a new compile; the values that survive between compiles are kept.
    void resetForCompile();
};

// The compiler core's process-wide state: one compile per process at a time.
struct CompilerState
{
    MakefileOptions options;

    // Message counts and limits of the message report.
    qint16 warningCount = 0;
    qint16 errorCount = 0;
    bool errorFlag = false;
    qint16 warningLimit = 20;
    // The parser's error recovery lowers the first copy; the report stops at either.
    qint16 errorLimit = 10;
    qint16 errorLimitCopy = 10;

    // The scanner's position in the intermediate file.
    int currentLine = 1;
    int linesRead = 0;

    // RAM size of the run-file header: ramEnd - ramBase as the makefile left them, measured
    // by the trial load of the system image before the image moves the window.
    quint32 ramSize = 0;
};

// Part of the ground layer's state (common/CommonState.h), which resets it.
CompilerState &compilerState();
