/*
 * Turns the code section of a run file into a list of instructions with their operands, literals
 * and code addresses, and answers queries on that list. decode() steps over the ROM constants at
 * the front, then walk() drives one Walker through the bytes up to the section's end. A single
 * position p, passed by reference, moves through the Walker's reading methods, while m_end bounds
 * the current instruction. When one of them returns false, the Walker holds the reason and the
 * walk stops. lineInstructions() and targetsHold() read what decode() stored, so decode() has to
 * succeed first.
 */
#include "DecodedCode.h"

#include "LittleEndian.h"

#include <QSet>
#include <algorithm>
#include <cstring>

using LittleEndian::fits;

namespace {

// First byte of an instruction. decode() also searches for it when it can't tell where the
// constants end.
constexpr uint8_t instructionStart = 0x80;
constexpr uint8_t nativeBlock = 0xA8;
// Accepted only in front of a call's arguments; operand() rejects it as an unknown type.
constexpr uint8_t argumentBlock = 0xA9;

// Abstract opcodes by what follows the length field.
enum class Layout {
    Operands,        // operands to the end
    None,            // nothing
    VariableInit,    // start address, entries, end code
    Native,          // one block of native code, then block ends only
    Jump,            // block-leave byte, target
    Condition,       // 0, then-address, 0, else-address, operands
    Loop,            // operands, exit address
    LoopEnd,         // address of the loop's exit field
    Switch,          // count, selector, default, numeric cases
    StringSwitch,    // count, selector, default, string cases
    IndexSwitch,     // lowest, range, selector, default, table
    Call,            // frame size, count, argument code, descriptors, callee
    Handler,         // error-handler target
    HandlerOperands, // error-handler target, operands
    CheckFlash,      // handler, operands, block-leave byte, label
    SystemCall,      // selector; selector 0: handler and operands
    FifoDeclaration, // address, type, size exponent, buffer address
    Fifo,            // FIFO address, operands
    HandlerFifo,     // handler, FIFO address, operands
    Counted,         // item count, operands and print codes
    ConstantPut,     // count, function, auxiliary, main device, items
    ConstantGet,     // function, auxiliary, main device, operands
    Port,            // operands, port
    PortPulse,       // operands, port, mask
    ConstantPort,    // value, port
    ConstantPortPulse,
    PortIn,   // operand, port, mask
    ShiftOut, // two operands, port, two masks
    ShiftIn,  // two operands, port, two masks, flag
    ShutDown, // flag byte, operands
};

// Pairs an opcode, as numbered before the image's translation, with the shape of its body.
struct OpcodeLayout
{
    int opcode;
    Layout layout;
};

// Order is free, since the Walker loads the table into a hash. An opcode absent here ends the walk
// with an error: its length field would allow skipping it, but its operands and targets would go
// unseen.
const OpcodeLayout opcodeLayouts[] = {
    {4, Layout::None},
    {5, Layout::VariableInit},
    {22, Layout::Operands},
    {23, Layout::Operands},
    {24, Layout::Operands},
    {25, Layout::Operands},
    {26, Layout::Operands},
    {27, Layout::Operands},
    {28, Layout::Operands},
    {29, Layout::Operands},
    {30, Layout::Operands},
    {31, Layout::Operands},
    {32, Layout::Operands},
    {33, Layout::ShutDown},
    {34, Layout::Operands},
    {48, Layout::Native},
    {50, Layout::Condition},
    {51, Layout::IndexSwitch},
    {52, Layout::Jump},
    {53, Layout::Loop},
    {54, Layout::LoopEnd},
    {55, Layout::Call},
    {56, Layout::None},
    {60, Layout::Loop},
    {61, Layout::LoopEnd},
    {62, Layout::HandlerOperands},
    {63, Layout::HandlerOperands},
    {64, Layout::HandlerOperands},
    {65, Layout::CheckFlash},
    {66, Layout::Handler},
    {67, Layout::Handler},
    {71, Layout::HandlerOperands},
    {74, Layout::SystemCall},
    {75, Layout::None},
    {76, Layout::Switch},
    {77, Layout::StringSwitch},
    {78, Layout::HandlerOperands},
    {80, Layout::FifoDeclaration},
    {81, Layout::Fifo},
    {82, Layout::Fifo},
    {84, Layout::Fifo},
    {85, Layout::HandlerFifo},
    {86, Layout::HandlerFifo},
    {87, Layout::HandlerFifo},
    {104, Layout::Operands},
    {105, Layout::Operands},
    {106, Layout::Operands},
    {112, Layout::Operands},
    {113, Layout::Operands},
    {114, Layout::Operands},
    {115, Layout::Operands},
    {125, Layout::None},
    {128, Layout::Counted},
    {130, Layout::ConstantPut},
    {131, Layout::Counted},
    {132, Layout::Counted},
    {133, Layout::Counted},
    {134, Layout::Operands},
    {135, Layout::Operands},
    {136, Layout::Operands},
    {144, Layout::ConstantGet},
    {145, Layout::Operands},
    {146, Layout::Operands},
    {147, Layout::Operands},
    {159, Layout::Counted},
    {160, Layout::Operands},
    {161, Layout::Operands},
    {163, Layout::Operands},
    {164, Layout::Operands},
    {165, Layout::None},
    {166, Layout::Operands},
    {167, Layout::Operands},
    {168, Layout::Operands},
    {169, Layout::Operands},
    {170, Layout::Operands},
    {176, Layout::Port},
    {177, Layout::PortIn},
    {178, Layout::Port},
    {179, Layout::Port},
    {180, Layout::Port},
    {181, Layout::PortPulse},
    {184, Layout::ConstantPort},
    {185, Layout::ConstantPort},
    {186, Layout::ConstantPort},
    {187, Layout::ConstantPort},
    {188, Layout::ConstantPortPulse},
    {192, Layout::ShiftOut},
    {193, Layout::ShiftIn},
    {194, Layout::Operands},
    {195, Layout::Operands},
    {196, Layout::Operands},
    {197, Layout::Fifo},
    {253, Layout::Operands},
};

// Like the opcodes above, this is the number before translation and must pass through translated()
// before it is compared with code bytes.
constexpr int variableInitEnd = 254;
const int printCodes[] = {237, 238, 239, 240};

// The result is the index of the magic plus one, so "GI" gives 1 and "G4" gives 5. 0 means no
// match, which decode() reports as an error.
int generationOfMagic(const QByteArray &magic)
{
    const char *const magics[] = {"GI", "G2", "G3", "GP", "G4"};
    for (int g = 0; g < 5; ++g) {
        if (magic == magics[g])
            return g + 1;
    }
    return 0;
}

// Reads instructions from one code section. It keeps no position of its own: the caller's p
// carries over from one instruction() call to the next. The code and the records are held by
// reference and must outlive it.
class Walker
{
public:
    Walker(const QByteArray &code, uint32_t base, int generation, int lengthWidth, const InstalledRecords &records)
        : m_code(code)
        , m_base(base)
        , m_generation(generation)
        , m_lengthWidth(lengthWidth)
        , m_records(records)
    {
        // Keyed by the byte found in the code, while the stored entry keeps the untranslated
        // opcode. If the image maps 5 to 9, a 9 in the code finds the entry whose opcode is 5.
        for (const OpcodeLayout &entry : opcodeLayouts)
            m_layouts.insert(records.translated(uint8_t(entry.opcode)), entry);
        for (int code : printCodes)
            m_printCodes.insert(records.translated(uint8_t(code)));
        // With a two-byte length field the header in front of the body takes 1 + 1 + 2 = 4 bytes
        // on generation 1, and 1 + 3 + 2 = 6 on later ones.
        m_opcodeWidth = generation >= 2 ? 3 : 1;
    }

