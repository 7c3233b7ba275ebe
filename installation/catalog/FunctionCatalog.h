#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <cstdint>

// The built-in functions of the language, read from installation/data/functions.csv:
// name;result;parameters;summary;attribute;conversion;stringflag

// One function as text, as the help set shows it.
struct FunctionEntry
{
    QString name;
    QString result;
    QString parameters; // type names separated by commas
    QString summary;
};

// One function with the codes its system-image record holds.
struct BuiltinFunctionSpec
{
    QByteArray name;
    uint8_t resultType = 0;
    QVector<uint8_t> parameterTypes;
    QString summary;
    uint8_t attribute = 0;
    uint8_t conversion = 0;
    // 0 for a plain string function: one that never reads a string argument, so its result may
    // be written straight into the target of an assignment.
    uint8_t stringFlag = 0;
    // Test images also hold functions without a record, or with one the module does not offer.
    bool hasRecord = true;
    bool offered = true;
};

namespace FunctionCatalog {

// The text columns of every line with a name; false with a message when the file cannot be
// read or lacks one of those columns.
bool readEntries(const QString &path, QList<FunctionEntry> &functions, QString &error);

// Also false, with a message naming the function, when a type is unknown, there are too many
// parameters, attribute, conversion or string flag is no byte, or a name repeats, is too long for a function
// record or holds its end character.
bool read(const QString &path, QVector<BuiltinFunctionSpec> &functions, QString &error);

} // namespace FunctionCatalog
