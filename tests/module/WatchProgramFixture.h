#pragma once

#include "module/ModuleInfo.h"

#include <QString>

// A plus-device program file whose debug tables hold one of each kind of watched item, all
// visible from line 1 of its source file (counted from 0):
//   COUNT, B, I   signed 32-bit at 0x20001000, 0x20001004, 0x20001008
//   A(10,10)      signed 32-bit array at 0x20002000 (400 bytes)
//   V(10)         16-bit array of the further array kind at 0x20003000 (20 bytes)
//   NAMES$(3)     string array of 60 bytes at 0x20004000 (elements of 24 bytes with the pointer)
//   S$            plain string of 20 bytes at 0x20005000
//   BLK           block item of 16 bytes in 2-byte elements at 0x20006000
//   T             signed 32-bit at offset 0x10 of the task's data
//   DEEP(2,...,2) eight-dimensional 32-bit array at 0x20007000 (1024 bytes)
//   BIG           a long row of bytes at 0x20010000 (600 bytes)
namespace WatchProgramFixture {

// The plus module the fixture programs are written for: RAM at 0x20000000, 4 MB of flash.
ModuleInfo plusModule();

// Writes source and program file into the folder; false when the program does not write.
bool write(const QString &folder, QString *programFile, QString *sourceFile);

} // namespace WatchProgramFixture
