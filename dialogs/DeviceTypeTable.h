#pragma once

#include <QChar>
#include <QList>
#include <QString>

class QIODevice;

// One row of the device-type table: a module type that a compile without a connected module
// may assume, with its memory sizes in bytes.
struct DeviceType
{
    QString name;
    quint32 ramSize = 0;
    quint32 programFlashSize = 0;
    quint32 dataFlashSize = 0;
    QChar orvanArtChar;

    bool operator==(const DeviceType &other) const
    {
        return name == other.name && ramSize == other.ramSize && programFlashSize == other.programFlashSize
               && dataFlashSize == other.dataFlashSize && orvanArtChar == other.orvanArtChar;
    }
};

// The table "OrvanTypes.csv": lines of fields separated by ";". Lines before the title line that
// begin with ";" are comments; the title line is skipped; every later line of at least five
// fields (name, RAM, program flash, data flash, type character) is a row.
namespace DeviceTypeTable {

extern const QString fileName;

QList<DeviceType> read(QIODevice &file);
// "128 KB", "1 MB" or a plain number of bytes; 0 for a text that is no number or a size that
// does not fit 32 bits.
quint32 parseSize(const QString &text);
// The size in the largest of k, M and G that divides it, else in bytes.
QString formatSize(quint32 size);
// The module generation a type character stands for.
QString generationName(QChar typeChar);

} // namespace DeviceTypeTable
