#pragma once

#include "installation/catalog/FunctionCatalog.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

// Writes our default installation into a program folder: the folder "Bin" with the three
// system files and the device drivers of every generation, where the environment's default
// settings look for both, and the instruction list.
namespace InstallationWriter {

constexpr char systemFolder[] = "Bin";
constexpr char driverFolder[] = "Bin";
// The drivers our examples and tests install, one file per generation each.
const QList<QByteArray> &driverNames();

bool writeSystemFiles(const QString &programDirectory, const QVector<BuiltinFunctionSpec> &functions, QString &error);
bool writeDriverFiles(const QString &programDirectory, QString &error);
// The spellings of the keyword table that are words, each once.
QList<QByteArray> keywordNames();
// The words of the language: the keyword names, then the built-in functions.
bool writeInstructionList(const QString &programDirectory, const QVector<BuiltinFunctionSpec> &functions, QString &error);

} // namespace InstallationWriter
