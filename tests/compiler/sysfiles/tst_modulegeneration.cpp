/*
 * Table tests for the functions that turn a generation number from 1 to 5 into file names,
 * extensions and field sizes, and for the one that turns a makefile letter into that number.
 * QtTest runs each test once per row of the function with _data after its name. The rows share one
 * rule: a letter or number outside the known set counts as generation 1 and is not reported as an
 * error.
 */
#include "sysfiles/ModuleGeneration.h"

#include <QtTest>

using namespace ModuleGenerations;

class TestModuleGeneration : public QObject
{
    Q_OBJECT
private slots:
    void makefileLetter_data()
    {
        QTest::addColumn<char>("letter");
        QTest::addColumn<int>("generation");
        QTest::newRow("2") << '2' << 2;
        QTest::newRow("3") << '3' << 3;
        // Letters and generations do not run in step: the letter 4 means generation 5, and P means
        // generation 4. The rows for 1, O and Q check that the characters next to known ones fall
        // back to 1.
        QTest::newRow("4 crosses to 5") << '4' << 5;
        QTest::newRow("P crosses to 4") << 'P' << 4;
        QTest::newRow("lower p") << 'p' << 1;
        QTest::newRow("9") << '9' << 1;
        QTest::newRow("O, last before P") << 'O' << 1;
        QTest::newRow("Q, after P") << 'Q' << 1;
        QTest::newRow("1, below 2") << '1' << 1;
        QTest::newRow("zero byte") << '\0' << 1;
        // Where char is signed this is a negative value, which must fall back to 1 as well.
        QTest::newRow("high byte") << '\xE4' << 1;
    }
    void makefileLetter()
    {
        QFETCH(char, letter);
        QFETCH(int, generation);
        QCOMPARE(fromMakefileLetter(letter), generation);
    }

    void systemFileNames_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QByteArray>("info");
        QTest::newRow("1") << 1 << QByteArray("oac0100.oac") << QByteArray("oac0100_.oac") << QByteArray("ohinfo0.ohi");
        QTest::newRow("2") << 2 << QByteArray("oac0100.oa2") << QByteArray("oac0100_.oa2") << QByteArray("ohinfo0.oh2");
        QTest::newRow("3") << 3 << QByteArray("oac0100.oa3") << QByteArray("oac0100_.oa3") << QByteArray("ohinfo0.oh3");
        // The crossing shows here too: generation 4 has the extensions with p, generation 5 those
        // with 4.
        QTest::newRow("4") << 4 << QByteArray("oac0100.oap") << QByteArray("oac0100_.oap") << QByteArray("ohinfo0.ohp");
        QTest::newRow("5") << 5 << QByteArray("oac0100.oa4") << QByteArray("oac0100_.oa4") << QByteArray("ohinfo0.oh4");
        QTest::newRow("out of range is 1") << 9 << QByteArray("oac0100.oac") << QByteArray("oac0100_.oac") << QByteArray("ohinfo0.ohi");
    }
    void systemFileNames()
    {
        QFETCH(int, generation);
        // The namespace has to be written out: inside the class, the plain name finds the test
        // slot systemFileNames, which hides the function.
        const SystemFileNames names = ModuleGenerations::systemFileNames(generation);
        QTEST(names.systemImage, "image");
        QTEST(names.secondSystemCode, "second");
        QTEST(names.headerInfo, "info");
    }

    void parameters_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<int>("opcode");
        QTest::addColumn<int>("lengthWidth");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("run");
        // The longest string is two below the largest signed number of the length width: 32767 - 2
        // for 2 bytes, 0x7FFFFFFF - 2 for 4. The slot size follows that width too, with 2 + 5 = 7
        // and 4 + 5 = 9.
        QTest::newRow("1") << 1 << 1 << 2 << 32765 << 7 << "Orvan 1" << QByteArray(".ovr");
        QTest::newRow("2") << 2 << 3 << 4 << 0x7FFFFFFD << 9 << "Orvan 2" << QByteArray(".o2r");
        QTest::newRow("3") << 3 << 3 << 4 << 0x7FFFFFFD << 9 << "Sparo-3V" << QByteArray(".o3r");
        QTest::newRow("4") << 4 << 3 << 4 << 0x7FFFFFFD << 9 << "Orvan plus" << QByteArray(".opr");
        QTest::newRow("5") << 5 << 3 << 4 << 0x7FFFFFFD << 9 << "Orvan 4" << QByteArray(".o4r");
        QTest::newRow("0 is 1") << 0 << 1 << 2 << 32765 << 7 << "Orvan 1" << QByteArray(".ovr");
        QTest::newRow("6 is 1") << 6 << 1 << 2 << 32765 << 7 << "Orvan 1" << QByteArray(".ovr");
    }
    void parameters()
    {
        QFETCH(int, generation);
        QTEST(opcodeWidth(generation), "opcode");
        QTEST(stringLengthWidth(generation), "lengthWidth");
        QTEST(static_cast<int>(maxStringLength(generation)), "maxLength");
        QTEST(stringParameterSlotSize(generation), "slot");
        QTEST(displayName(generation), "name");
        QTEST(QByteArray(extensions(generation).run), "run");
    }
};

QTEST_GUILESS_MAIN(TestModuleGeneration)
#include "tst_modulegeneration.moc"
