/*
 * Keeps one process-wide flag, which ReservedRegion's destructor reads; relaxed order suffices,
 * since the flag publishes no other data.
 */
#include "platform/MappingRelease.h"

#include <atomic>

namespace {
std::atomic<bool> left{false};
} // namespace

void MappingRelease::leaveToProcessExit()
{
    left.store(true, std::memory_order_relaxed);
}

bool MappingRelease::leftToProcessExit()
{
    return left.load(std::memory_order_relaxed);
}