    // One instruction at position p; false with the reason when the bytes there are none.
    bool instruction(int &p, DecodedInstruction &out)
    {
        // Clears whatever the caller's object held, as the methods below append to its vectors.
        out = DecodedInstruction();
        out.address = addressOf(p);
        // The size check comes first, so the marker byte is read only when the whole header lies
        // inside the code.
        if (!has(p, 1 + m_opcodeWidth + m_lengthWidth) || uint8_t(m_code[p]) != instructionStart)
            return failAt(p, QStringLiteral("no instruction start"));
        const uint64_t raw = value(p + 1, m_opcodeWidth);
        const auto layout = m_layouts.constFind(uint8_t(raw));
        // A three-byte opcode field must have zeros in its upper two bytes. The hash key is cut to
        // eight bits, so without this test 0x105 would pass for 5.
        if (raw > 0xFF || layout == m_layouts.constEnd())
            return failAt(p, QStringLiteral("unknown opcode %1").arg(raw));
        // Callers see the untranslated number, which lets targetsHold() compare with fixed opcodes
        // whatever the image's translation is.
        out.opcode = layout->opcode;
        const int lengthAt = p + 1 + m_opcodeWidth;
        const uint64_t length = value(lengthAt, m_lengthWidth);
        const int body = lengthAt + m_lengthWidth;
        // A four-byte length above the int range turns negative in the cast, and has() refuses
        // negative counts.
        if (!has(body, int(length)))
            return failAt(p, QStringLiteral("length %1 runs past the code").arg(length));
        // Must be set before the body is read, because the reading methods check their fields
        // against it.
        m_end = body + int(length);
        p = body;
        if (!operandsOf(layout->layout, p, out))
            return false;
        // Proves that the layout fits: a body with bytes left over is refused, as is one whose
        // last native record ran beyond the end. A jump of length 5 whose body starts at 4 has
        // m_end 9, and p must arrive exactly there.
        if (p != m_end)
            return failAt(p, QStringLiteral("opcode %1 leaves %2 bytes undecoded").arg(out.opcode).arg(m_end - p));
        out.end = addressOf(m_end);
        return true;
    }

