#pragma once

// Whether a reserved or growable region still unmaps its memory when its owner lets go of it,
// or leaves that to the process's exit. Each unmapping makes the system flush the address
// caches, which on a virtual machine costs a tenth of a millisecond and more; the exit frees
// every mapping at once anyway.
class MappingRelease
{
public:
    // From now on regions that are let go of keep their mappings until the process ends: for a
    // process that ends right after, once its work is done. There is no way back.
    static void leaveToProcessExit();
    static bool leftToProcessExit();
};
