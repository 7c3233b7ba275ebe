#include "HelpSetSource.h"

#include <QFile>
#include <QStringList>

namespace {

using Row = QStringList;

// Splits the file into rows of the named columns (fields hold no semicolons).
bool readTable(const QString& filePath, const QStringList& columns, QList<Row>& rows, QString& error)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(filePath, file.errorString());
        return false;
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QRegExp(QStringLiteral("\r\n|\r|\n")));
    if (lines.isEmpty() || lines.first().trimmed().isEmpty()) {
        error = QStringLiteral("%1 has no header line").arg(filePath);
        return false;
    }
    const QStringList header = lines.takeFirst().split(QLatin1Char(';'));
    QList<int> positions;
    for (const QString& column : columns) {
        const int position = header.indexOf(column);
        if (position < 0) {
            error = QStringLiteral("%1 has no column \"%2\"").arg(filePath, column);
            return false;
        }
        positions.append(position);
    }
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(';'));
        Row row;
        for (int position : positions)
            row.append(position < fields.size() ? fields.at(position).trimmed() : QString());
        if (!row.first().isEmpty())
            rows.append(row);
    }
    return true;
}

// Both entry kinds are four text fields in the order of their columns.
template <typename Entry>
bool readEntries(const QString& filePath, const QStringList& columns, QList<Entry>& entries, QString& error)
{
    QList<Row> rows;
    if (!readTable(filePath, columns, rows, error))
        return false;
    for (const Row& row : rows)
        entries.append({row[0], row[1], row[2], row[3]});
    return true;
}

} // namespace

bool HelpSetSource::readKeywords(const QString& filePath, QList<KeywordEntry>& keywords, QString& error)
{
    return readEntries(filePath, {"name", "group", "syntax", "summary"}, keywords, error);
}

bool HelpSetSource::readFunctions(const QString& filePath, QList<FunctionEntry>& functions, QString& error)
{
    return readEntries(filePath, {"name", "result", "parameters", "summary"}, functions, error);
}

bool HelpSetSource::isWordName(const QString& name)
{
    return QRegExp(QStringLiteral("[A-Za-z][A-Za-z0-9_]*\\$?")).exactMatch(name);
}
