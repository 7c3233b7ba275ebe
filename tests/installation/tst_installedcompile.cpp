// The console compiler on the generated installation and on damaged copies of it.
#include "InstalledFile.h"
#include "SystemImageFormat.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <functional>

namespace {

using Damage = std::function<void(const QDir &)>;

QString installed()
{
    return QStringLiteral(ORVAN_PROGRAM_DIR "/Bin");
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Changes the descrambled image and stores it sealed again, so only that change is wrong.
Damage resealed(const QString &name, const std::function<void(QByteArray &)> &change)
{
    return [=](const QDir &dir) {
        QByteArray plain = InstalledFile::unseal(readFile(dir.filePath(name)));
        change(plain);
        writeFile(dir.filePath(name), InstalledFile::seal(plain));
    };
}

} // namespace

Q_DECLARE_METATYPE(Damage)

class TestInstalledCompile : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Compiles a small program for the generation letter against the system folder.
    QStringList compile(const QString &systemFolder, const QString &letter)
    {
        QFile source(m_dir.filePath("prog.orv"));
        if (!source.open(QIODevice::WriteOnly))
            return {};
        source.write("TASK MAIN\r\nEND\r\n");
        source.close();
        QFile makefile(m_dir.filePath("prog.omf"));
        if (!makefile.open(QIODevice::WriteOnly))
            return {};
        makefile.write(QStringLiteral("-n%1\n-m%2\n-B%3;\n").arg(m_dir.filePath("prog.orv"), letter, systemFolder).toLatin1());
        makefile.close();
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanConsoleCompiler"), {makefile.fileName()});
        if (!process.waitForFinished(30000))
            return {};
        return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    }

    static QStringList systemFileMessages(const QStringList &lines)
    {
        return lines.filter(QRegularExpression(QStringLiteral("Error\\[600[345]\\]")));
    }

private slots:
    void everyGenerationPassesTheTrialLoad_data()
    {
        QTest::addColumn<QString>("letter");
        for (const char *letter : {"1", "2", "3", "P", "4"})
            QTest::newRow(letter) << QString::fromLatin1(letter);
    }
    void everyGenerationPassesTheTrialLoad()
    {
        QFETCH(QString, letter);
        const QStringList lines = compile(installed(), letter);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(systemFileMessages(lines), QStringList());
        QVERIFY(lines.contains(QStringLiteral("Total number of errors: 0")));
    }

    void damagedCopies_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<QString>("message");
        auto putWord = [](int at, uint32_t value) {
            return [=](QByteArray &b) { qToLittleEndian<uint32_t>(value, b.data() + at); };
        };
        QTest::newRow("bad checksum and size word") << "3" << Damage([=](const QDir &dir) {
            resealed("oac0100.oa3", putWord(4, 1000))(dir);
            QByteArray bytes = readFile(dir.filePath("oac0100.oa3"));
            bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x10);
            writeFile(dir.filePath("oac0100.oa3"), bytes);
        }) << "Error[6005]: [5] Orvan system file corrupted oac0100.oa3";
        QTest::newRow("only the size word wrong") << "3" << resealed("oac0100.oa3", putWord(4, 1000)) << QString();
        QTest::newRow("wrong magic") << "P" << resealed("oac0100.oap", putWord(0, 0xC079AA12)) << "Error[6005]: [5] Orvan system file corrupted oac0100.oap";
        QTest::newRow("image of another generation") << "2" << Damage([](const QDir &dir) {
            QFile::remove(dir.filePath("oac0100.oa2"));
            QFile::copy(dir.filePath("oac0100.oac"), dir.filePath("oac0100.oa2"));
        }) << "Error[6005]: [5] Orvan system file corrupted oac0100.oa2";
        QTest::newRow("wrong format number") << "4" << resealed("oac0100.oa4", [](QByteArray &b) { b[64 + 12] = 2; })
                                             << "Error[6004]: [4] Orvan system file version invalid oac0100.oa4";
        QTest::newRow("truncated") << "1" << Damage([](const QDir &dir) {
            const QByteArray bytes = readFile(dir.filePath("oac0100.oac"));
            writeFile(dir.filePath("oac0100.oac"), bytes.left(bytes.size() / 2));
        }) << "Error[6005]: [5] Orvan system file corrupted oac0100.oac";
        QTest::newRow("missing") << "1" << Damage([](const QDir &dir) { QFile::remove(dir.filePath("oac0100.oac")); })
                                 << "Error[6003]: [3] Orvan system file cannot be opened oac0100.oac";
    }
    void damagedCopies()
    {
        QFETCH(QString, letter);
        QFETCH(Damage, damage);
        QFETCH(QString, message);
        QTemporaryDir copy;
        const QDir from(installed());
        for (const QString &name : from.entryList(QDir::Files))
            QVERIFY(QFile::copy(from.filePath(name), copy.filePath(name)));
        damage(QDir(copy.path()));
        const QStringList found = systemFileMessages(compile(copy.path(), letter));
        QCOMPARE(found.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QVERIFY2(found[0].endsWith(message), qPrintable(found[0]));
    }
};

QTEST_GUILESS_MAIN(TestInstalledCompile)
#include "tst_installedcompile.moc"
