#include "module/ModuleInfo.h"

#include <QtTest>

namespace {

// A status text as the state machine collects it: identity, memory and program answers.
QString statusText(QChar type, const QString &line6Tail = QStringLiteral(",80000000,100000,80100000,2000;"),
                   bool withProgram = true)
{
    QString text = QStringLiteral("!AI\r\nOrvan\r\nModule link\r\nV1.09b\r\n20000000\r\n20000400\r\n"
                                  "1234.A1,1,40000,7,200000,T5,T6,%1-Series%2\n"
                                  "!AY,08000000,10,10,10000,3,nnss,100000,9\r\n\n!AY2,0,0,0,1000;\n")
                       .arg(type)
                       .arg(line6Tail);
    if (type == QLatin1Char('Q'))
        text += QStringLiteral("!AY3,0;\n");
    // The block has 18 lines. Its own numbering starts at 0 with "S", so "V1.10a" is entry 6, the
    // file name entry 10 and "17;" the last.
    if (withProgram)
        text += QStringLiteral("S\r\n1A00\r\n2\r\n011226\r\n103000\r\n6.1.4\r\nV1.10a\r\n7\r\n8\r\n9\r\n"
                               " blinky.ovr \r\n11\r\n12\r\n13\r\n14\r\n15\r\n16%1\r\n17;\n")
                    .arg(QChar(QChar::ReplacementCharacter));
    return text;
}

} // namespace

class TestModuleInfo : public QObject
{
    Q_OBJECT
private slots:
    void freshRecordIsCleared()
    {
        const ModuleInfo info;
        // An unread type is a space, not a null character, so code that tests for "no type yet"
        // must compare with ' '.
        QCOMPARE(info.typeChar, QChar(' '));
        QVERIFY(info.systemVersion.isEmpty());
        QCOMPARE(info.ramSize, 0u);
    }

    void fullStatusFillsEveryBlock()
    {
        ModuleInfo info;
        applyStatusText(info, statusText('G'));
        QCOMPARE(info.line1Text, QString("Orvan"));
        QCOMPARE(info.systemVersion, QString("V1.09b"));
        QCOMPARE(info.ramBase, 0x20000000u);
        QCOMPARE(info.relocationBase, 0x20000400u);
        QCOMPARE(info.hardwareNumber, 0x1234u);
        // The suffix keeps its dot: "1234.A1" splits into 0x1234 and ".A1".
        QCOMPARE(info.hardwareSuffix, QString(".A1"));
        QCOMPARE(info.ramSize, 0x40000u);
        QCOMPARE(info.hardwareField3, 7u);
        QCOMPARE(info.flashSize, 0x200000u);
        QCOMPARE(info.typeChar, QChar('G'));
        QCOMPARE(info.modelName, QString("Orvan 4 MAX Beta"));
        QCOMPARE(info.dataFlashBase, 0x80000000u);
        // The field reads "2000;" in the text, so the closing ';' must not spoil the number. Text
        // entries do keep it, as "17;" shows below.
        QCOMPARE(info.auxAreaSize, 0x2000u);
        QCOMPARE(info.programFlashBase, 0x08000000u);
        // The line holds "10" twice in a row, and the two fields differ only in base. Reading both
        // alike would break one of them.
        QCOMPARE(info.flashField2, 10u);      // decimal
        QCOMPARE(info.flashSectorCount, 16u); // hexadecimal
        QCOMPARE(info.flashSectorSize, 0x10000u);
        QCOMPARE(info.sectorMap, QString("nnss"));
        QCOMPARE(info.programFlashSize, 0x100000u);
        QCOMPARE(info.flashField8, 9u);
        // The text does hold 1000 in its "!AY2" line, but for a 'G' module it is not taken over.
        QCOMPARE(info.virtualSectorSize, 0u);
        QCOMPARE(info.programState, QString("S"));
        QCOMPARE(info.programSize, 0x1A00u);
        QCOMPARE(info.compileDate, QString("011226"));
        QCOMPARE(info.compileTime, QString("103000"));
        QCOMPARE(info.programText6, QString("V1.10a"));
        // The name is sent with a space on either side, and both are trimmed.
        QCOMPARE(info.programFileName, QString("blinky.ovr"));
        QCOMPARE(info.programText16, QString("16")); // the trailing replacement character goes
        QCOMPARE(info.programText17, QString("17;"));
    }

    void secondGenerationNormalisesBothVersions()
    {
        ModuleInfo info;
        applyStatusText(info, statusText('S'));
        // The same texts stay "V1.09b" and "V1.10a" for type 'G' above; the conversion depends on
        // the type letter.
        QCOMPARE(info.systemVersion, QString("1.01"));
        QCOMPARE(info.programText6, QString("1.16"));
    }

