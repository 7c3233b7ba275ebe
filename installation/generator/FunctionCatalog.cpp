/*
 * Turns the text of the function list into BuiltinFunctionSpec records: read loads the file, parse
 * checks and converts it line by line and stops at the first bad line. The message grows from the
 * inside, parse putting the line number first and read the path before that, as in "path:12:
 * unknown result type". After a failure the list still holds the functions ahead of the bad line,
 * so callers must test the result.
 */
#include "FunctionCatalog.h"

#include "FunctionRecordFormat.h"

#include <QFile>
#include <QHash>
#include <QSet>

namespace FunctionCatalog {

namespace {

// Type codes of the system image's declarations.
const QHash<QString, int> &typeCodes()
{
    static const QHash<QString, int> codes = {
        {"BYTE", 0}, {"WORD", 1}, {"LONG", 2}, {"REAL", 3}, {"STRING", 4}, {"COMPARISON", 5},
        {"FIFO", 6}, {"FLASH", 8}, {"STRING/FLASH", 12}, {"ARRAY", 15}, {"NONE", 35}};
    return codes;
}

// The value is stored even when the result is false: 300 leaves 44 behind, and text that is no
// number leaves 0.
bool byteValue(const QString &text, uint8_t &value)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    value = static_cast<uint8_t>(number);
    return ok && number >= 0 && number <= 255;
}

} // namespace

bool read(const QString &path, QVector<BuiltinFunctionSpec> &functions, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    if (!parse(file.readAll(), functions, error)) {
        error.prepend(path + QLatin1Char(':'));
        return false;
    }
    return true;
}

bool parse(const QByteArray &text, QVector<BuiltinFunctionSpec> &functions, QString &error)
{
    functions.clear();
    QSet<QByteArray> seen;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty())
            continue;
        const QString where = QString::number(i + 1) + QStringLiteral(": ");
        const QStringList fields = line.split(QLatin1Char(';'));
        if (fields.size() != 6) {
            error = where + QStringLiteral("expected 6 fields");
            return false;
        }
        BuiltinFunctionSpec spec;
        spec.name = fields[0].trimmed().toLatin1();
        // The length is that of the Latin-1 bytes, and names differing only in case count as
        // different.
        if (spec.name.isEmpty() || spec.name.size() > FunctionRecordFormat::nameFieldLength
            || spec.name.contains(FunctionRecordFormat::nameEnd) || seen.contains(spec.name)) {
            error = where + QStringLiteral("empty, too long, dotted or repeated name");
            return false;
        }
        seen.insert(spec.name);
        // For an unknown name value() would return 0, the code of BYTE, so contains has to be
        // asked first.
        if (!typeCodes().contains(fields[1].trimmed())) {
            error = where + QStringLiteral("unknown result type");
            return false;
        }
        spec.resultType = static_cast<uint8_t>(typeCodes().value(fields[1].trimmed()));
        // An empty field gives no parameters, and "BYTE, WORD" gives the codes 0 and 1. The size
        // is tested before appending, so exactly maximumParameters are still accepted.
        for (const QString &parameter : fields[2].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (!typeCodes().contains(parameter.trimmed()) || spec.parameterTypes.size() == FunctionRecordFormat::maximumParameters) {
                error = where + QStringLiteral("unknown parameter type or too many parameters");
                return false;
            }
            spec.parameterTypes.append(static_cast<uint8_t>(typeCodes().value(parameter.trimmed())));
        }
        spec.summary = fields[3].trimmed();
        if (!byteValue(fields[4], spec.attribute) || !byteValue(fields[5], spec.conversion)) {
            error = where + QStringLiteral("attribute and conversion must be numbers 0 to 255");
            return false;
        }
        functions.append(spec);
    }
    return true;
}

} // namespace FunctionCatalog
