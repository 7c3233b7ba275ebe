#pragma once

#include <cstdint>
#include <vector>

struct Operand;
struct SymbolEntry;

// While a CALL computes its arguments the callee's frame is already pushed, so the caller's
// locals and reference parameters lie `amount` bytes further from the frame base. While it
// lives, every such variable, string variable or array named in the operand trees it was
// given carries its frame offset moved by that amount; each symbol is moved once however
// often it is named, and moved back when it dies.
class LocalOffsetShift
{
public:
    explicit LocalOffsetShift(uint32_t amount);
    ~LocalOffsetShift();
    LocalOffsetShift(const LocalOffsetShift &) = delete;
    LocalOffsetShift &operator=(const LocalOffsetShift &) = delete;

    void add(const Operand *tree);

private:
    uint32_t m_amount;
    std::vector<SymbolEntry *> m_moved;
};
