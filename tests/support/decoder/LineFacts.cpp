/*
 * Checks that the code decoded for one source line contains the constants and variables a test
 * expects of it. The check fetches the line's instructions from the compile, gathers what they
 * carry into one pool of integers, reals and addresses, then looks up each expected value there. A
 * value counts wherever on the line it stands, so neither order nor operand position is tested.
 */
#include "LineFacts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

double realOf(uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Records a field under both readings, since its bytes alone don't tell whether it is signed: with
// width 1, raw 0xFF gives 255 and -1, while 0x7F gives 127 alone. Eight bytes fill the int64_t, so
// one entry is enough.
void addInteger(LineValues &values, uint64_t raw, int width)
{
    const int bits = 8 * width;
    const uint64_t mask = bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
    const uint64_t unsignedValue = raw & mask;
    values.integers.push_back(int64_t(unsignedValue));
    if (bits < 64 && (unsignedValue >> (bits - 1)) != 0)
        values.integers.push_back(int64_t(unsignedValue | ~mask));
}

} // namespace

LineValues LineValues::of(const std::vector<const DecodedInstruction *> &instructions)
{
    LineValues values;
    for (const DecodedInstruction *instruction : instructions) {
        for (uint64_t literal : instruction->literals) {
            addInteger(values, literal, 4);
            values.integers.push_back(int64_t(literal));
        }
        for (const DecodedOperand &operand : instruction->operands) {
            switch (operand.kind) {
            case DecodedOperand::Kind::Immediate:
                // Type bytes 0x20, 0x21 and 0x22 give widths of 1, 2 and 4 bytes through the shift
                // below; 0x23 holds a real instead.
                if (operand.typeByte == 0x23)
                    values.reals.push_back(operand.real);
                else
                    addInteger(values, operand.raw, 1 << (operand.typeByte - 0x20));
                break;
            case DecodedOperand::Kind::Native:
                for (const RecordUse &use : operand.records) {
                    const InstalledRecords::Field *fields = use.record->fields;
                    for (int f = 0; f < 2; ++f) {
                        if (fields[f].present()) {
                            addInteger(values, use.values[f], fields[f].width);
                            values.addresses.push_back(use.values[f]);
                        }
                    }
                    // The second field is the high half: 0x3FF00000 there and 0 in the first make
                    // 1.0.
                    if (fields[0].present() && fields[1].present())
                        values.reals.push_back(realOf(uint64_t(use.values[1]) << 32 | use.values[0]));
                }
                break;
            case DecodedOperand::Kind::PrintCode:
                break;
            default:
                values.addresses.push_back(uint32_t(operand.raw));
                break;
            }
        }
    }
    return values;
}

bool LineValues::hasConstant(double value) const
{
    for (double real : reals) {
        // The sign test keeps 0.0 and -0.0 apart among the reals, as == takes them for equal.
        if (real == value && std::signbit(real) == std::signbit(value))
            return true;
    }
    // Fractions, and NaN, which is unequal to itself, can't match an integer. The bound stays
    // below 2^63, about 9.22e18, so that the cast is defined.
    if (value != std::trunc(value) || std::fabs(value) > 9.0e18)
        return false;
    const auto integer = int64_t(value);
    return std::find(integers.begin(), integers.end(), integer) != integers.end();
}

bool LineValues::hasAddress(uint32_t address) const
{
    return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
}

QString LineFacts::check(const ProgramCompile &compile) const
{
    std::vector<const DecodedInstruction *> instructions;
    if (!compile.sourceLineInstructions(line, instructions))
        return QStringLiteral("line %1 has no line record").arg(line);
    const LineValues values = LineValues::of(instructions);
    QStringList missing;
    for (double constant : constants) {
        if (!values.hasConstant(constant))
            missing.append(QStringLiteral("constant %1").arg(constant, 0, 'g', 17));
    }
    for (const QByteArray &name : variables) {
        // A local hides a global of the same name; the global is tried only when the routine has
        // no such local.
        const RunFileImage::Symbol *symbol = routine.isEmpty() ? nullptr : compile.file.symbol(name, routine);
        if (!symbol)
            symbol = compile.file.symbol(name);
        if (!symbol)
            missing.append(QStringLiteral("variable %1 (no symbol)").arg(QString::fromLatin1(name)));
        else if (!values.hasAddress(symbol->address))
            missing.append(QStringLiteral("variable %1 at 0x%2").arg(QString::fromLatin1(name)).arg(symbol->address, 0, 16));
    }
    return missing.isEmpty() ? QString() : QStringLiteral("line %1 misses %2").arg(line).arg(missing.join(QStringLiteral(", ")));
}
