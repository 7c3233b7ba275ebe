#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

// The readable form of a golden file kept beside it: offset, 16 bytes in hex, printable text.
inline QByteArray hexDump(const QByteArray &bytes)
{
    QByteArray out;
    for (int row = 0; row < bytes.size(); row += 16) {
        const QByteArray line = bytes.mid(row, 16);
        out += QByteArray::number(row, 16).rightJustified(8, '0') + ": " + line.toHex(' ').leftJustified(48, ' ') + ' ';
        for (char c : line)
            out += (c >= 32 && c < 127) ? c : '.';
        out += '\n';
    }
    return out;
}

// Compares the bytes with the golden file `base`.bin and its dump `base`.hex (the dump first,
// so a failure shows where they differ). With ORVAN_REGENERATE_GOLDEN set both are written
// from the bytes first.
inline void compareWithGolden(const QByteArray &bytes, const QString &base)
{
    if (qEnvironmentVariableIsSet("ORVAN_REGENERATE_GOLDEN")) {
        for (const auto &[suffix, contents] : {std::pair<QString, QByteArray>{".bin", bytes}, {".hex", hexDump(bytes)}}) {
            QFile out(base + suffix);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(out.write(contents), qint64(contents.size()));
        }
    }
    QFile expected(base + ".bin");
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QFile expectedDump(base + ".hex");
    QVERIFY(expectedDump.open(QIODevice::ReadOnly));
    QCOMPARE(hexDump(bytes), expectedDump.readAll());
    QCOMPARE(bytes, expected.readAll());
}
