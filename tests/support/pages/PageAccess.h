#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// Whether the process may read the byte: the system refuses to copy from a page without
// access instead of letting the process fault.
inline bool readable(const char *byte)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    const bool copied = write(pipeEnds[1], byte, 1) == 1;
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return copied;
}

inline size_t pageSize()
{
    return size_t(sysconf(_SC_PAGESIZE));
}

// How many bytes of the pages of [bytes, bytes + n) take memory; SIZE_MAX when the system
// cannot tell.
inline size_t residentBytes(const char *bytes, size_t n)
{
    const size_t page = pageSize();
    std::vector<unsigned char> states((n + page - 1) / page);
    if (mincore(const_cast<char *>(bytes), n, states.data()) != 0)
        return SIZE_MAX;
    return page * size_t(std::count_if(states.begin(), states.end(), [](unsigned char state) { return state & 1; }));
}

// The bytes of address space the process has mapped, or 0 where the system does not say.
inline size_t mappedBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, 7, "VmSize:") == 0)
            return size_t(std::strtoull(line.c_str() + 7, nullptr, 10)) * 1024;
    }
    return 0;
}

// Limits the process's address space to `bytes` while it lives, and restores the limit before
// it after. It is not applied where the limit is already lower (the test then skips) or
// cannot be set.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(size_t bytes)
    {
        if (getrlimit(RLIMIT_AS, &m_saved) != 0)
            return;
        m_alreadyLower = m_saved.rlim_cur != RLIM_INFINITY && m_saved.rlim_cur < bytes;
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        m_applied = !m_alreadyLower && setrlimit(RLIMIT_AS, &limited) == 0;
    }
    ~AddressSpaceLimit()
    {
        if (m_applied)
            setrlimit(RLIMIT_AS, &m_saved);
    }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;

    bool alreadyLower() const { return m_alreadyLower; }
    bool applied() const { return m_applied; }

private:
    rlimit m_saved{};
    bool m_alreadyLower = false;
    bool m_applied = false;
};

// One letter per page of the `pages` pages from base (a page's start) on: 'r' where the page
// takes memory, '-' where not; "mincore failed" when the system cannot tell.
inline std::string residency(const char *base, size_t pages)
{
    std::vector<unsigned char> states(pages);
    if (pages > 0 && mincore(const_cast<char *>(base), pages * pageSize(), states.data()) != 0)
        return "mincore failed";
    std::string map;
    for (unsigned char state : states)
        map += (state & 1) ? 'r' : '-';
    return map;
}

// The flags of the mapping that holds the byte, as /proc/self/smaps lists them, each with a
// blank before and after it, so that a whole flag can be looked for; empty when no mapping
// holds it.
inline std::string mappingFlags(const char *byte)
{
    std::ifstream smaps("/proc/self/smaps");
    const auto address = reinterpret_cast<uintptr_t>(byte);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long long start = 0;
        unsigned long long end = 0;
        char dash = 0;
        char blank = 0;
        if (std::sscanf(line.c_str(), "%llx%c%llx%c", &start, &dash, &end, &blank) == 4 && dash == '-' && blank == ' ')
            inside = start <= address && address < end;
        else if (inside && line.compare(0, 8, "VmFlags:") == 0)
            return line.substr(8) + ' ';
    }
    return std::string();
}

// Whether the byte's mapping was offered huge pages (its "hg" flag), whether or not the system
// had one to give.
inline bool hugePagesOffered(const char *byte)
{
    return mappingFlags(byte).find(" hg ") != std::string::npos;
}

// Whether the system has transparent huge pages at all.
inline bool transparentHugePagesExist()
{
    return access("/sys/kernel/mm/transparent_hugepage", F_OK) == 0;
}

// Whether the byte's mapping keeps small pages also where the system would give huge pages
// unasked (its "nh" flag). A system without huge pages has no such flag, and nothing to keep
// small pages from: there it holds for every mapping.
inline bool smallPagesKept(const char *byte)
{
    if (!transparentHugePagesExist())
        return true;
    return mappingFlags(byte).find(" nh ") != std::string::npos;
}
