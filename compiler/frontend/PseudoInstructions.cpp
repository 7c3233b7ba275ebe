/*
 * Turns the constant operands of pseudo-instructions into settings of the program being compiled.
 * The numeric setters reduce a symbol's constant to a 64-bit integer, and those with a range check
 * it and report a message when it lies outside. Record bytes go through ProgramSettings::put into
 * the one settings object of the frontend state, which also marks them as written. Stack size,
 * string lengths and the initialisation switch land in plain fields of that state instead. Setters
 * that share a byte overwrite each other, so the last one called wins.
 */
#include "frontend/PseudoInstructions.h"

#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "frontend/DeclarationActions.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/SymbolTable.h"
#include "frontend/TypeDescriptor.h"
#include "sysfiles/ModuleGeneration.h"
#include "sysfiles/OutputChecksum.h"
#include "sysfiles/SystemImage.h"

#include <cmath>
#include <limits>

namespace {

constexpr int minimumStackSize = 256;
constexpr int maximumStackSize = 32767;
constexpr int minimumKeyLength = 3;
constexpr int maximumKeyLength = 32;
constexpr int maximumLogicPort = 240;
constexpr int eportTextLength = 256;

namespace Offset {
// The areas adjoin, so none can grow without running into the next: EPORT functions 4 to 10 take
// bytes 113 to 119, the 256 text bytes 120 to 375, and the five four-byte power-on slots 376 to
// 395, just below ServiceOffsets::frequency.
constexpr int keyLength = 0;
constexpr int keyCharacters = 2;
constexpr int encodedCopiesEnd = 102;
constexpr int eportFlag = 102;
constexpr int eportPort2Slot = 103;
constexpr int eportPort2 = 107;
constexpr int eportPort3Slot = 108;
constexpr int eportPort3 = 112;
constexpr int eportFunction4 = 113;
constexpr int eportText = 120;
constexpr int powerOn = 376;
constexpr int eportFunction7Copy = 399;
} // namespace Offset

// The ports whose lines the EPORT system cannot drive.
bool eportCapable(int port)
{
    return port != 1 && port != 2 && port != 4 && port != 5;
}

// A constant may have any number of digits: beyond the 64-bit range it stands at the nearest
// end of it (a conversion outside the range is undefined), so a value too large meets the
// check against each maximum and one too small the check against each minimum.
int64_t integerOf(SymbolEntry *value)
{
    const double number = constantValue(value);
    constexpr double limit = 9223372036854775808.0; // 2^63, just outside the range
    if (number >= limit)
        return std::numeric_limits<int64_t>::max();
    // -2^63 itself fits the type, hence the strict comparison here against the inclusive one at
    // the upper end.
    if (number < -limit)
        return std::numeric_limits<int64_t>::min();
    // NaN fails both comparisons above and would reach the undefined conversion; any other value
    // left is cut toward zero, 2.9 to 2.
    if (std::isnan(number))
        return 0;
    return int64_t(number);
}

ProgramSettings &settings()
{
    return frontendState().settings;
}

QByteArray textOf(const SymbolEntry *text)
{
    // The length comes from the type, not from a terminator, so zero bytes within the constant are
    // kept. A missing symbol, type or size gives an empty text.
    if (!text)
        return QByteArray();
    return QByteArray(text->name(), text->type && text->type->size > 0 ? text->type->size : 0);
}

bool validKeyCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

// Ports beyond the table share its last entry.
uint32_t operandSlotIndex(int port)
{
    // For ports 0 to 9 the entry is 6 * (port / 2) + port % 2: port 7 gives 18 + 1 = 19. Negative
    // ports take the last entry too.
    static const uint32_t table[16] = {0, 1, 6, 7, 12, 13, 18, 19, 24, 25, 25, 25, 25, 25, 25, 25};
    return table[port >= 0 && port < 16 ? port : 15];
}

// Stores the low width bytes of value, lowest first, whatever the host's byte order: put(376, 247,
// 4) writes 247, 0, 0, 0. Bytes that would fall past the end of the record are dropped.
void ProgramSettings::put(int offset, uint32_t value, int width)
{
    for (int i = 0; i < width && offset + i < size; ++i) {
        bytes[size_t(offset + i)] = uint8_t(value >> (8 * i));
        written.set(size_t(offset + i));
    }
}

// An out-of-range size is reported and replaced by the nearest bound, so stackSize never becomes 0
// here, the value that stands for the default.
void setStackSize(SymbolEntry *value)
{
    int64_t n = integerOf(value);
    if (n < minimumStackSize) {
        reportNumber(MessageId::StackSizeTooSmall, minimumStackSize);
        n = minimumStackSize;
    } else if (n > maximumStackSize) {
        reportNumber(MessageId::StackSizeTooLarge, maximumStackSize);
        n = maximumStackSize;
    }
    settings().stackSize = int32_t(n);
    frontendState().taskStackSize = int(n);
}

// Unlike the stack size, a length out of range is not clamped: the previous one stays in force.
// The maximum depends on the module generation chosen in the options.
void setStringSize(SymbolEntry *value, bool temporary)
{
    const int32_t maximum = ModuleGenerations::maxStringLength(compilerState().options.generation);
    const int64_t n = integerOf(value);
    if (n > maximum || n < 0) {
        reportNumber(MessageId::StringTooLong, maximum);
        return;
    }
    (temporary ? frontendState().temporaryStringLength : frontendState().defaultStringLength) = int(n);
}

void setSecurityKey(const SymbolEntry *text)
{
    const QByteArray key = textOf(text);
    if (key.size() < minimumKeyLength) {
        reportNumber(MessageId::SecurityKeyTooShort, minimumKeyLength);
        return;
    }
    if (key.size() > maximumKeyLength) {
        reportNumber(MessageId::SecurityKeyTooLong, maximumKeyLength);
        return;
    }
    ProgramSettings &program = settings();
    program.put(Offset::keyLength, uint32_t(key.size()), 2);
    // All 32 places are written, with zeros after the key, so that nothing of a longer earlier key
    // remains.
    for (int i = 0; i < maximumKeyLength; ++i)
        program.put(Offset::keyCharacters + i, i < key.size() ? uint8_t(key[i]) : 0, 1);
    // The encoding works on the raw array and bypasses put, so the whole range up to
    // encodedCopiesEnd has to be marked as written by hand.
    encodeSecurityCode(program.bytes.data());
    for (int i = Offset::keyLength; i < Offset::encodedCopiesEnd; ++i)
        program.written.set(size_t(i));
    // One message is enough, however many characters are outside the ASCII letters and digits.
    for (char c : key) {
        if (!validKeyCharacter(c)) {
            reportSourceMessage(MessageId::SecurityKeyCharacters, QByteArray(), 0, SeverityError);
            break;
        }
    }
}

void setEportValue(SymbolEntry *function, SymbolEntry *value)
{
    const int64_t f = integerOf(function);
    const int64_t n = integerOf(value);
    if (f < 1 || f > 11) {
        reportSourceMessage(MessageId::PseudoFunctionMissing, QByteArray(), 0, SeverityError);
        return;
    }
    // Function 11 takes a text and is handled by setEportText, which in turn refuses functions 1
    // to 10.
    if (f == 11) {
        reportSourceMessage(MessageId::SimpleNumericConstantExpected, QByteArray(), 0, SeverityError);
        return;
    }
    ProgramSettings &program = settings();
    if (f == 2 || f == 3) {
        if (n < 0 || n > maximumLogicPort) {
            reportSourceMessage(MessageId::LogicPortInvalid, QByteArray(), 0, SeverityError);
            return;
        }
        const uint32_t slot = operandSlotIndex(int(n));
        if (f == 2) {
            program.put(Offset::eportPort2Slot, slot & 0xFF, 4);
            program.put(Offset::eportPort2, uint32_t(n), 1);
        } else {
            program.put(Offset::eportPort3Slot, slot, 4);
            program.put(Offset::eportPort3, uint32_t(n), 1);
        }
        // This check follows the range check, which makes the cast to int lossless.
        if (!eportCapable(int(n)))
            reportSourceMessage(MessageId::PortNotForEport, QByteArray(), 0, SeverityError);
        return;
    }
    if (f == 1) {
        program.put(Offset::eportFlag, n == 1 ? 0 : 255, 1);
        return;
    }
    // Function 4 lands at byte 113 and function 10 at 119; function 7 goes to 116 and again to
    // 399.
    program.put(Offset::eportFunction4 + int(f) - 4, uint32_t(n), 1);
    if (f == 7)
        program.put(Offset::eportFunction7Copy, uint32_t(n), 1);
}

void setEportText(SymbolEntry *function, SymbolEntry *start, const SymbolEntry *text)
{
    const int64_t f = integerOf(function);
    if (f < 1 || f > 11) {
        reportSourceMessage(MessageId::PseudoFunctionMissing, QByteArray(), 0, SeverityError);
        return;
    }
    if (f != 11) {
        reportSourceMessage(MessageId::StringConstantExpected, QByteArray(), 0, SeverityError);
        return;
    }
    const int64_t from = integerOf(start);
    if (from >= eportTextLength || from < 0) {
        reportNumber(MessageId::ValueTooHigh, eportTextLength);
        return;
    }
    const QByteArray characters = textOf(text);
    // Characters that would pass the end of the text area are dropped: from start 250, only the
    // first six are stored.
    for (int64_t i = 0; i < characters.size() && from + i < eportTextLength; ++i)
        settings().put(Offset::eportText + int(from + i), uint8_t(characters[int(i)]), 1);
}

void setPowerOn(SymbolEntry *function, SymbolEntry *value)
{
    const int64_t f = integerOf(function);
    const int64_t n = integerOf(value);
    if (f < 101 || f > 104) {
        reportSourceMessage(MessageId::PseudoFunctionMissing, QByteArray(), 0, SeverityError);
        return;
    }
    static const int32_t levels[4] = {112, 247, 7, 241};
    // Guards the index into levels; for functions 101 and 104, a value outside 0 to 3 writes
    // nothing.
    const bool mapped = n >= 0 && n <= 3;
    const auto setting = [](int index, int32_t v) { settings().put(Offset::powerOn + 4 * index, uint32_t(v), 4); };
    // The setting is a signed 32-bit number: a value beyond stays at the nearest end.
    const auto clamped = [](int64_t v) { return int32_t(qBound<int64_t>(std::numeric_limits<int32_t>::min(), v, std::numeric_limits<int32_t>::max())); };
    constexpr int a = 0, b = 1, c = 2, d = 3, e = 4;
    switch (f) {
    case 101:
        if (mapped)
            setting(a, levels[n]);
        break;
    case 104:
        if (mapped)
            setting(b, levels[n]);
        break;
    // Values 1 to 3 choose a preset for three slots; any other value leaves those alone and only
    // reaches the last slot, which takes the number itself.
    case 102:
        if (n == 1) {
            setting(b, 7), setting(c, 112), setting(d, 247);
        } else if (n == 2) {
            setting(b, 241), setting(c, 7), setting(d, 7);
        } else if (n == 3) {
            setting(b, 241), setting(c, 241), setting(d, 241);
        }
        setting(e, clamped(n));
        break;
    // Only function 103 gets here, as the range check above has refused everything else.
    default:
        setting(e, clamped(n));
        break;
    }
}

void switchOnVariableInitialisation()
{
    if (systemSupportsInitializations())
        frontendState().variableInitialisation = true;
    else
        reportSourceMessage(MessageId::InitialisationsNotSupported, QByteArray(), 0, SeverityError);
}

void setSettingByte(int offset, SymbolEntry *value)
{
    settings().put(offset, uint32_t(integerOf(value)), 1);
}
