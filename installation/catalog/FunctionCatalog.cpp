/*
 * Reads the semicolon table of the built-in functions in two ways. readEntries() takes four
 * columns as plain text without judging them, while read() needs seven and has convert() turn each
 * row into a record with numeric type codes. read() gives up at the first row that does not fit
 * and names the file, the function and the problem.
 */
#include "installation/catalog/FunctionCatalog.h"

#include "compiler/sysfiles/FunctionRecordFormat.h"
#include "installation/catalog/SemicolonTable.h"

#include <QHash>
#include <QSet>

namespace FunctionCatalog {

namespace {

// Type codes of the system image's declarations.
const QHash<QString, int> &typeCodes()
{
    static const QHash<QString, int> codes = {
        {"BYTE", 0}, {"WORD", 1}, {"LONG", 2}, {"REAL", 3}, {"STRING", 4}, {"COMPARISON", 5}, {"FIFO", 6}, {"FLASH", 8}, {"STRING/FLASH", 12}, {"ARRAY", 15}, {"ARRAY(Num)", 16}, {"STRING/ARRAY(Num)", 20}, {"FLASH/ARRAY(Num)", 24}, {"STRING/FLASH/ARRAY(Num)", 28}, {"ARRAY(String)", 32}, {"STRING/ARRAY(String)", 36}, {"NONE", 35}};
    return codes;
}

// The value is stored before the range check, so it counts only when the result is true: "300"
// stores 44 and returns false.
bool byteValue(const QString &text, uint8_t &value)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    value = static_cast<uint8_t>(number);
    return ok && number >= 0 && number <= 255;
}

// The message of the first thing wrong with a row, or an empty one when it fits a record.
QString convert(const QStringList &row, const QSet<QByteArray> &seen, BuiltinFunctionSpec &spec)
{
    spec.name = row[0].toLatin1();
    // Repeats are found by exact bytes, so names that differ in letter case count as different.
    if (spec.name.size() > FunctionRecordFormat::nameFieldLength || spec.name.contains(FunctionRecordFormat::nameEnd)
        || seen.contains(spec.name))
        return QStringLiteral("too long, dotted or repeated name");
    if (!typeCodes().contains(row[1]))
        return QStringLiteral("unknown result type");
    spec.resultType = static_cast<uint8_t>(typeCodes().value(row[1]));
    // An empty field means no parameters, and empty parts between commas are passed over.
    for (const QString &parameter : row[2].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The count is checked before appending, so a list of exactly the maximum passes and one
        // more is refused.
        if (!typeCodes().contains(parameter.trimmed()) || spec.parameterTypes.size() == FunctionRecordFormat::maximumParameters)
            return QStringLiteral("unknown parameter type or too many parameters");
        spec.parameterTypes.append(static_cast<uint8_t>(typeCodes().value(parameter.trimmed())));
    }
    spec.summary = row[3];
    if (!byteValue(row[4], spec.attribute) || !byteValue(row[5], spec.conversion) || !byteValue(row[6], spec.stringFlag))
        return QStringLiteral("attribute, conversion and string flag must be numbers 0 to 255");
    return QString();
}

} // namespace

bool readEntries(const QString &path, QList<FunctionEntry> &functions, QString &error)
{
    QList<QStringList> rows;
    if (!SemicolonTable::read(path, {"name", "result", "parameters", "summary"}, rows, error))
        return false;
    // Adds to whatever the list already holds, unlike read(), which clears it first.
    for (const QStringList &row : rows)
        functions.append({row[0], row[1], row[2], row[3]});
    return true;
}

bool read(const QString &path, QVector<BuiltinFunctionSpec> &functions, QString &error)
{
    // After a failure the list may hold the rows before the bad one, so callers must go by the
    // return value.
    functions.clear();
    QList<QStringList> rows;
    if (!SemicolonTable::read(path, {"name", "result", "parameters", "summary", "attribute", "conversion", "stringflag"}, rows, error))
        return false;
    QSet<QByteArray> seen;
    for (const QStringList &row : rows) {
        BuiltinFunctionSpec spec;
        const QString problem = convert(row, seen, spec);
        if (!problem.isEmpty()) {
            error = QStringLiteral("%1: %2: %3").arg(path, row[0], problem);
            return false;
        }
        seen.insert(spec.name);
        functions.append(spec);
    }
    return true;
}

} // namespace FunctionCatalog
