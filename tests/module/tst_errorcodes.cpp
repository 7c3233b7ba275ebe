/*
 * Checks the English and German wording for link error numbers, for module error codes such as
 * "2DH" and for runtime error numbers. Each test method is paired with a _data method of the same
 * name, whose rows Qt Test feeds to it one at a time. The first two groups look a text up three
 * times, in English, with the German translator installed and in English again, so the lookup has
 * to translate on each call. The runtime texts are compared in one language only.
 */
#include "module/ErrorCodes.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

namespace {

// What text() gives while the German translation is installed.
template <typename Text>
QString inGerman(Text text)
{
    // The translator is local, so it is installed, used and removed within this one call; a text
    // cached in German would show in the caller's next English comparison.
    QTranslator translator;
    // Without the translation file the caller gets a marker that matches no row, so the comparison
    // fails and names the cause.
    if (!translator.load(QStringLiteral(ORVAN_PROGRAM_DIR "/translations/de")))
        return QStringLiteral("(German translation not loaded)");
    QCoreApplication::installTranslator(&translator);
    const QString german = text();
    QCoreApplication::removeTranslator(&translator);
    return german;
}

} // namespace

class TestErrorCodes : public QObject
{
    Q_OBJECT
private slots:
    void linkErrorTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::newRow("0") << 0 << "No error occurred."
                           << "Es ist kein Fehler aufgetreten.";
        QTest::newRow("1 busy") << 1 << "ERROR: Orvan is busy!"
                                << "FEHLER: Orvan ist beschäftigt!";
        QTest::newRow("10 flash write") << 10 << "Flash Write-Error"
                                        << "Flash-Schreibfehler";
        QTest::newRow("1001") << 1001 << "sm: No more retries, command abort"
                              << "sm: Keine weiteren Wiederholungen, Befehl abgebrochen";
        QTest::newRow("1005") << 1005 << "ERROR: Reset is NOT completed!"
                              << "FEHLER: Reset ist NICHT abgeschlossen!";
        QTest::newRow("1006") << 1006 << "ERROR: download is finished with errors, CRC does NOT match!"
                              << "FEHLER: Download mit Fehlern beendet, CRC stimmt NICHT!";
        QTest::newRow("1008") << 1008 << "ERROR: Executing command failed!"
                              << "FEHLER: Ausführen des Befehls fehlgeschlagen!";
        QTest::newRow("1009") << 1009 << "ERROR: Erase mode is not supported!"
                              << "FEHLER: Löschmodus wird nicht unterstützt!";
        QTest::newRow("1017") << 1017 << "ERROR: FLOWCONTROL"
                              << "FEHLER: FLOWCONTROL";
        QTest::newRow("2009") << 2009 << "ERROR: Orvan FLASH sector size is 0!"
                              << "FEHLER: Orvan-FLASH-Sektorgröße ist 0!";
        QTest::newRow("2010") << 2010 << "ERROR: OrvanFile is not a regular file!"
                              << "FEHLER: Die Orvan-Datei ist keine reguläre Datei!";
        // Three ways to miss: a number in the gap between 1 and 10, one just past 2010, and a
        // negative one. They share one text, which does not repeat the number.
        QTest::newRow("7 unknown") << 7 << "Error: Unknown error"
                                   << "Fehler: Unbekannter Fehler";
        QTest::newRow("2011 unknown") << 2011 << "Error: Unknown error"
                                      << "Fehler: Unbekannter Fehler";
        QTest::newRow("-1 unknown") << -1 << "Error: Unknown error"
                                    << "Fehler: Unbekannter Fehler";
    }
    void linkErrorTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, english);
        QFETCH(QString, german);
        QCOMPARE(ErrorCodes::errorText(code), english);
        // The lookup is passed as a lambda because it must run while the translator is installed;
        // a finished string would already be English.
        QCOMPARE(inGerman([code] { return ErrorCodes::errorText(code); }), german);
        QCOMPARE(ErrorCodes::errorText(code), english);
    }

    void moduleErrorTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::newRow("10H") << "10H"
                             << "BASIC program is running"
                             << "BASIC-Programm läuft";
        QTest::newRow("1FH") << "1FH"
                             << "FLASH write error !"
                             << "FLASH-Schreibfehler !";
        QTest::newRow("2DH") << "2DH"
                             << "no valid authorisation"
                             << "keine gültige Berechtigung";
        QTest::newRow("30H") << "30H"
                             << "external command error"
                             << "externer Befehlsfehler";
        // The digits match in either case: "2dH" finds the text of "2DH".
        QTest::newRow("lower-case digits") << "2dH"
                                           << "no valid authorisation"
                                           << "keine gültige Berechtigung";
        QTest::newRow("beyond 30H") << "31H"
                                    << "unknown module error 31H"
                                    << "unbekannter Modulfehler 31H";
        QTest::newRow("FFH") << "FFH"
                             << "unknown module error FFH"
                             << "unbekannter Modulfehler FFH";
        // 0FH is well formed but lies below 10H, the lowest code tested with a text of its own. It
        // falls back like 31H and FFH, and the message repeats the code.
        QTest::newRow("status code") << "0FH"
                                     << "unknown module error 0FH"
                                     << "unbekannter Modulfehler 0FH";
    }
    void moduleErrorTexts()
    {
        QFETCH(QString, code);
        QFETCH(QString, english);
        QFETCH(QString, german);
        QCOMPARE(ErrorCodes::moduleErrorText(code), english);
        QCOMPARE(inGerman([&code] { return ErrorCodes::moduleErrorText(code); }), german);
        QCOMPARE(ErrorCodes::moduleErrorText(code), english);
    }

    void runtimeErrorTexts_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("00") << 0x00 << "00: No Error: Everything OK";
        QTest::newRow("0D") << 0x0D << "0D: Parameter value overflow";
        // A reserved number keeps its two-digit prefix and the blank behind it; it does not count
        // as unknown.
        QTest::newRow("0E reserved") << 0x0E << "0E: ";
        QTest::newRow("1F reserved") << 0x1F << "1F: ";
        QTest::newRow("20") << 0x20 << "20: Device-no. Error";
        QTest::newRow("29") << 0x29 << "29: Device Error: No DACC access here";
        QTest::newRow("2A reserved") << 0x2A << "2A: ";
        QTest::newRow("37") << 0x37 << "37: FLASH: Time exceeded";
        QTest::newRow("42") << 0x42 << "42: FIFO is full";
        QTest::newRow("43") << 0x43 << "??: unknown runtime error";
        QTest::newRow("255") << 255 << "??: unknown runtime error";
        QTest::newRow("negative") << -3 << "??: unknown runtime error";
    }
    void runtimeErrorTexts()
    {
        QFETCH(int, number);
        QFETCH(QString, text);
        // The numbers 0x00 to 0x42 are 67, so a list of 68 reaches to index 67, which is 0x43, the
        // first number tested as unknown.
        QCOMPARE(moduleRuntimeErrorTexts().size(), 68);
        QCOMPARE(moduleRuntimeErrorText(number), text);
    }
};

// Runs the class with a QCoreApplication, which installTranslator() works on, and without a GUI.
// The .moc include below is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestErrorCodes)
#include "tst_errorcodes.moc"
