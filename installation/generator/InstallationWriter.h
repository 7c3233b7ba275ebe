#pragma once

#include "FunctionCatalog.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

// Writes our default installation into a program folder: the system-files folder "Bin"
// with the three system files of every generation, and the instruction list.
namespace InstallationWriter {

constexpr char systemFolder[] = "Bin";
constexpr char instructionListName[] = "orvan_instructions_list.txt";

bool writeSystemFiles(const QString &programDirectory, const QVector<BuiltinFunctionSpec> &functions, QString &error);
// The words of the language: the keyword table's spellings, then the built-in functions.
constexpr int firstTokenCode = 300;
constexpr int lastTokenCode = 538;
QList<QByteArray> keywordNames();
bool writeInstructionList(const QString &programDirectory, const QVector<BuiltinFunctionSpec> &functions, QString &error);

} // namespace InstallationWriter
