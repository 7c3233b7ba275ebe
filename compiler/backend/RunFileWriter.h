#pragma once

#include "runfile/RunFile.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

class IntList;
class LineTable;
class SectionTable;
class SymbolSlots;

// Gathers the contents of the compile's run or library file from the section table, the
// memory areas, the line table and the symbol slots; false with a reason when a section
// does not lie inside its memory area.
struct RunFileSources
{
    int generation = 1;
    bool library = false;
    QDateTime compileTime;
    uint32_t programId = 0;
    uint16_t securityFieldPosition = 0;
    uint32_t ramSize = 0;
    uint32_t ramUsed = 0;
    uint32_t sectorSize = 0;
    uint16_t driverCount = 0;
    std::vector<RunFile::IncludeFile> includes;
    const SectionTable *sections = nullptr;
    LineTable *lines = nullptr; // its records move into the contents
    const SymbolSlots *symbols = nullptr;
    // Where set, the contents take the two tables from it instead of `lines` and `symbols`.
    const RunFile::StreamedTables *streamed = nullptr;
    const IntList *fixups = nullptr;
    const IntList *operandAddresses = nullptr;
};

// The section bytes are not copied: they stay in the memory areas' images (or spill files),
// which must not change while the contents are in use.
bool collectRunFileContents(const RunFileSources &sources, RunFile::Contents &contents, QString *reason);

// Writes the file through BinaryFile (so the shared output checksum sums it) under a
// temporary name of its own and renames it over `path`; on any failure `path` stays as it
// was, no temporary file is left, and false comes back with a reason. With `finished`, the
// written file stays under its temporary name, which goes there, for the caller to move.
bool writeRunFile(const QString &path, RunFile::Contents &contents, QString *reason, QString *finished = nullptr);