    QString reason() const { return m_reason; }

private:
    uint32_t addressOf(int p) const { return m_base + uint32_t(p); }
    bool has(int p, int n) const { return n >= 0 && fits(m_code, uint64_t(p), uint64_t(n)); }
    uint64_t value(int p, int width) const { return LittleEndian::value(m_code, uint64_t(p), width); }
    uint8_t byte(int p) const { return uint8_t(m_code[p]); }

    // Returns false so that a caller can report and leave in one statement. A later call replaces
    // the earlier reason, as a missing call argument does with operand()'s own message.
    bool failAt(int p, const QString &text)
    {
        m_reason = QStringLiteral("at 0x%1: %2").arg(addressOf(p), 0, 16).arg(text);
        return false;
    }

    // Reads a field of known width that has no type byte. With constant set to false the bytes are
    // checked and stepped over but not stored, which keeps counts, modes and block-leave bytes out
    // of the literals.
    bool literal(int &p, int width, DecodedInstruction &out, bool constant = true)
    {
        if (p + width > m_end)
            return failAt(p, QStringLiteral("a field runs past its instruction"));
        if (constant)
            out.literals.push_back(value(p, width));
        p += width;
        return true;
    }

    // Keeps the address of the field as well as its content, since targetsHold() needs both to
    // judge an address that must point right behind itself.
    bool target(int &p, CodeTarget::Kind kind, DecodedInstruction &out)
    {
        if (p + 4 > m_end)
            return failAt(p, QStringLiteral("a code address runs past its instruction"));
        out.targets.push_back({kind, addressOf(p), uint32_t(value(p, 4))});
        p += 4;
        return true;
    }

    // Reads operands until p reaches end, which may lie before m_end when fixed fields follow.
    bool operandsTo(int &p, int end, DecodedInstruction &out)
    {
        while (p < end) {
            if (!operand(p, out))
                return false;
        }
        // operand() checks itself against m_end alone, so one could swallow the fixed fields
        // behind end. The test also catches a body too short for those fields: a loop body of 2
        // bytes puts end 2 bytes before p.
        if (p != end)
            return failAt(p, QStringLiteral("an operand runs past its place"));
        return true;
    }

    // Reads the mode byte and what depends on it. Modes 96 and 202 are followed by two skipped
    // bytes and a code address; any other mode is the single byte.
    bool handler(int &p, DecodedInstruction &out)
    {
        if (p >= m_end)
            return failAt(p, QStringLiteral("no error-handler mode"));
        const uint8_t mode = byte(p++);
        if (mode == 96 || mode == 202) {
            if (!literal(p, 2, out, false))
                return false;
            return target(p, CodeTarget::Kind::Instruction, out);
        }
        return true;
    }

