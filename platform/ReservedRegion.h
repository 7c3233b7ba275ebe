#pragma once

#include <cstddef>

// One contiguous range of addresses, reserved at once and filled from its start: what is cut
// from it never moves, so records in it can refer to each other by their distance from its
// start. Reserving takes address space only; pages take memory when first written or
// populated, and read as zeros until then. They stay small pages, so that a working set takes
// memory just ahead of its use and can give it back in small steps. Ranges that grow large
// may take huge pages instead (offerHugePages): on a virtual machine the first touch of each
// small page can cost far more than populating it.
class ReservedRegion
{
public:
    // The region's size and its usable bytes grow in these steps: one call each instead of one
    // per page.
    static constexpr size_t growthStep = 2 * 1024 * 1024;

    // Reserves `size` bytes rounded up to a growth step; start() is null when that fails.
    explicit ReservedRegion(size_t size);
    ~ReservedRegion();
    ReservedRegion(const ReservedRegion &) = delete;
    ReservedRegion &operator=(const ReservedRegion &) = delete;

    char *start() const { return m_start; }
    size_t size() const { return m_size; }
    size_t usable() const { return m_usable; }

    // Makes at least the first `bytes` bytes readable and writable (in growth steps);
    // false, with the region as it was, past its size or when the system refuses.
    bool makeUsable(size_t bytes);
    // The first `bytes` bytes give their memory back and read as zeros again.
    void clear(size_t bytes);

    // A range further up, beyond what makeUsable grows, used on its own (offsets from start,
    // multiples of the page size): openRange makes [from, to) readable and writable, and
    // closeRange gives its memory back so that any access faults until it is opened again.
    bool openRange(size_t from, size_t to);
    void closeRange(size_t from, size_t to);
    // Keeps [from, to) in small pages also where the system would give huge pages unasked;
    // makeUsable does so for what it opens.
    void keepSmallPages(size_t from, size_t to);
    // Offers [from, to) to the system as huge pages: a first write or a populate takes a huge
    // page at a time where the range covers one whole. Where the system gives none, the pages
    // stay small.
    void offerHugePages(size_t from, size_t to);
    // Gives the memory of [from, to), an open range, back while it stays open: its pages read
    // as zeros again, and take memory anew when written.
    void discard(size_t from, size_t to);
    // Gives the pages of [from, to) in a usable part their memory in one call, where the first
    // write to each small page would otherwise fault on its own; they still read as zeros.
    // False where the system cannot: they then fault one by one.
    bool populate(size_t from, size_t to);

private:
    char *m_start = nullptr;
    size_t m_size = 0;
    size_t m_usable = 0;
};