    void thirdGenerationReadsVirtualSectorsAndALaterProgramBlock()
    {
        ModuleInfo info;
        applyStatusText(info, statusText('Q'));
        QCOMPARE(info.virtualSectorSize, 0x1000u);
        QCOMPARE(info.programState, QString("S"));
        QCOMPARE(info.programFileName, QString("blinky.ovr"));

        // The same text without the third memory line is one line short for a 'Q' module.
        ModuleInfo shortInfo;
        applyStatusText(shortInfo, statusText('Q').remove(QStringLiteral("!AY3,0;\n")));
        QCOMPARE(shortInfo.typeChar, QChar('Q'));
        // The program block is read whole or not at all; a short one leaves even its first entry
        // empty.
        QVERIFY(shortInfo.programState.isEmpty());
    }

    void partialTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("type");
        QTest::addColumn<quint32>("dataFlashBase");
        QTest::addColumn<QString>("programState");
        QTest::newRow("fewer than 8 lines") << QString("!AI\n1\n2\n3\n4\n5\n6") << QChar(' ') << 0u << QString();
        // Field 7 is the last one here, so the type is known while the data flash fields keep
        // their cleared values.
        QTest::newRow("hardware line of 8 fields") << statusText('P', ";") << QChar('P') << 0u << QString("S");
        QTest::newRow("hardware line too short") << statusText('P', "").replace(",T5,T6,P-Series", "")
                                                 << QChar(' ') << 0u << QString("S");
        QTest::newRow("no program block") << statusText('P', ",5,6,7,8;", false) << QChar('P') << 5u << QString();
        // The first value needs more than 32 bits and must end as 0, not as its low digits. Bad
        // numbers do not stop the reading either: the program block still arrives.
        QTest::newRow("oversized and bad numbers") << statusText('G', ",123456789ABC,zz,-1,0x10;") << QChar('G')
                                                   << 0u << QString("S");
    }
    void partialTexts()
    {
        QFETCH(QString, text);
        QFETCH(QChar, type);
        QFETCH(quint32, dataFlashBase);
        QFETCH(QString, programState);
        ModuleInfo info;
        applyStatusText(info, text);
        QCOMPARE(info.typeChar, type);
        QCOMPARE(info.dataFlashBase, dataFlashBase);
        QCOMPARE(info.programState, programState);
    }

    void fieldsOutsideTheTextKeepTheirValues()
    {
        // One record is used throughout on purpose. A caller that must not mix two modules has to
        // start each from a fresh ModuleInfo.
        ModuleInfo info;
        applyStatusText(info, statusText('G'));
        applyStatusText(info, QStringLiteral("only\nthree\nlines"));
        QCOMPARE(info.ramSize, 0x40000u);
        // A line 6 too short to name the type leaves the earlier 'G', so the program block
        // starts at line 9 although the text has a 'Q' module's three memory lines.
        applyStatusText(info, statusText('Q', "").replace(",T5,T6,Q-Series", ""));
        QCOMPARE(info.typeChar, QChar('G'));
        QCOMPARE(info.programState, QString("!AY3,0;"));
    }

    void emptyLinesAndCarriageReturns()
    {
        ModuleInfo info;
        // x CR LF CR LF A: the lone CR makes an empty line 1, so "A" is line 2.
        applyStatusText(info, QStringLiteral("x\r\n\r\nA\r\n3\r\n4\r\n5\r\n1,2,3,4,5,6,7,T\r\n!AY,10\r\n"));
        QCOMPARE(info.line1Text, QString());
        QCOMPARE(info.line2Text, QString("A"));
        QCOMPARE(info.programFlashBase, 0x10u);
        // x LF LF A: empty pieces are dropped, so "A" is line 1.
        applyStatusText(info, QStringLiteral("x\n\nA\n2\n3\n4\n5\n1,2,3,4,5,6,7,T\n!AY,20\n"));
        QCOMPARE(info.line1Text, QString("A"));
        QCOMPARE(info.programFlashBase, 0x20u);
    }

    void hardwareNumberWithoutDot()
    {
        ModuleInfo info;
        applyStatusText(info, statusText('T').replace("1234.A1", "12AB"));
        QCOMPARE(info.hardwareNumber, 0x12ABu);
        // Without a dot the suffix is the whole field, not an empty string.
        QCOMPARE(info.hardwareSuffix, QString("12AB"));
    }

    void replacementCharacterOnlyAtTheEnd()
    {
        ModuleInfo info;
        applyStatusText(info, statusText('T').replace(" blinky.ovr ", QString("bl%1nky").arg(QChar(QChar::ReplacementCharacter))));
        // Inside a text the replacement character stays; it is removed only as the last character,
        // as in entry 16 of the full status.
        QCOMPARE(info.programFileName, QString("bl%1nky").arg(QChar(QChar::ReplacementCharacter)));
    }

    void versionNormalisation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalised");
        // The rows fit 16 letters, 'a' to 'p', to each release, counted from V1.07j. V1.08p is 16
        // + 6 = 22 steps on, giving "0.22". The next step, V1.09a, starts again at "1.00", and
        // V1.10a is 16 further, giving "1.16".
        QTest::newRow("V1.07j") << "V1.07j"
                                << "0.00";
        QTest::newRow("V1.08p") << "V1.08p"
                                << "0.22";
        QTest::newRow("V1.09a") << "V1.09a"
                                << "1.00";
        QTest::newRow("V1.09b") << "V1.09b"
                                << "1.01";
        QTest::newRow("V1.10a") << "V1.10a"
                                << "1.16";
        // From here on the text cannot be converted and comes back unchanged, so a caller cannot
        // rely on the result having the short form.
        QTest::newRow("too short") << "V1.1"
                                   << "V1.1";
        QTest::newRow("not digits") << "Vx.10a"
                                    << "Vx.10a";
        QTest::newRow("upper-case letter") << "V1.10A"
                                           << "V1.10A";
        QTest::newRow("below the first release") << "V0.00a"
                                                 << "V0.00a";
    }
    void versionNormalisation()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalised);
        QCOMPARE(normalizedSecondGenerationVersion(text), normalised);
    }

    void deviceKinds_data()
    {
        QTest::addColumn<QChar>("type");
        QTest::addColumn<int>("generation");
        QTest::addColumn<QString>("model");
        QTest::newRow("T") << QChar('T') << 1 << "Orvan";
        QTest::newRow("t") << QChar('t') << 1 << "Lumo Orvan";
        QTest::newRow("S") << QChar('S') << 2 << "Lumo Orvan 2";
        // Case matters, and a lower-case letter is not simply a variant of the upper-case one: 't'
        // is known, 's' and 'q' are not.
        QTest::newRow("s") << QChar('s') << 0 << "Unknown Orvan";
        QTest::newRow("Q") << QChar('Q') << 3 << "Sparo 3V";
        QTest::newRow("q") << QChar('q') << 0 << "Unknown Orvan";
        QTest::newRow("g") << QChar('g') << 4 << "Orvan 4 Beta";
        QTest::newRow("e") << QChar('e') << 5 << "Sparo Orvan plus";
        QTest::newRow("i") << QChar('i') << 5 << "Lumo Orvan 2 plus";
        // The low byte of 0x150 is 0x50, the code of 'P'. Cutting the character to eight bits
        // would wrongly find a known type.
        QTest::newRow("wide P") << QChar(0x150) << 0 << "Unknown Orvan";
    }
    void deviceKinds()
    {
        QFETCH(QChar, type);
        QFETCH(int, generation);
        QFETCH(QString, model);
        QCOMPARE(deviceGenerationOf(type), generation);
        QCOMPARE(deviceModelName(type), model);
    }

    // The program and the data flash count together, and the module's own count stands beside
    // them; a record without a sector size has no sectors to doubt.
    void flashSectorBounds_data()
    {
        QTest::addColumn<quint32>("flashSize");
        QTest::addColumn<quint32>("dataFlashSize");
        QTest::addColumn<quint32>("sectorSize");
        QTest::addColumn<quint32>("sectorCount");
        QTest::addColumn<qulonglong>("described");
        QTest::addColumn<bool>("plausible");
        // 0x800000 / 0x100 is 0x8000 sectors for each area, together 0x10000, the highest count
        // accepted.
        QTest::newRow("both areas at the most") << 0x800000u << 0x800000u << 0x100u << 0u << qulonglong(0x10000) << true;
        QTest::newRow("one data sector more") << 0x800000u << 0x800100u << 0x100u << 0u << qulonglong(0x10001) << false;
        QTest::newRow("a part sector counts not") << 0x8000FFu << 0x800000u << 0x100u << 0u << qulonglong(0x10000) << true;
        // The sizes give 0x100 sectors but the module reports 0x10001; the larger of the two
        // counts is used.
        QTest::newRow("the module's count beyond") << 0x10000u << 0u << 0x100u << 0x10001u << qulonglong(0x10001) << false;
        // 0x10000 / 0xFF is 257, or 0x101, well within the limit. The record fails because a
        // sector size under 0x100 is refused on its own.
        QTest::newRow("sectors below the smallest") << 0x10000u << 0u << 0xFFu << 0x100u << qulonglong(0x101) << false;
        // Size 0 must be handled before dividing, and it also overrides the huge reported count.
        QTest::newRow("no sector size") << 0xFFFFFFFFu << 0xFFFFFFFFu << 0u << 0xFFFFFFFFu << qulonglong(0) << true;
    }
    void flashSectorBounds()
    {
        QFETCH(quint32, flashSize);
        QFETCH(quint32, dataFlashSize);
        QFETCH(quint32, sectorSize);
        QFETCH(quint32, sectorCount);
        QFETCH(qulonglong, described);
        QFETCH(bool, plausible);
        // Four fields are enough for both functions; the type stays a space, so the result does
        // not depend on it.
        ModuleInfo info;
        info.flashSize = flashSize;
        info.dataFlashSize = dataFlashSize;
        info.flashSectorSize = sectorSize;
        info.flashSectorCount = sectorCount;
        QCOMPARE(describedFlashSectors(info), described);
        QCOMPARE(hasPlausibleFlashSectors(info), plausible);
    }
};

// This macro defines main(), as its counterpart in the command set test does, so the two tests
// cannot be linked into one program.
QTEST_GUILESS_MAIN(TestModuleInfo)
#include "tst_moduleinfo.moc"