    // Reads the body according to its layout and leaves p behind the last byte used. The && chains
    // evaluate from left to right, so their order is the order of the fields in the code, and the
    // first failure stops the reading.
    bool operandsOf(Layout layout, int &p, DecodedInstruction &out)
    {
        switch (layout) {
        case Layout::None:
            return true;
        case Layout::Operands:
            return operandsTo(p, m_end, out);
        case Layout::VariableInit: {
            if (!target(p, CodeTarget::Kind::FollowingBytes, out))
                return false;
            // The entries list variables; the block ends with the end code.
            if (m_end - p < m_opcodeWidth || value(m_end - m_opcodeWidth, m_opcodeWidth) != m_records.translated(variableInitEnd))
                return failAt(p, QStringLiteral("variable initialisation without its end code"));
            // The entries are stepped over undecoded. Only the end code in the last opcode-wide
            // field is checked, so nothing about the variables reaches the result.
            p = m_end;
            return true;
        }
        case Layout::Native: {
            DecodedOperand block;
            if (p >= m_end || byte(p) != nativeBlock)
                return failAt(p, QStringLiteral("no native block"));
            if (!native(p, block))
                return false;
            // Just the first block becomes an operand; the repeated end records behind it leave no
            // trace in the result.
            out.operands.push_back(block);
            // A filler block repeats its end record up to its length.
            while (p < m_end) {
                // Compared by pointer, which works because match() and blockEnd() hand out the
                // same stored record. Bytes matching nothing give null and are refused too.
                const InstalledRecords::Record *record = m_records.match(m_code, p);
                if (record != m_records.blockEnd())
                    return failAt(p, QStringLiteral("bytes behind a native block"));
                // A repeat that crosses m_end ends the loop here and is then refused by
                // instruction(), which wants p to equal m_end.
                p += record->code.size();
            }
            return true;
        }
        case Layout::Jump:
            // The block-leave byte is optional and shows only in the length: 5 bytes left mean
            // byte and address, 4 mean the address alone.
            if (m_end - p == 5 && !literal(p, 1, out, false))
                return false;
            return target(p, CodeTarget::Kind::Instruction, out);
        case Layout::Condition:
            return literal(p, 1, out, false) && target(p, CodeTarget::Kind::Instruction, out) && literal(p, 1, out, false)
                   && target(p, CodeTarget::Kind::Instruction, out) && operandsTo(p, m_end, out);
        case Layout::Loop:
            // The exit address takes the last four bytes of the instruction. targetsHold() relies
            // on that place when it computes the field's address as end - 4.
            return operandsTo(p, m_end - 4, out) && target(p, CodeTarget::Kind::Instruction, out);
        case Layout::LoopEnd:
            // The address names the exit field inside a loop instruction and not an instruction
            // start, hence a kind of its own.
            return target(p, CodeTarget::Kind::LoopExitField, out);
        case Layout::Switch:
        case Layout::StringSwitch: {
            // The case count is skipped without being used; the loop below runs on the bytes left.
            // The default's address is the first target, ahead of those of the cases.
            if (!literal(p, 2, out, false) || !operand(p, out) || !target(p, CodeTarget::Kind::Instruction, out))
                return false;
            while (p < m_end) {
                // A case begins with the size of its value. The bytes 02 05 00 and an address give
                // the literal 5 and one target.
                const int width = byte(p++);
                if (layout == Layout::Switch && width != 1 && width != 2 && width != 4)
                    return failAt(p - 1, QStringLiteral("case width %1").arg(width));
                // The text of a string case is stepped over and not recorded, so a string switch
                // yields targets but no case literals.
                if (!literal(p, width, out, layout == Layout::Switch) || !target(p, CodeTarget::Kind::Instruction, out))
                    return false;
            }
            return true;
        }
        case Layout::IndexSwitch: {
            // Both values are picked up before literal() moves p past them. The lowest one is
            // stored by literal(), while the range is needed for the table size.
            const uint64_t lowest = value(p, 2);
            const int range = int(value(p + 2, 2));
            if (!literal(p, 2, out) || !literal(p, 2, out, false) || !operand(p, out) || !target(p, CodeTarget::Kind::Instruction, out))
                return false;
            // The literals hold the lowest and the highest index, not the range. Lowest 3 and
            // range 4 give 3 and 7.
            out.literals.push_back(lowest + uint64_t(range));
            // The bound is inclusive: range 4 means five table entries, for the indices 3 to 7 in
            // the example above. With the default, six targets result.
            for (int i = 0; i <= range; ++i) {
                if (!target(p, CodeTarget::Kind::Instruction, out))
                    return false;
            }
            return true;
        }
        case Layout::Call: {
            if (!literal(p, 2, out, false) || p >= m_end)
                return failAt(p, QStringLiteral("call without its count"));
            // Number of argument descriptors. The block of argument code, if present, is not
            // counted in it.
            const int count = byte(p++);
            // Behind the count the callee's address ends the instruction; anything before it is
            // the arguments' code and their descriptors.
            if (p < m_end - 4 && byte(p) == argumentBlock) {
                DecodedOperand block;
                if (!native(p, block))
                    return false;
                out.operands.push_back(block);
            }
            for (int i = 0; i < count; ++i) {
                // The last four bytes belong to the callee, so an argument must begin before them.
                // This turns a count that is too high into an error where the address would
                // otherwise be read as a descriptor.
                if (p >= m_end - 4 || !operand(p, out))
                    return failAt(p, QStringLiteral("call argument %1 of %2 missing").arg(i + 1).arg(count));
            }
            return target(p, CodeTarget::Kind::Instruction, out);
        }
        case Layout::Handler:
            return handler(p, out);
        case Layout::HandlerOperands:
            return handler(p, out) && operandsTo(p, m_end, out);
        case Layout::CheckFlash:
            return handler(p, out) && operandsTo(p, m_end - 5, out) && literal(p, 1, out, false)
                   && target(p, CodeTarget::Kind::Instruction, out);
        case Layout::SystemCall: {
            const uint64_t selector = value(p, 2);
            if (!literal(p, 2, out, false))
                return false;
            // For another selector the body must end here; further bytes make instruction() fail.
            if (selector == 0)
                return handler(p, out) && operandsTo(p, m_end, out);
            return true;
        }
        case Layout::FifoDeclaration:
            return literal(p, 4, out, false) && literal(p, 1, out, false) && literal(p, 1, out, false)
                   && literal(p, 4, out, false);
        case Layout::Fifo:
            return literal(p, 4, out, false) && operandsTo(p, m_end, out);
        case Layout::HandlerFifo:
            return handler(p, out) && literal(p, 4, out, false) && operandsTo(p, m_end, out);
        case Layout::Counted:
            return literal(p, 1, out, false) && operandsTo(p, m_end, out);
        case Layout::ConstantPut:
            return literal(p, 1, out, false) && literal(p, 2, out) && literal(p, 4, out) && literal(p, 2, out)
                   && operandsTo(p, m_end, out);
        case Layout::ConstantGet:
            return literal(p, 2, out) && literal(p, 4, out) && literal(p, 2, out) && operandsTo(p, m_end, out);
        case Layout::Port:
            // The port has no type byte and is found from the end. Operands may fill all but the
            // last four bytes, and the port becomes the last literal.
            return operandsTo(p, m_end - 4, out) && literal(p, 4, out);
        case Layout::PortPulse:
            return operandsTo(p, m_end - 5, out) && literal(p, 4, out) && literal(p, 1, out);
        case Layout::ConstantPort:
        case Layout::ConstantPortPulse: {
            // The width of the value isn't written anywhere and follows from the length. A body of
            // 6 bytes gives 6 - 4 = 2 for a plain port write, and 6 - 4 - 1 = 1 when a mask byte
            // follows the port.
            const int width = m_end - p - 4 - (layout == Layout::ConstantPortPulse ? 1 : 0);
            if (width != 1 && width != 2 && width != 4)
                return failAt(p, QStringLiteral("a constant port value of %1 bytes").arg(width));
            return literal(p, width, out) && literal(p, 4, out) && (layout == Layout::ConstantPort || literal(p, 1, out));
        }
        case Layout::PortIn:
            return operandsTo(p, m_end - 5, out) && literal(p, 4, out) && literal(p, 1, out);
        case Layout::ShiftOut:
        case Layout::ShiftIn:
            // The number of operands is fixed at two, so no end needs computing. Both masks are
            // skipped, while the port and the flag of ShiftIn are stored as literals.
            return operand(p, out) && operand(p, out) && literal(p, 4, out) && literal(p, 1, out, false)
                   && literal(p, 1, out, false) && (layout == Layout::ShiftOut || literal(p, 1, out));
        case Layout::ShutDown:
            return literal(p, 1, out, false) && operandsTo(p, m_end, out);
        }
        // Each case above returns, so only a value outside Layout arrives here.
        return failAt(p, QStringLiteral("no layout"));
    }

