#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// A run file taken apart: its sections, include files, line records and symbols, each field
// read where the file format puts it and checked against the file's length.
struct RunFileImage
{
    struct Section
    {
        QByteArray name;
        uint32_t size = 0;
        uint32_t address = 0;
        uint32_t fileOffset = 0;
        QByteArray bytes;
    };
    struct IncludeFile
    {
        QByteArray name;
        int32_t firstLine = 0;
        int32_t lastLine = 0;
        int32_t lineOffset = 0;
    };
    struct LineRecord
    {
        uint16_t kind = 0; // 0 statement, 1 start of a task or subroutine
        uint32_t line = 0;
        uint32_t value = 0; // kind 0: code address; kind 1: symbol slot
    };
    struct Symbol
    {
        int slot = 0;
        QByteArray name;
        uint16_t kind = 0;
        uint16_t type = 0;
        uint8_t storageClass = 0;
        uint8_t shape = 0;
        uint32_t size = 0;
        uint32_t address = 0;
        int32_t parent = -1;
        std::vector<uint32_t> dimensions; // the second slot of a two-slot array
    };

    // Symbol kinds of the routines, whose slots are the parents of their locals.
    static constexpr uint16_t routineKindTask = 441;
    static constexpr uint16_t routineKindSubroutine = 442;

    QByteArray magic;
    uint32_t codeTotal = 0;
    uint32_t ramUsed = 0;
    std::vector<Section> sections;
    std::vector<IncludeFile> includeFiles;
    std::vector<LineRecord> lines;
    std::vector<Symbol> symbols;

    // Reads the bytes of a run file; false with the reason when they are not one.
    bool read(const QByteArray &file, QString *reason);

    const Section *section(const char *name) const;
    // The source file and line of an intermediate line, by the include-file records.
    bool sourceLine(uint32_t line, QByteArray &file, int &sourceLine) const;
    // The symbol of the name: a global, or a local of the routine when one is named.
    const Symbol *symbol(const QByteArray &name, const QByteArray &routine = QByteArray()) const;
};
