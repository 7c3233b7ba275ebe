/*
 * Answers questions about a generation from tables with one row for each, or by a split between
 * generation 1 and the later ones. Numbers outside 2 to 5 become 1 before a table is read, so the
 * row, which is the number minus one, stays within the five there are.
 */
#include "sysfiles/ModuleGeneration.h"

namespace ModuleGenerations {

namespace {

// A row fills Extensions by position, so its order must follow the struct's members.
const Extensions extensionTable[count] = {
    {".ovr", ".ovu", ".ovc", ".crc", ".oac", ".ohi", ".odd"},
    {".o2r", ".o2u", ".o2c", ".cr2", ".oa2", ".oh2", ".od2"},
    {".o3r", ".o3u", ".o3c", ".cr3", ".oa3", ".oh3", ".od3"},
    {".opr", ".opu", ".opc", ".crp", ".oap", ".ohp", ".odp"},
    {".o4r", ".o4u", ".o4c", ".cr4", ".oa4", ".oh4", ".od4"},
};

const char *const displayNames[count] = {"Orvan 1", "Orvan 2", "Sparo-3V", "Orvan plus", "Orvan 4"};
const char *const symbols[count] = {"ORVAN_1", "ORVAN_2", "ORVAN_3", "ORVAN_PLUS", "ORVAN_4"};

bool isLater(int generation)
{
    return generation >= 2 && generation <= last;
}

} // namespace

bool isValid(int generation)
{
    return generation >= first && generation <= last;
}

int normalized(int generation)
{
    return isLater(generation) ? generation : 1;
}

int fromMakefileLetter(char letter)
{
    // Indexed by the letter's code minus '2' as an unsigned byte: '2', '3', '4', then 1 up to 'O', then 'P'.
    const uint8_t index = static_cast<uint8_t>(static_cast<uint8_t>(letter) - '2');
    // 'P' is 80 and '2' is 50, which gives 30. A character below '2' wraps round, as '1' does to
    // 255, and ends here too.
    if (index > 30)
        return 1;
    switch (index) {
    case 0: return 2;
    case 1: return 3;
    // The digit 4 selects generation 5, since number 4 belongs to 'P'.
    case 2: return 5;
    case 30: return 4;
    default: return 1;
    }
}

QString displayName(int generation)
{
    return QString::fromLatin1(displayNames[normalized(generation) - 1]);
}

QByteArray preprocessorSymbol(int generation)
{
    return QByteArray(symbols[normalized(generation) - 1]);
}

const Extensions &extensions(int generation)
{
    return extensionTable[normalized(generation) - 1];
}

SystemFileNames systemFileNames(int generation)
{
    // The extension loses its dot because the stems already end in one: ".oa3" gives
    // "oac0100.oa3".
    const QByteArray imageExtension = QByteArray(extensions(generation).systemImage).mid(1);
    const QByteArray infoExtension = QByteArray(extensions(generation).headerInfo).mid(1);
    return {QByteArray("oac0100.") + imageExtension, QByteArray("oac0100_.") + imageExtension,
            QByteArray("ohinfo0.") + infoExtension};
}

int opcodeWidth(int generation)
{
    return isLater(generation) ? 3 : 1;
}

int stringLengthWidth(int generation)
{
    return isLater(generation) ? 4 : 2;
}

int32_t maxStringLength(int generation)
{
    // Both limits lie two below the largest signed value, 2147483647 for 32 bits and 32767 for 16.
    return isLater(generation) ? 0x7FFFFFFD : 32765;
}

int stringParameterSlotSize(int generation)
{
    return isLater(generation) ? 9 : 7;
}

} // namespace ModuleGenerations