    // A descriptor, a native block or a print code.
    bool operand(int &p, DecodedInstruction &out)
    {
        if (p >= m_end)
            return failAt(p, QStringLiteral("an operand missing"));
        // Filled in piece by piece and appended only once it is complete, so a failed operand
        // never shows up in the instruction.
        DecodedOperand o;
        o.address = addressOf(p);
        const uint8_t type = byte(p);
        o.typeByte = type;
        // Tested ahead of the type ranges, so a byte that the image uses as a print code is never
        // taken for a descriptor.
        if (m_printCodes.contains(type)) {
            o.kind = DecodedOperand::Kind::PrintCode;
            o.raw = type;
            ++p;
            out.operands.push_back(o);
            return true;
        }
        // native() sets kind, address and type byte itself and moves p behind the block.
        if (type == nativeBlock) {
            if (!native(p, o))
                return false;
            out.operands.push_back(o);
            return true;
        }
        // Width of a string's length in a descriptor. It depends on the generation alone and is
        // unrelated to m_lengthWidth, the width of the instruction's length field.
        const int lengthWidth = m_generation >= 2 ? 4 : 2;
        int width = 0;
        int sizeWidth = 0;
        if (type >= 0x20 && type <= 0x23) {
            o.kind = DecodedOperand::Kind::Immediate;
            // The two low bits of the type choose the size: 0x20 takes 1 byte, 0x21 takes 2, 0x22
            // takes 4 and 0x23 takes 8.
            width = 1 << (type - 0x20);
        } else if (type >= 0x40 && type <= 0x43) {
            o.kind = DecodedOperand::Kind::Global;
            width = 4;
        } else if (type >= 0xC0 && type <= 0xC3) {
            o.kind = DecodedOperand::Kind::Local;
            width = 2;
        } else if (type == 0xA1) {
            o.kind = DecodedOperand::Kind::Reference;
            width = 2;
        } else if ((type >= 0x58 && type <= 0x5B) || (type >= 0x4C && type <= 0x4F)) {
            o.kind = DecodedOperand::Kind::GlobalArray;
            width = 4;
        } else if ((type >= 0xD8 && type <= 0xDB) || (type >= 0xCC && type <= 0xCF)) {
            o.kind = DecodedOperand::Kind::LocalArray;
            width = 2;
        } else if (type == 0x48) {
            o.kind = DecodedOperand::Kind::GlobalString;
            sizeWidth = lengthWidth;
            width = 4;
        } else if (type == 0xC8) {
            o.kind = DecodedOperand::Kind::LocalString;
            sizeWidth = lengthWidth;
            width = 2;
        } else if (type == 0x68) {
            o.kind = DecodedOperand::Kind::StringConstant;
            sizeWidth = lengthWidth;
            width = 4;
        } else if (type >= 0x54 && type <= 0x57) {
            o.kind = DecodedOperand::Kind::Fifo;
            width = 4;
        } else {
            return failAt(p, QStringLiteral("unknown operand type 0x%1").arg(type, 2, 16, QLatin1Char('0')));
        }
        ++p;
        // Checks the length and the value together before either is read. sizeWidth stays 0 for
        // kinds that carry no string length.
        if (p + sizeWidth + width > m_end)
            return failAt(p, QStringLiteral("operand 0x%1 runs past its instruction").arg(type, 2, 16, QLatin1Char('0')));
        o.stringSize = uint32_t(value(p, sizeWidth));
        p += sizeWidth;
        o.raw = value(p, width);
        if (type == 0x23) {
            // Reinterprets the eight bytes as a double without converting them; raw keeps the same
            // bits for exact comparison.
            std::memcpy(&o.real, &o.raw, sizeof o.real);
        }
        p += width;
        out.operands.push_back(o);
        return true;
    }

