#pragma once

// One run of a program under the launcher child_usage (bench/compile), which measures the
// processor time and peak memory of that child alone; shared by the compile benchmarks.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

struct ChildMeasure
{
    double seconds = 0;          // wall clock
    double processorSeconds = 0; // user and system
    long peakKilobytes = 0;
    int status = -1;
    bool failed() const { return status != 0; }
};

// Runs the program in the folder under the launcher, its standard output into outputFile.
inline ChildMeasure runMeasured(const QString &launcher, const QString &program, const QStringList &arguments,
                                const QString &folder, const QString &outputFile)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(launcher, QStringList{outputFile, program} + arguments);
    ChildMeasure measure;
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return measure;
    const QList<QByteArray> fields = process.readAllStandardOutput().simplified().split(' ');
    if (fields.size() != 4)
        return measure;
    measure.seconds = fields[0].toDouble() / 1e6;
    measure.processorSeconds = fields[1].toDouble() / 1e6;
    measure.peakKilobytes = fields[2].toLong();
    measure.status = fields[3].toInt();
    return measure;
}

inline bool writeBenchFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray readBenchFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
