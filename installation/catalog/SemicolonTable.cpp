/*
 * Picks named columns out of a semicolon table: the header line gives each asked column its
 * position, and each later line is cut down to those positions. Rows are appended, so what the
 * caller's list already holds stays.
 */
#include "installation/catalog/SemicolonTable.h"

#include <QFile>
#include <QRegExp>

bool SemicolonTable::read(const QString &filePath, const QStringList &columns, QList<QStringList> &rows, QString &error)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(filePath, file.errorString());
        return false;
    }
    // An empty file still splits into one empty string, so the trimmed test below is what reports
    // it.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QRegExp(QStringLiteral("\r\n|\r|\n")));
    if (lines.isEmpty() || lines.first().trimmed().isEmpty()) {
        error = QStringLiteral("%1 has no header line").arg(filePath);
        return false;
    }
    const QStringList header = lines.takeFirst().split(QLatin1Char(';'));
    QList<int> positions;
    for (const QString &column : columns) {
        const int position = header.indexOf(column);
        if (position < 0) {
            error = QStringLiteral("%1 has no column \"%2\"").arg(filePath, column);
            return false;
        }
        positions.append(position);
    }
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(';'));
        QStringList row;
        // With positions 0 and 4, the line "a;b" gives "a" and an empty string.
        for (int position : positions)
            row.append(position < fields.size() ? fields.at(position).trimmed() : QString());
        if (!row.first().isEmpty())
            rows.append(row);
    }
    return true;
}
