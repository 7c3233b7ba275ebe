/*
 * Translates numbers and codes into messages for the user from three fixed tables: errors of the
 * link and of file loading, error codes answered by the module, and runtime errors of the BASIC
 * program. The first two are searched by code and translated at each call, so a change of language
 * takes effect at once. The runtime errors are indexed by their number, stay in English and are
 * built into one shared list on first use. Each lookup has a fallback, so the caller gets a text
 * for unknown input too.
 */
#include "module/ErrorCodes.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace {

// Pairs a number with its English text. The text is also the key for the translation, so changing
// its wording detaches it from translations that already exist.
struct LinkErrorText
{
    int code;
    const char *text;
};

// The macro only marks the texts for the translation tools and leaves them in English; the lookup
// happens in errorText(). Its context "ErrorCodes" must be the same as the one used there. Numbers
// may have gaps and need no order, but of two equal ones only the first would be found.
const LinkErrorText linkErrorTexts[] = {
    {0, QT_TRANSLATE_NOOP("ErrorCodes", "No error occurred.")},
    {1, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: Orvan is busy!")},
    {2, QT_TRANSLATE_NOOP("ErrorCodes", "Unknown baudrate!")},
    {3, QT_TRANSLATE_NOOP("ErrorCodes", "Downloadspeed not supported!")},
    {4, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: ReadFile!")},
    {5, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: CommandListHandler!")},
    {6, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: No Statemachine!")},
    {10, QT_TRANSLATE_NOOP("ErrorCodes", "Flash Write-Error")},
    {1000, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: Port is used elsewhere!")},
    {1001, QT_TRANSLATE_NOOP("ErrorCodes", "sm: No more retries, command abort")},
    {1002, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: No ACK")},
    {1003, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: set/reset download speed failed!")},
    {1004, QT_TRANSLATE_NOOP("ErrorCodes", "Unknown command in state WAITQUITTANCE!")},
    {1005, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: Reset is NOT completed!")},
    {1006, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: download is finished with errors, CRC does NOT match!")},
    {1007, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: Going to INAKTIVE state!")},
    {1008, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: Executing command failed!")},
    {1009, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: Erase mode is not supported!")},
    {1010, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: CLOSEPORT")},
    {1011, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: OPENPORT")},
    {1012, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: SENDACK")},
    {1013, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: BAUDRATE")},
    {1014, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: DATABITS")},
    {1015, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: STOPBITS")},
    {1016, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: PARITY")},
    {1017, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: FLOWCONTROL")},
    {2000, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: Read file failed!")},
    {2001, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: File checksum is wrong!")},
    {2002, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: Loading file failed!")},
    {2003, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: Orvan type is different to file type!")},
    {2004, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: Open OrvanFile failed!")},
    {2005, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: Program too large for Orvan Flash!")},
    {2006, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: Program needs more RAM than Orvan has!")},
    {2007, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: Program Target Ram is larger than Orvan has!")},
    {2008, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: Program and Orvan have different flash sector sizes!")},
    {2009, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: Orvan FLASH sector size is 0!")},
    {2010, QT_TRANSLATE_NOOP("ErrorCodes", "ERROR: OrvanFile is not a regular file!")},
};

// Stands in for every number that linkErrorTexts does not list, for example 11.
const char *const unknownError = QT_TRANSLATE_NOOP("ErrorCodes", "Error: Unknown error");

struct ModuleErrorText
{
    // Two hex digits and a closing H, compared as a whole: "1AH" is found, "1A" is not.
    const char *code;
    const char *text;
};

// Searched from the start by moduleErrorText(), so the order is free and a new code can be added
// anywhere.
const ModuleErrorText moduleErrorTexts[] = {
    {"10H", QT_TRANSLATE_NOOP("ErrorCodes", "BASIC program is running")},
    {"11H", QT_TRANSLATE_NOOP("ErrorCodes", "BASIC program not running")},
    {"12H", QT_TRANSLATE_NOOP("ErrorCodes", "faultive / invalid parameter")},
    {"13H", QT_TRANSLATE_NOOP("ErrorCodes", "parameter value: Over-/Underflow")},
    {"14H", QT_TRANSLATE_NOOP("ErrorCodes", "invalid number of parameters")},
    {"15H", QT_TRANSLATE_NOOP("ErrorCodes", "requested command not available")},
    {"16H", QT_TRANSLATE_NOOP("ErrorCodes", "requested subcommand not available")},
    {"17H", QT_TRANSLATE_NOOP("ErrorCodes", "requested function not available")},
    {"18H", QT_TRANSLATE_NOOP("ErrorCodes", "requested parameter not available")},
    {"19H", QT_TRANSLATE_NOOP("ErrorCodes", "requested I/O option not available")},
    {"1AH", QT_TRANSLATE_NOOP("ErrorCodes", "not enough RAM available")},
    {"1BH", QT_TRANSLATE_NOOP("ErrorCodes", "not enough FLASH available")},
    {"1CH", QT_TRANSLATE_NOOP("ErrorCodes", "no FLASH available (possibly only EPROM)")},
    {"1DH", QT_TRANSLATE_NOOP("ErrorCodes", "unknown type of FLASH")},
    {"1EH", QT_TRANSLATE_NOOP("ErrorCodes", "FLASH is BUSY at this moment !")},
    {"1FH", QT_TRANSLATE_NOOP("ErrorCodes", "FLASH write error !")},
    {"20H", QT_TRANSLATE_NOOP("ErrorCodes", "context: Funktion may not ... now")},
    {"21H", QT_TRANSLATE_NOOP("ErrorCodes", "no BREAK point saved")},
    {"22H", QT_TRANSLATE_NOOP("ErrorCodes", "no command possible, diagnosis running")},
    {"23H", QT_TRANSLATE_NOOP("ErrorCodes", "illegal command")},
    {"24H", QT_TRANSLATE_NOOP("ErrorCodes", "illegal flag in command")},
    {"25H", QT_TRANSLATE_NOOP("ErrorCodes", "table full (too many break points --> max. 31)")},
    {"26H", QT_TRANSLATE_NOOP("ErrorCodes", "no (valid) BASIC program in FLASH")},
    {"27H", QT_TRANSLATE_NOOP("ErrorCodes", "error in D-command, STOPPED !!")},
    {"28H", QT_TRANSLATE_NOOP("ErrorCodes", "ID code missing or faultive")},
    {"29H", QT_TRANSLATE_NOOP("ErrorCodes", "bad token record in D-command")},
    {"2AH", QT_TRANSLATE_NOOP("ErrorCodes", "bad record length")},
    {"2BH", QT_TRANSLATE_NOOP("ErrorCodes", "RAM address error !")},
    {"2CH", QT_TRANSLATE_NOOP("ErrorCodes", "requested process no. not available")},
    {"2DH", QT_TRANSLATE_NOOP("ErrorCodes", "no valid authorisation")},
    {"2EH", QT_TRANSLATE_NOOP("ErrorCodes", "FLASH is not erased !!!")},
    {"2FH", QT_TRANSLATE_NOOP("ErrorCodes", "record no. not ok !")},
    {"30H", QT_TRANSLATE_NOOP("ErrorCodes", "external command error")},
};
// Every code the module may send gets a text, also those it has no entry for.
const char *const unknownModuleError = QT_TRANSLATE_NOOP("ErrorCodes", "unknown module error %1");

// Runtime errors 00 to 42; reserved numbers have no text after the number.
const char *const runtimeErrorTexts[] = {
    "No Error: Everything OK",
    "DISABLE RUNERR-Branch!",
    "Invalid statement",
    "Error: Division by zero",
    "Overflow in arithmetic operation",
    "Undefined BASIC instruction",
    "Index overflow in Array",
    "Invalid task number",
    "String too long",
    "Illegal control string",
    "Trace level over-/underflow",
    "Parameter value invalid",
    "Too many parameters",
    "Parameter value overflow",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "", // 0E to 1F
    "Device-no. Error",
    "PORT-addr. Error",
    "Device Error",
    "here no PUBLIC access",
    "Device-no. already used",
    "Device Error: Device needs new Orvan version",
    "Device Error: Device not installed",
    "Device Error: Buffer overflow",
    "Device Error: Device needs static variable",
    "Device Error: No DACC access here",
    "",
    "",
    "",
    "",
    "",
    "", // 2A to 2F
    "No FLASH memory! (EPROM)",
    "FLASH: Write Error",
    "FLASH: Busy Error",
    "FLASH: Zeros only written",
    "FLASH: Address Error",
    "FLASH: PEEK length Error",
    "FLASH: Incorrect FLASH type",
    "FLASH: Time exceeded",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "", // 38 to 3F
    "FIFO Error",
    "FIFO is empty",
    "FIFO is full",
};
// A text's position is its error number, so an entry left out or added would shift all that
// follow. This check catches a changed count, but not two entries that swapped places. A new
// number at the end needs the constant raised with it.
static_assert(std::size(runtimeErrorTexts) == 0x43, "runtime errors 00 to 42");

} // namespace

// Searches the table in order and returns the translated text of the first entry with this code.
QString ErrorCodes::errorText(int code)
{
    const auto found = std::find_if(std::begin(linkErrorTexts), std::end(linkErrorTexts),
                                    [code](const LinkErrorText &entry) { return entry.code == code; });
    // The end test comes first because the end iterator must not be dereferenced.
    return QCoreApplication::translate("ErrorCodes",
                                       found == std::end(linkErrorTexts) ? unknownError : found->text);
}

// Returns the translated text for a code as the module sends it, so "1ah" and "1AH" both give the
// message about missing RAM.
QString ErrorCodes::moduleErrorText(const QString &code)
{
    const auto found = std::find_if(std::begin(moduleErrorTexts), std::end(moduleErrorTexts),
                                    [&code](const ModuleErrorText &entry) {
                                        // The state machine reads the hex digits in either case.
                                        return code.compare(QLatin1String(entry.code), Qt::CaseInsensitive) == 0;
                                    });
    // The template is translated before the code is filled in, since the translation is stored
    // under the text with %1. An unlisted "7FH" gives "unknown module error 7FH" in English.
    if (found == std::end(moduleErrorTexts))
        return QCoreApplication::translate("ErrorCodes", unknownModuleError).arg(code);
    return QCoreApplication::translate("ErrorCodes", found->text);
}

// Returns the runtime errors as display lines, with the index equal to the error number and one
// extra line for unknown numbers at the end. Code that walks the list must not take that last line
// for an error of its own.
const QStringList &moduleRuntimeErrorTexts()
{
    // The list is built once, at the first call, and lives until the program ends, so the returned
    // reference stays valid.
    static const QStringList texts = [] {
        QStringList list;
        // The number is written as two upper-case hex digits: 10 becomes "0A: Trace level
        // over-/underflow". A reserved number such as 14 keeps its place as "0E: " with nothing
        // after it.
        for (int number = 0; number < int(std::size(runtimeErrorTexts)); ++number)
            list << QString::number(number, 16).toUpper().rightJustified(2, '0') + ": " + runtimeErrorTexts[number];
        // This has to stay the last entry, because moduleRuntimeErrorText() takes its fallback
        // from the end of the list.
        list << QStringLiteral("??: unknown runtime error");
        return list;
    }();
    return texts;
}

// Gives the display line for one runtime error: 3 returns "03: Error: Division by zero".
QString moduleRuntimeErrorText(int number)
{
    const QStringList &texts = moduleRuntimeErrorTexts();
    // Negative numbers and those past the table, such as 200, get the unknown line. The check is
    // needed because at() requires an index inside the list.
    return number >= 0 && number < texts.size() ? texts.at(number) : texts.last();
}
