#pragma once

#include "module/DebugTables.h"
#include "module/ModuleInfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <vector>

// Reads a compiled program file of the module's generation (a run file or a download file),
// checks it against the module, relocates its data table into the module's RAM and places its
// flash data; it keeps the section payloads for the download.
class Loader : public QObject
{
    Q_OBJECT
public:
    enum Error {
        ErrorReadFailed = 2000,
        ErrorChecksum = 2001,
        ErrorDataTable = 2002,
        ErrorGeneration = 2003,
        ErrorOpen = 2004,
        ErrorFlashTooSmall = 2005,
        ErrorRamNeeded = 2006,
        ErrorTargetRam = 2007,
        ErrorSectorSize = 2008,
        ErrorNoSectorSize = 2009,
        ErrorNotRegularFile = 2010
    };

    // A program file is held whole in memory: no module's description lets a larger one in.
    static constexpr quint64 largestReadable = quint64(1) << 30;

    struct Section
    {
        QByteArray name;
        quint32 size = 0;
        quint32 address = 0;
        quint32 offset = 0; // in the payload; ".OVSERV" keeps its file offset
    };

    Loader(quint32 windowBase, quint32 windowSize, QObject *parent = nullptr);

    // 0, or the error code of the first check that fails.
    int load(const QString &fileName, const ModuleInfo &module);
    // load, then the flash placement and the fit checks.
    int check(const QString &fileName, const ModuleInfo &module);

    int sectionCount() const { return int(m_sections.size()); }
    const std::vector<Section> &sections() const { return m_sections; }
    const QByteArray &payload() const { return m_payload; }
    qint64 fileSize() const { return m_fileSize; }
    QDateTime compileDateTime() const { return m_compileDateTime; }
    int addressWidth() const { return m_fileGeneration == 1 ? 2 : 4; }
    int fileGeneration() const { return m_fileGeneration; }

    // The device generation a program file was compiled for, from its magic alone; 0 when it
    // names none, -1 when the file does not open or is no regular file.
    static int fileGenerationOf(const QString &fileName);

    // The most bytes a program file for the module can have: the module's flash areas and the
    // address window filled, beside headers and tables as large as the format allows.
    quint64 largestFileFor(const ModuleInfo &module) const;
    // What the loader says of a file before it reads any of it, without waiting for the writer
    // of a named pipe: ErrorNotRegularFile for a pipe, a device or a folder, ErrorOpen when it
    // does not open, ErrorFlashTooSmall when it has more than `largest` bytes; else 0.
    static int refusalOf(const QString &fileName, quint64 largest);

    // Where the flash data of a module before the fourth generation begins: after the
    // program's own sections, rounded up to the next sector.
    quint64 flashDataBase(const ModuleInfo &module) const;

    // The debug tables of the last loaded file, read again from disk; false when the file is
    // gone or no longer reads. A download file has none.
    bool readDebugTables(DebugTables &tables) const;

private:
    // Places the data table's items below the module's RAM top and patches their addresses
    // into the payload; a patch position outside the payload is a broken file.
    int relocateDataTable(const Section &table, const ModuleInfo &module);
    int placeFlashData(const ModuleInfo &module);

    quint32 m_windowBase;
    quint32 m_windowSize;
    QString m_fileName;
    qint64 m_fileSize = 0;
    quint64 m_largestFile = 0; // for the module of the last load
    int m_fileGeneration = 0;
    bool m_scrambled = false; // a download file
    QDateTime m_compileDateTime;
    quint32 m_flashPart1 = 0;
    quint32 m_flashPart2 = 0;
    quint32 m_flashPart3 = 0;
    quint32 m_targetRam = 0;
    quint32 m_ramNeeded = 0;
    quint32 m_sectorSize = 0;
    std::vector<Section> m_sections;
    QByteArray m_payload;
};
