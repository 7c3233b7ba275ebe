#pragma once

// The break byte of a compile belongs to its caller, who sets it from another thread than the
// compile job's, which reads it at its checks. Both sides reach the byte only through these
// atomic accesses, so that it can stay a plain char at the address the job was given.
inline bool isBreakFlagSet(const char *flag)
{
    return __atomic_load_n(flag, __ATOMIC_RELAXED) != 0;
}

inline void setBreakFlag(char *flag, char value)
{
    __atomic_store_n(flag, value, __ATOMIC_RELAXED);
}
