#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Our data tables: a header line naming the columns, then one row per line, fields separated
// by semicolons (fields hold none).
namespace SemicolonTable {

// The fields of the named columns, trimmed and in the order asked for, of every line whose
// first asked field is not empty; a line without some field gives it empty. False with a
// message when the file cannot be read, has no header line or lacks a column.
bool read(const QString &filePath, const QStringList &columns, QList<QStringList> &rows, QString &error);

} // namespace SemicolonTable
