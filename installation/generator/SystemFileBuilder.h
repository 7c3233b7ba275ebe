#pragma once

#include "installation/catalog/FunctionCatalog.h"

#include <QByteArray>
#include <QVector>
#include <cstdint>

// Builds the plain (not yet scrambled) system files of one generation. The defaults make
// the files of our installation; tests change single fields to make damaged variants.
struct SystemFileSpec
{
    explicit SystemFileSpec(int generation);

    int generation;
    uint16_t formatNumber;
    uint8_t variantFlag = 0;
    uint32_t variantId = 0;
    uint32_t pairTableMagic;
    QByteArray opcodePairs;
    uint8_t interruptsFlag = 1;
    uint8_t initializationsFlag = 1;
    QVector<BuiltinFunctionSpec> functions;
};

namespace SystemFileBuilder {

uint16_t defaultFormatNumber(int generation);

QByteArray systemImage(const SystemFileSpec &spec);
QByteArray secondSystemCodeFile(const SystemFileSpec &spec);
QByteArray headerInfoFile(const SystemFileSpec &spec);

// The code bytes of instruction records: the tag, the table, two bytes naming the entry, then
// the two four-byte operand fields.
QByteArray instructionCode(uint8_t table, uint8_t first, uint8_t second);

} // namespace SystemFileBuilder
