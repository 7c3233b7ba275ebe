/*
 * Reads device types from semicolon-separated text and converts their sizes and type letters to
 * and from display form. read() splits the text into lines, skips everything up to and including
 * the title line, and passes the three size fields to parseSize. Malformed input raises no error:
 * short lines are dropped and unreadable sizes become 0.
 */
#include "dialogs/DeviceTypeTable.h"

#include <QIODevice>

namespace DeviceTypeTable {

const QString fileName = QStringLiteral("OrvanTypes.csv");

namespace {

// The lines of the table without their ends (LF, CR LF or CR), each cut at its first NUL byte.
QStringList linesOf(QByteArray bytes)
{
    // CR LF goes first; otherwise the CR and the LF would each end a line and leave a blank one
    // between.
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    QList<QByteArray> raw = bytes.split('\n');
    // A final line end leaves no line after it.
    if (!raw.isEmpty() && raw.constLast().isEmpty())
        raw.removeLast();
    QStringList lines;
    lines.reserve(raw.size());
    for (const QByteArray &line : qAsConst(raw)) {
        const int nul = line.indexOf('\0');
        lines << QString::fromUtf8(nul < 0 ? line : line.left(nul));
    }
    return lines;
}

} // namespace

QList<DeviceType> read(QIODevice &file)
{
    QList<DeviceType> rows;
    bool titleSeen = false;
    for (const QString &line : linesOf(file.readAll())) {
        if (!titleSeen) {
            // A blank line before the title is the title: only a leading ";" marks a comment.
            if (!line.startsWith(QLatin1Char(';')))
                titleSeen = true;
            continue;
        }
        const QStringList fields = line.split(QLatin1Char(';'), Qt::KeepEmptyParts);
        // Fields after the fifth are ignored.
        if (fields.size() < 5)
            continue;
        DeviceType row;
        row.name = fields.at(0);
        row.ramSize = parseSize(fields.at(1));
        row.programFlashSize = parseSize(fields.at(2));
        row.dataFlashSize = parseSize(fields.at(3));
        row.orvanArtChar = fields.at(4).isEmpty() ? QChar() : fields.at(4).at(0);
        rows << row;
    }
    return rows;
}

quint32 parseSize(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    bool ok = false;
    // The number must be set off by a blank: "512 KB" gives 524288, but "512KB" gives 0.
    const quint32 number = parts.constFirst().toUInt(&ok, 10);
    if (!ok)
        return 0;
    if (parts.size() == 1)
        return number;
    const QString unit = parts.at(1).toUpper();
    // The limit is 4095, as 4096 MB would be 2^32 and not fit; larger values give 0.
    if (unit == QLatin1String("MB"))
        return number <= (0xFFFFFFFFu >> 20) ? number << 20 : 0;
    if (unit == QLatin1String("KB"))
        return number <= (0xFFFFFFFFu >> 10) ? number << 10 : 0;
    return number;
}

QString formatSize(quint32 size)
{
    // Uses the largest unit that divides evenly: 1536 stays "1536", 1572864 gives "1536k" and
    // 1048576 "1M". Zero leaves here, or it would end as "0G".
    if (size == 0 || size % 1024 != 0)
        return QString::number(size);
    if ((size >> 10) % 1024 != 0)
        return QString::number(size >> 10) + QLatin1Char('k');
    if ((size >> 20) % 1024 != 0)
        return QString::number(size >> 20) + QLatin1Char('M');
    return QString::number(size >> 30) + QLatin1Char('G');
}

QString generationName(QChar typeChar)
{
    // S and Q count only as capitals. The null character read() stores for an empty field takes
    // the default.
    switch (typeChar.unicode()) {
    case 'T':
    case 't':
        return QStringLiteral("Orvan 1");
    case 'S':
        return QStringLiteral("Orvan 2");
    case 'Q':
        return QStringLiteral("Sparo 3V");
    case 'G':
    case 'g':
        return QStringLiteral("Orvan 4");
    default:
        return QStringLiteral("Orvan plus");
    }
}

} // namespace DeviceTypeTable