    // 0xA8 or 0xA9, zero bytes up to a multiple of 4 on generations 3 to 5, records up to the
    // one that ends the block.
    bool native(int &p, DecodedOperand &o)
    {
        // Shared by plain blocks and call arguments, so the marker is kept in typeByte to tell
        // 0xA8 from 0xA9. The caller has already checked that p is inside the instruction.
        o.kind = DecodedOperand::Kind::Native;
        o.address = addressOf(p);
        o.typeByte = byte(p);
        ++p;
        if (m_generation >= 3) {
            // Alignment counts in code addresses, base included, not in offsets into the section.
            // If the byte behind the marker has address 0x1001, three zero bytes must follow and
            // the records begin at 0x1004.
            while (addressOf(p) % 4 != 0) {
                if (p >= m_end || byte(p) != 0)
                    return failAt(p, QStringLiteral("a native block not aligned by zero bytes"));
                ++p;
            }
        }
        // Ends by the block-end record, as a block states no length of its own. Installed records
        // have at least one byte of code, so each round moves p on.
        while (true) {
            if (p >= m_end)
                return failAt(p, QStringLiteral("a native block without its end"));
            const InstalledRecords::Record *record = m_records.match(m_code, p);
            if (!record)
                return failAt(p, QStringLiteral("bytes of no installed record"));
            // match() looks at the whole section and knows nothing of m_end, so a record can fit
            // the bytes and still reach into the next instruction.
            if (p + record->code.size() > m_end)
                return failAt(p, QStringLiteral("a record runs past its instruction"));
            RecordUse use;
            use.record = record;
            use.address = addressOf(p);
            for (int f = 0; f < 2; ++f) {
                const InstalledRecords::Field &field = record->fields[f];
                // A field that doesn't lie wholly inside the record's code is passed over, and its
                // value stays 0. Subtracting the addend gives back the plain operand: a stored
                // 0x14 with addend 4 yields 0x10.
                if (field.present() && field.position >= 0 && field.position + field.width <= record->code.size())
                    use.values[f] = uint32_t(value(p + field.position, field.width) - field.addend);
            }
            o.records.push_back(use);
            p += record->code.size();
            if (record == m_records.blockEnd())
                return true;
        }
    }

