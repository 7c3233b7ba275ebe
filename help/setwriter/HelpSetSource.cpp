/*
 * Turns the rows of the keyword table into entries and tells word names from operators.
 */
#include "help/setwriter/HelpSetSource.h"

#include "installation/catalog/SemicolonTable.h"

#include <QRegExp>

bool HelpSetSource::readKeywords(const QString &filePath, QList<KeywordEntry> &keywords, QString &error)
{
    QList<QStringList> rows;
    if (!SemicolonTable::read(filePath, {"name", "group", "syntax", "summary"}, rows, error))
        return false;
    for (const QStringList &row : rows)
        keywords.append({row[0], row[1], row[2], row[3]});
    return true;
}

bool HelpSetSource::isWordName(const QString &name)
{
    // The whole name must fit: LEFT$ and RUN_TASK do, #ELSE and + do not.
    return QRegExp(QStringLiteral("[A-Za-z][A-Za-z0-9_]*\\$?")).exactMatch(name);
}
