/*
 * Helpers that put test files on disk and supply function specifications. Failures end the process
 * through qFatal, so callers can use the results without checking them.
 */
#include "SysfileFixtures.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace SysfileFixtures {

QString writeFile(const QString &directory, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(directory).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    // The file object closes on return, which flushes its buffer before a caller opens the path.
    return path;
}

BuiltinFunctionSpec function(const char *name, uint8_t result, QVector<uint8_t> parameters)
{
    BuiltinFunctionSpec spec;
    spec.name = name;
    spec.resultType = result;
    spec.parameterTypes = parameters;
    spec.conversion = 1;
    return spec;
}

QVector<BuiltinFunctionSpec> installedFunctions()
{
    QVector<BuiltinFunctionSpec> functions;
    QString error;
    // ORVAN_SOURCE_DIR must expand to a string literal, because it is joined with the path at
    // compile time.
    if (!FunctionCatalog::read(QStringLiteral(ORVAN_SOURCE_DIR "/installation/data/functions.csv"), functions, error))
        qFatal("%s", qPrintable(error));
    return functions;
}

} // namespace SysfileFixtures