    const QByteArray &m_code;
    uint32_t m_base;
    int m_generation;
    int m_lengthWidth;
    int m_opcodeWidth = 1;
    const InstalledRecords &m_records;
    QHash<uint8_t, OpcodeLayout> m_layouts;
    QSet<uint8_t> m_printCodes;
    // Position behind the current instruction, valid from the moment instruction() has read the
    // length.
    int m_end = 0;
    QString m_reason;
};

// The bytes a ROM constant takes at the start of the code, when its symbol tells; -1 otherwise.
int romConstantExtent(const RunFileImage::Symbol &symbol, const QByteArray &code, int at, int lengthWidth)
{
    constexpr uint16_t arrayKind = 435;
    constexpr uint16_t stringArrayKind = 436;
    constexpr uint16_t stringKind = 437;
    // The constant starts with a length, and that many bytes follow it. With a four-byte length
    // field holding 20, the extent is 4 + 20 = 24.
    if (symbol.kind == stringKind)
        return lengthWidth + int(LittleEndian::value(code, uint64_t(at), lengthWidth));
    // The length is read from the first element and applied to them all. Three elements of length
    // 10 with a four-byte length field take 3 * (4 + 10) = 42 bytes.
    if (symbol.kind == stringArrayKind && !symbol.dimensions.empty()) {
        uint64_t count = 1;
        for (uint32_t d : symbol.dimensions)
            count *= d;
        return int(count * uint64_t(lengthWidth + int(LittleEndian::value(code, uint64_t(at), lengthWidth))));
    }
    const int widths[] = {1, 2, 4, 8};
    // Only types 0 to 3 have a known width. The -1 makes decode() search for the start of the
    // code.
    if (symbol.type > 3)
        return -1;
    if (symbol.kind == arrayKind) {
        if (symbol.dimensions.empty())
            return -1;
        // Dimensions multiply: 2 by 5 elements of type 2 take 10 * 4 = 40 bytes.
        uint64_t count = 1;
        for (uint32_t d : symbol.dimensions)
            count *= d;
        return int(count * uint64_t(widths[symbol.type]));
    }
    return widths[symbol.type];
}

} // namespace

// Starts from an empty object, so nothing of an earlier call survives. After a failed walk the
// instructions decoded up to that point remain, so the result counts only when true is returned.
// The reason may be null.
bool DecodedCode::decode(const RunFileImage &file, const InstalledRecords &records, const Options &options, QString *reason)
{
    *this = DecodedCode();
    m_generation = generationOfMagic(file.magic);
    if (m_generation == 0) {
        if (reason)
            *reason = QStringLiteral("not a run file of a generation");
        return false;
    }
    const RunFileImage::Section *code = file.section(".OVCODE");
    if (!code) {
        if (reason)
            *reason = QStringLiteral("no code section");
        return false;
    }
    // ROM constants stand in front of the code.
    const int lengthWidth = m_generation >= 2 ? 4 : 2;
    // Offset into the section of the first byte not yet claimed by a constant.
    int from = 0;
    bool known = true;
    // Symbols may be listed in any order, so the list is scanned again until a pass moves nothing.
    // With a constant at offset 4 listed before one at offset 0, the first pass finds the one at
    // 0, the second the one at 4, and the third ends the loop.
    for (bool moved = true; moved && known;) {
        moved = false;
        for (const RunFileImage::Symbol &symbol : file.symbols) {
            if (symbol.address == code->address + uint32_t(from) && from < code->bytes.size()) {
                const int extent = romConstantExtent(symbol, code->bytes, from, lengthWidth);
                if (extent < 0) {
                    // Constants already measured still count: the search below begins at the
                    // offset reached so far.
                    known = false;
                    break;
                }
                from += extent;
                moved = true;
            }
        }
    }
    QString why;
    int start = from;
    // Behind a constant of unknown size the code starts at the first place from which it decodes.
    for (;;) {
        // A start is accepted only if the walk from there reaches the very end of the section,
        // which makes a chance 0x80 inside a constant unlikely to pass.
        if (walk(*code, records, options, start, &why))
            break;
        // When all sizes were known the start is certain, so a failure is a real decoding error
        // and trying other places would hide it.
        if (known) {
            if (reason)
                *reason = why;
            return false;
        }
        // Moves to the next marker byte behind the failed start. The search ends when none is
        // left, and the reason then quotes the last attempt.
        start = code->bytes.indexOf(char(instructionStart), start + 1);
        if (start < 0) {
            if (reason)
                *reason = QStringLiteral("no code behind the constants: ") + why;
            return false;
        }
    }
    m_codeStart = code->address + uint32_t(start);

    for (const RunFileImage::LineRecord &line : file.lines) {
        // Only records of kind 0 with a line number count as statements; others would split the
        // ranges that lineInstructions() builds.
        if (line.kind != 0 || line.line == 0)
            continue;
        // A line may have several records. The lowest address becomes its start, whatever their
        // order.
        const auto known = m_lineStarts.find(line.line);
        if (known == m_lineStarts.end() || line.value < known->second)
            m_lineStarts[line.line] = line.value;
        // Every counted record adds its address, even when it isn't the line's first, so later
        // stretches of the same line also bound their neighbours.
        m_statementAddresses.push_back(line.value);
    }
    // upper_bound() in lineInstructions() needs the sorted order. The sort also has to come before
    // unique(), which drops only adjacent duplicates.
    std::sort(m_statementAddresses.begin(), m_statementAddresses.end());
    m_statementAddresses.erase(std::unique(m_statementAddresses.begin(), m_statementAddresses.end()), m_statementAddresses.end());
    return true;
}

