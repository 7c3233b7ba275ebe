#pragma once

#include <cstddef>
#include <cstdint>

// Links between the records of a compile, as 32-bit distances into the current arena's
// region in units of 4 bytes (every linked record is at least 4-aligned): half a pointer,
// in the most numerous records of a compile. A link converts to and from a pointer, so
// that `node->next->type`, `IrNode *n = node->next` and `node->next = other` read as
// with pointers; only records of the current arena can be linked.
namespace RecordLinks {

constexpr uintptr_t unit = 4;
// The most bytes a region may span for its links to fit 32 bits.
constexpr size_t reach = size_t(UINT32_MAX - 1) * unit;

// The current arena's region, kept here rather than in a state struct: every link the
// compiler follows adds base to it, one load from a fixed address.

// One unit below the region, so that no record's link is 0, which stands for null.
extern uintptr_t base;
// The region's size: the bytes past base + unit that links reach.
extern uintptr_t span;

// The region of the arena made current; none (every record outside it) for null.
void setRegion(const char *start, size_t size);
// A record that cannot be linked ends the compile with a fatal message; 0 should the report
// return. Out of line and cold: every link store inlines the test, and the report inlined
// with it would give each of them a stack frame.
__attribute__((noinline, cold)) uint32_t outsideRegion();

inline uint32_t encode(const void *record)
{
    const uintptr_t offset = reinterpret_cast<uintptr_t>(record) - base;
    if (offset - unit < span && offset % unit == 0)
        return uint32_t(offset / unit);
    return record ? outsideRegion() : 0;
}

inline void *decode(uint32_t link)
{
    return link ? reinterpret_cast<void *>(base + uintptr_t(link) * unit) : nullptr;
}

} // namespace RecordLinks

// What every link holds and does whatever it links: its 32 bits and the test for null.
class RecordLinkBase
{
public:
    // A test for null needs no decoding.
    explicit operator bool() const { return m_link != 0; }

protected:
    RecordLinkBase() = default;
    explicit RecordLinkBase(const void *record)
        : m_link(RecordLinks::encode(record))
    {
    }
    void setRecord(const void *record) { m_link = RecordLinks::encode(record); }
    void *record() const { return RecordLinks::decode(m_link); }

    uint32_t m_link = 0;
};

template <typename T>
class RecordLink : public RecordLinkBase
{
public:
    RecordLink() = default;
    RecordLink(std::nullptr_t) { }
    // Explicit, so that a choice between a link and a pointer (`a ? node->next : node`) is a
    // pointer.
    explicit RecordLink(T *record)
        : RecordLinkBase(record)
    {
    }
    RecordLink &operator=(T *record)
    {
        setRecord(record);
        return *this;
    }
    operator T *() const { return static_cast<T *>(record()); }
    // Only a record is dereferenced: no test for null.
    T *operator->() const { return reinterpret_cast<T *>(RecordLinks::base + uintptr_t(m_link) * RecordLinks::unit); }
};

// An untyped link, as a void pointer: it converts to any record type with static_cast. Where
// a record carries a small number instead of a link, the number is kept as it is.
template <>
class RecordLink<void> : public RecordLinkBase
{
public:
    RecordLink() = default;
    RecordLink(std::nullptr_t) { }
    explicit RecordLink(void *record)
        : RecordLinkBase(record)
    {
    }
    RecordLink &operator=(void *record)
    {
        setRecord(record);
        return *this;
    }
    operator void *() const { return record(); }
    template <typename T>
    explicit operator T *() const
    {
        return static_cast<T *>(record());
    }

    static RecordLink fromNumber(int32_t value)
    {
        RecordLink link;
        link.m_link = uint32_t(value);
        return link;
    }
    int32_t number() const { return int32_t(m_link); }
};
static_assert(sizeof(RecordLink<void>) == 4, "a link fits 32 bits");
