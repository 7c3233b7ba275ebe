#pragma once

// While an object of this class lives, the leak checker of a sanitized build ignores what is
// allocated: libraries that keep a few bytes for good on their first use are warmed up so,
// and their bytes are not taken for a leak of the code under test.
#if defined(__SANITIZE_ADDRESS__)
#define ORVAN_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVAN_LEAK_CHECKS 1
#endif
#endif
#ifdef ORVAN_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

class LeakChecksPaused
{
public:
#ifdef ORVAN_LEAK_CHECKS
    LeakChecksPaused()
    {
        __lsan_disable();
    }
    ~LeakChecksPaused()
    {
        __lsan_enable();
    }
#else
    LeakChecksPaused() = default;
#endif
    LeakChecksPaused(const LeakChecksPaused &) = delete;
    LeakChecksPaused &operator=(const LeakChecksPaused &) = delete;
};
