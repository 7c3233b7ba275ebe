#pragma once

#include "compiler/runfile/RunFile.h"

#include <QByteArray>
#include <QString>
#include <array>

// Small run files for the loader and debug-information tests, written by the compiler
// library's own writer.
namespace RunFileFixture {

struct Section
{
    QByteArray name;
    quint32 address;
    QByteArray bytes;
};

// Contents of a generation's run file with the sections; the totals cover them all.
RunFile::Contents contents(int generation, const QList<Section> &sections, quint32 sectorSize = 0x10000);
bool write(const QString &path, RunFile::Contents &contents);
// The download file of the same contents, as the compiler writes it beside the run file.
bool writeDownload(const QString &path, RunFile::Contents &contents, int generation);

// The checksum recomputed after a test changed the bytes.
QByteArray resealed(QByteArray file);

QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);

// A named variable record (33 bytes as in the file).
QByteArray variable(const QByteArray &name, quint16 itemKind, quint16 dataType, quint8 storageClass,
                    quint8 dimensionCount, quint32 size, quint32 address, quint32 scopeFlag = 0);
// A name kept in the string table at the offset.
QByteArray longNameVariable(quint32 offset, quint32 size, quint32 address);
// The record after an array record: the sizes of its dimensions.
QByteArray dimensions(quint32 first, const std::array<quint32, 7> &rest);

// A data table of entries, each with three placement records {size, alignment, patch}.
struct Placement
{
    quint32 size = 0;
    quint32 alignment = 0;
    quint32 patch = 0;
};
QByteArray dataTable(const QList<std::array<Placement, 3>> &entries);

} // namespace RunFileFixture
