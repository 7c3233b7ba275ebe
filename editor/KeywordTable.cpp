/*
 * Reads the table from an open device in two passes over the same stream: the first loop uses up
 * the header, the second sorts each remaining non-blank line by its kind.
 */
#include "editor/KeywordTable.h"

#include <QIODevice>

KeywordTable readKeywordTable(QIODevice &device)
{
    KeywordTable table;
    // The header is the first line with text before its first ";" (a bare line end counts).
    while (!device.atEnd()) {
        const QByteArray line = device.readLine();
        const int separator = line.indexOf(';');
        if (!(separator < 0 ? line : line.left(separator)).isEmpty())
            break;
    }
    while (!device.atEnd()) {
        const QByteArray simplified = device.readLine().simplified();
        if (simplified.isEmpty())
            continue;
        const QStringList fields = QString::fromUtf8(simplified).split(QLatin1Char(';'));
        const QString keyword = fields.at(0).trimmed().toLower();
        // A missing second field reads as empty here. Lines without a separator or without a
        // keyword count as errors too: "IF;Open" adds "if" to opening, while "if" and ";open" each
        // raise errorCount.
        const QString kind = fields.value(1);
        if (fields.size() < 2 || keyword.isEmpty())
            ++table.errorCount;
        else if (kind.compare(QLatin1String("open"), Qt::CaseInsensitive) == 0)
            table.opening << keyword;
        else if (kind.compare(QLatin1String("close"), Qt::CaseInsensitive) == 0)
            table.closing << keyword;
        else if (kind.compare(QLatin1String("both"), Qt::CaseInsensitive) == 0)
            table.both << keyword;
        else
            ++table.errorCount;
    }
    return table;
}
