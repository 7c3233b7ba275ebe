#pragma once

#include <QString>
#include <cstdint>

namespace RunFile {
struct Contents;
}

// The two transport forms of a program image, made from the run file's contents (header,
// program-info block, section table and section data; its tables are left behind) as they
// are laid out, piece by piece. Both are written under a temporary name and renamed into
// place, so a failed write leaves an earlier file as it was; false comes back with a reason.
namespace TransportFiles {

// The 16-bit magic of a generation, whose bytes most significant first are the run file's.
uint16_t magicValue(int generation);

// Both are written as the run file is (see writeRunFile), with its `finished`.
// Scrambled with the write seed; numbers big-endian; single-lane checksum and the magic.
bool writeDownloadFile(const QString &path, RunFile::Contents &contents, int generation, QString *reason,
                       QString *finished = nullptr);
// Plain and little-endian behind an encoded length word, with an encoded three-lane
// checksum and the end marker.
bool writeRemoteLoadingFile(const QString &path, RunFile::Contents &contents, int generation, QString *reason,
                            QString *finished = nullptr);

} // namespace TransportFiles
