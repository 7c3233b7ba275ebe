#pragma once

#include "module/ModuleInfo.h"

#include <QString>

// A plus-device program file whose debug tables hold one of each kind of watched item, all
// visible from line 1 of its source file (counted from 0):
//   COUNT, B, I   signed 32-bit at 0xC0001000, 0xC0001004, 0xC0001008
//   A(10,10)      signed 32-bit array at 0xC0002000 (400 bytes)
//   V(10)         16-bit array of the further array kind at 0xC0003000 (20 bytes)
//   NAMES$(3)     string array of 60 bytes at 0xC0004000 (elements of 24 bytes with the pointer)
//   S$            plain string of 20 bytes at 0xC0005000
//   BLK           block item of 16 bytes in 2-byte elements at 0xC0006000 (a FIFO of WORD: its
//                 record holds the element type code, 1)
//   T             signed 32-bit at offset 0x10 of the task's data
//   DEEP(2,...,2) eight-dimensional 32-bit array at 0xC0007000 (1024 bytes)
//   BIG           a long row of bytes at 0xC0010000 (600 bytes)
namespace WatchProgramFixture {

// The plus module the fixture programs are written for: RAM at 0xC0000000, 4 MB of flash.
ModuleInfo plusModule();

// Writes source and program file into the folder; false when the program does not write.
bool write(const QString &folder, QString *programFile, QString *sourceFile);

} // namespace WatchProgramFixture
