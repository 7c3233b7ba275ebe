#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>

// The built-in functions of the language, read from installation/data/functions.csv:
// name;result;parameters;summary;attribute;conversion
struct BuiltinFunctionSpec
{
    QByteArray name;
    uint8_t resultType = 0;
    QVector<uint8_t> parameterTypes;
    QString summary;
    uint8_t attribute = 0;
    uint8_t conversion = 0;
    // Test images also hold functions without a record, or with one the module does not offer.
    bool hasRecord = true;
    bool offered = true;
};

namespace FunctionCatalog {

// False with a message naming the line when the file is unreadable or a line is malformed,
// a name repeats, is too long for a function record or holds its end character.
bool read(const QString &path, QVector<BuiltinFunctionSpec> &functions, QString &error);
bool parse(const QByteArray &text, QVector<BuiltinFunctionSpec> &functions, QString &error);

} // namespace FunctionCatalog