// Decodes from the offset up to the section's end and stops at the first failure. An offset at or
// behind the end gives an empty list and true.
bool DecodedCode::walk(const RunFileImage::Section &code, const InstalledRecords &records, const Options &options, int from,
                       QString *reason)
{
    // decode() may call this for several starts, so the remains of a failed attempt have to go
    // first.
    m_instructions.clear();
    m_byAddress.clear();
    Walker walker(code.bytes, code.address, m_generation, options.lengthFieldWidth, records);
    for (int p = from; p < code.bytes.size();) {
        DecodedInstruction instruction;
        if (!walker.instruction(p, instruction)) {
            if (reason)
                *reason = walker.reason();
            return false;
        }
        // The size before the push is the index the instruction is about to get. Indices stay
        // valid while the vector grows, which pointers would not.
        m_byAddress[instruction.address] = m_instructions.size();
        m_instructions.push_back(std::move(instruction));
    }
    return true;
}

// Returns pointers into m_instructions, good until the next decode(). A line without a statement
// record gives an empty result.
std::vector<const DecodedInstruction *> DecodedCode::lineInstructions(uint32_t line) const
{
    std::vector<const DecodedInstruction *> result;
    const auto start = m_lineStarts.find(line);
    if (start == m_lineStarts.end())
        return result;
    // Finds the first statement address above the line's start. With statements at 0x100, 0x120
    // and 0x140, the line starting at 0x120 gets the instructions from 0x120 up to but not
    // including 0x140.
    const auto next = std::upper_bound(m_statementAddresses.begin(), m_statementAddresses.end(), start->second);
    // Behind the last statement there is no bound, so its line takes all remaining instructions.
    const uint32_t end = next == m_statementAddresses.end() ? UINT32_MAX : *next;
    for (auto it = m_byAddress.lower_bound(start->second); it != m_byAddress.end() && it->first < end; ++it)
        result.push_back(&m_instructions[it->second]);
    return result;
}

// Works in two passes: the exit fields of all loops are collected first, as a loop end may be
// checked only against the complete set.
bool DecodedCode::targetsHold(QString *reason) const
{
    QSet<uint32_t> loopExits;
    for (const DecodedInstruction &instruction : m_instructions) {
        // These are the two opcodes with Layout::Loop, whose exit address fills the last four
        // bytes. Another opcode given that layout has to be added here as well.
        if (instruction.opcode == 53 || instruction.opcode == 60)
            loopExits.insert(instruction.end - 4);
    }
    // A jump may lead right behind the last instruction, where none is listed in m_byAddress.
    const uint32_t codeEnd = m_instructions.empty() ? m_codeStart : m_instructions.back().end;
    for (const DecodedInstruction &instruction : m_instructions) {
        for (const CodeTarget &target : instruction.targets) {
            bool holds = false;
            switch (target.kind) {
            case CodeTarget::Kind::Instruction:
                holds = m_byAddress.count(target.target) != 0 || target.target == codeEnd;
                break;
            case CodeTarget::Kind::LoopExitField:
                holds = loopExits.contains(target.target);
                break;
            case CodeTarget::Kind::FollowingBytes:
                // The address must name the byte behind its own four bytes: written at 0x200, it
                // has to be 0x204.
                holds = target.target == target.field + 4;
                break;
            }
            if (!holds) {
                if (reason)
                    *reason = QStringLiteral("the address 0x%1 at 0x%2 (opcode %3) lands on no instruction")
                                  .arg(target.target, 0, 16)
                                  .arg(target.field, 0, 16)
                                  .arg(instruction.opcode);
                return false;
            }
        }
    }
    return true;
}
