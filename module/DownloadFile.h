#pragma once

#include "compiler/runfile/RunFile.h"

#include <QByteArray>

// The download file: the run file's header, program-info block, section table and section
// bytes, numbers most significant byte first, behind a masked header 1 and the file key
// stream; a plain checksum and the scrambled magic end it. It carries no debug tables.
namespace DownloadFile {

// The first two bytes of header 1 unmasked: the magic a download file has in plain.
QByteArray unmaskedMagic(const QByteArray &file);

// Reads the whole file into contents (sections with their file offsets, as a run file has
// them; no tables) and gives header 2's format version. False when a count, size or offset
// reaches outside the file, a section is not where the table says, or the date and time are
// not digits.
bool read(const QByteArray &file, RunFile::Contents &contents, quint16 &formatVersion);

} // namespace DownloadFile
