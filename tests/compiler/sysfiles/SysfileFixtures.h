#pragma once

#include "installation/catalog/FunctionCatalog.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// Builds sealed system files in a test folder.
namespace SysfileFixtures {

QString writeFile(const QString &directory, const QString &name, const QByteArray &bytes);
BuiltinFunctionSpec function(const char *name, uint8_t result, QVector<uint8_t> parameters);
// The functions of our installation's data file.
QVector<BuiltinFunctionSpec> installedFunctions();

} // namespace SysfileFixtures
