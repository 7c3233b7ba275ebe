#pragma once

#include <cstdint>

// Where our generated system files put things. The numbers are our own choice; the code
// generator's tests compile against them, so they change only together with those tests.
namespace InstallationLayout {

constexpr char versionText[7] = "1.00.0";

// Address of the system code (header-info word 0) and the system area behind it: the start
// of the standard flash when a makefile names no other.
constexpr uint32_t imageBase = 0x00400000;
constexpr uint32_t systemCodeSize = 0x3000;
constexpr uint32_t systemAreaEnd = 0x00404000;
constexpr uint32_t secondFileSize = 0x800;
constexpr uint32_t paddingEnd = 0x00405000;
// Below the makefile default RAM end (0x800000), so that a makefile without a RAM window
// still gives the modules 128 KB.
constexpr uint32_t ramBase = 0x007E0000;
constexpr uint32_t identificationAreaSize = 64;

// Internal flash area announced by the header-info file of generation 2.
constexpr uint32_t internalFlashBase = 0x00100000;
constexpr uint32_t internalFlashSize = 0x00040000;

// Generations 4 and 5 sit where the environment's makefiles put a module of theirs: the
// system at the start of the program flash, the RAM window at the RAM base, and the internal
// flash area that the header-info file of generation 4 announces.
constexpr uint32_t plusImageBase = 0x90000000;
constexpr uint32_t plusRamBase = 0xC0000000;
constexpr uint32_t plusInternalFlashBase = 0x08080000;
constexpr uint32_t plusInternalFlashSize = 0x00080000;

// Generation 2 keeps its system in the internal flash; generation 3 modules have their
// standard flash at a fixed place, which the compile forces whatever the makefile says.
constexpr uint32_t generation3ImageBase = 0x08040000;
constexpr bool plusLayout(int generation)
{
    return generation == 4 || generation == 5;
}
constexpr uint32_t imageBaseOf(int generation)
{
    return generation == 2          ? internalFlashBase
           : generation == 3        ? generation3ImageBase
           : plusLayout(generation) ? plusImageBase
                                    : imageBase;
}
constexpr uint32_t systemAreaEndOf(int generation)
{
    return imageBaseOf(generation) + (systemAreaEnd - imageBase);
}
constexpr uint32_t paddingEndOf(int generation)
{
    return imageBaseOf(generation) + (paddingEnd - imageBase);
}
constexpr uint32_t ramBaseOf(int generation)
{
    return plusLayout(generation) ? plusRamBase : ramBase;
}
constexpr uint32_t internalFlashBaseOf(int generation)
{
    return generation == 2 ? internalFlashBase : generation == 4 ? plusInternalFlashBase
                                                                 : 0;
}
constexpr uint32_t internalFlashSizeOf(int generation)
{
    return generation == 2 ? internalFlashSize : generation == 4 ? plusInternalFlashSize
                                                                 : 0;
}

// Program check block inside the system code (offsets from the start of the system code).
constexpr uint32_t checkPointerOffset = 4353; // generations 1, 2: 24-bit address of q
constexpr uint32_t checkQOffset = 0x1400;     // q; the words at q - 8 and q - 4
constexpr uint32_t checkBlockOffset = 0x1500;
constexpr uint32_t checkBlockLength = 256;
constexpr uint32_t checkMarker = 0x0104F47F; // generations 3 to 5, at secondFileSize + 4049

// Service-block slots start here in the system code, one after the other, never overlapping.
constexpr uint32_t firstSlotOffset = 0x0200;

// Table sizes of the system image: long enough for every index the lookups can form.
constexpr int operatorTableEntries = 36;
constexpr int operatorRecordEntries = 20;
constexpr int loadTableEntries = 128;
constexpr int storeTableEntries = 128;
constexpr int elementTableAEntries = 128;
constexpr int elementTableBEntries = 128;
constexpr int indexedTableEntries = 256;

// First byte of every instruction record's code; the second names the table, the third the entry.
constexpr uint8_t instructionCodeTag = 0xC5;
constexpr uint8_t functionCodeTag = 0xF5;
enum TableId : uint8_t {
    OperatorTables = 0x10,
    LoadTable = 0x40,
    StoreTable = 0x50,
    ElementTableA = 0x60,
    ElementTableB = 0x70,
    IndexedTable = 0x80
};

// Opcode pairs of images with a format number above 2.
constexpr uint8_t opcodePairs[8] = {0x10, 0x90, 0x11, 0x91, 0x12, 0x92, 0x13, 0x93};

} // namespace InstallationLayout
