/*
 * Turns a command name into everything needed to send it and judge its answer: frame letters,
 * parameter text, ending and waiting times. Names and rows are two parallel tables. rowOf finds a
 * name's position in the first, and that position picks the row in the second, while the waits go
 * by commandIndex, which is the position plus one. buildBody has to succeed before a command is
 * sent; canTakeAnswer then sorts out late answers. The functions keep no state, so they depend on
 * their arguments and the constant tables alone.
 */
#include "module/ModuleCommandSet.h"

#include <algorithm>
#include <iterator>
#include <limits>

// The order is part of the contract: a name's position picks its row in commandRows, and the first
// 22 positions also feed the Index constants and the case numbers in finalWait. A name put in the
// middle shifts all of these.
const char *const moduleCommandNames[31] = {
    "RESET", "ERASERESET", "DOWNLOADRESET", "ABORTRESET", "ORVANIDENTIFY", "ORVANMEMORY",
    "ORVANBASICPROGRAM", "ERASE", "GETTOKENADDRLIST", "DOWNLOADINIT", "DOWNLOADSTART",
    "DOWNLOADABS", "DOWNLOADEND", "ORVANSPEED", "HARDWARETEST", "ONLINESTATUS", "STARTPROGRAM",
    "DEBUGSTEPALL", "DEBUGSTEPOVER", "DEBUGSTEPTASK", "PAUSEPROGRAM", "SETINTPCMODE", "CALCSYSADDR",
    "ORVANPROGRAMREPORT", "USERSECURITY", "DEBUGREADVARIABLE", "NoBREAKONRUNTIMEERROR",
    "BREAKONRUNTIMEERROR", "ENABLEBREAKPOINTS", "SETBREAKPOINT", "CLEARALLBREAKPOINTS"};

namespace ModuleCommandSet {

const char *const accessCode = "71CA3";

namespace {

using ParameterText = QString (*)(const ModuleCommand &, QChar typeChar);

// Lower-case digits without prefix or padding: 255 becomes "ff" and 0 becomes "0".
QString hex(quint32 value)
{
    return QString::number(value, 16);
}

QString none(const ModuleCommand &, QChar)
{
    return QString();
}

QString withAccessCode(const ModuleCommand &, QChar)
{
    return QStringLiteral(",") + accessCode;
}

// The comparison is case-sensitive, so 'p' and 'P' are listed apart. 'T', 't', 'S' and the blank
// of an unidentified module are not in the list and get the slower settle times.
bool isLargeFlashType(QChar typeChar)
{
    return QStringLiteral("GgPQpei").contains(typeChar);
}

// One row per command, in the order of moduleCommandNames.
struct CommandRow
{
    // Frame letters; a second letter of 0 means that the row gives none.
    char first;
    char second;
    Ending ending;
    // The text brings its own leading comma. CALCSYSADDR and DEBUGREADVARIABLE leave it out, so
    // their first number follows the letters directly.
    ParameterText parameters;
};

// The rows must stay as many as the names. With a row too few the array would still compile, its
// last entry zeroed, and buildBody would call a null parameters function.
const CommandRow commandRows[CommandCount] = {
    {'J', 0, Ending::FinalAnswer, withAccessCode}, // RESET
    {'J', 0, Ending::FinalAnswer, withAccessCode}, // ERASERESET
    {'J', 0, Ending::FinalAnswer, withAccessCode}, // DOWNLOADRESET
    {'J', 0, Ending::FinalAnswer, withAccessCode}, // ABORTRESET
    {'I', 0, Ending::FinalAnswer, none},           // ORVANIDENTIFY
    {'Y', 'E', Ending::FinalAnswer,                // ORVANMEMORY
     [](const ModuleCommand &c, QChar type) {
         // A non-zero parameter wins over the module type; only without one does the type decide
         // between ",2" and no text.
         if (c.parameter(0) != 0)
             return QStringLiteral(",1");
         return isLargeFlashType(type) ? QStringLiteral(",2") : QString();
     }},
    {'X', 0, Ending::FinalAnswer, none}, // ORVANBASICPROGRAM
    {'E', 0, Ending::Status,             // ERASE
     [](const ModuleCommand &c, QChar) {
         return QStringLiteral(",") + accessCode + "," + c.attribute + "," + hex(c.parameter(0));
     }},
    {'F', 'T', Ending::FinalAnswer, none},                                                          // GETTOKENADDRLIST
    {'D', 'I', Ending::Status, [](const ModuleCommand &, QChar) { return QStringLiteral(",BA"); }}, // DOWNLOADINIT
    {'D', 'S', Ending::Status, [](const ModuleCommand &c, QChar) { return "," + c.attribute; }},    // DOWNLOADSTART
    {'D', 'A', Ending::Status,                                                                      // DOWNLOADABS
     [](const ModuleCommand &c, QChar) { return "," + c.attribute + ",," + hex(c.parameter(0)) + ","; }},
    {'D', 'E', Ending::FinalAnswer, [](const ModuleCommand &c, QChar) { return "," + c.attribute; }}, // DOWNLOADEND
    {'P', 0, Ending::Speed,                                                                           // ORVANSPEED
     [](const ModuleCommand &c, QChar) {
         // Two speeds have a letter of their own. Any other value, such as 115200 or a missing
         // parameter read as 0, asks for the 'V' setting.
         switch (c.parameter(0)) {
         case 312500: return QStringLiteral(",Y,d");
         case 615000: return QStringLiteral(",[,d");
         default: return QStringLiteral(",V,d");
         }
     }},
    {'Z', 0, Ending::HardwareTest, // HARDWARETEST
     [](const ModuleCommand &, QChar) { return QStringLiteral(",") + accessCode + ",0x88"; }},
    {'M', 0, Ending::Status, none},                                                                        // ONLINESTATUS
    {'S', 0, Ending::Status, [](const ModuleCommand &, QChar) { return QStringLiteral(",7f,-1"); }},       // STARTPROGRAM
    {'S', 0, Ending::FinalAnswer, [](const ModuleCommand &, QChar) { return QStringLiteral(",7f,1"); }},   // DEBUGSTEPALL
    {'T', 0, Ending::FinalAnswer, [](const ModuleCommand &, QChar) { return QStringLiteral(",0,1"); }},    // DEBUGSTEPOVER
    {'S', 0, Ending::FinalAnswer, [](const ModuleCommand &c, QChar) { return "," + c.attribute + ",1"; }}, // DEBUGSTEPTASK
    {'H', 0, Ending::FinalAnswer, none},                                                                   // PAUSEPROGRAM
    {'P', 0, Ending::Status,                                                                               // SETINTPCMODE
     [](const ModuleCommand &c, QChar) { return ",i,$" + hex(c.parameter(0) & 0xFF); }},
    {'F', 0, Ending::FinalAnswer, // CALCSYSADDR
     [](const ModuleCommand &c, QChar) { return hex(c.parameter(0)) + "," + hex(c.parameter(1)); }},
    {'Y', 'P', Ending::FinalAnswer, none}, // ORVANPROGRAMREPORT
    {'U', 0, Ending::Status,               // USERSECURITY
     [](const ModuleCommand &c, QChar) { return "," + hex(quint32(c.attribute.size())) + "," + c.attribute; }},
    {'V', 0, Ending::FinalAnswer, // DEBUGREADVARIABLE
     [](const ModuleCommand &c, QChar) { return hex(c.parameter(0)) + "," + hex(c.parameter(1)); }},
    {'B', 'N', Ending::Status, none}, // NoBREAKONRUNTIMEERROR
    {'B', 'B', Ending::Status, none}, // BREAKONRUNTIMEERROR
    {'B', 'E', Ending::Status, none}, // ENABLEBREAKPOINTS
    {'B', 'S', Ending::Status,        // SETBREAKPOINT
     [](const ModuleCommand &c, QChar) { return "," + hex(c.parameter(0)) + "," + hex(c.parameter(1)); }},
    {'B', 'X', Ending::Status, none}, // CLEARALLBREAKPOINTS
};

int rowOf(const QString &name)
{
    // The match is exact, including the small "o" in NoBREAKONRUNTIMEERROR.
    const auto found = std::find_if(std::begin(moduleCommandNames), std::end(moduleCommandNames),
                                    [&name](const char *known) { return name == QLatin1String(known); });
    return found == std::end(moduleCommandNames) ? -1 : int(found - std::begin(moduleCommandNames));
}

// These are positions plus one, as commandIndex returns them, not rows: ERASE stands in row 7 and
// has index 8.
constexpr int IndexedCommands = 22;
constexpr int IndexErase = 8;
constexpr int IndexDownloadAbs = 12;
constexpr int IndexDownloadEnd = 13;
constexpr int IndexOnlineStatus = 16;

int clampedWait(qint64 ms)
{
    // The waits are worked out in 64 bits and cut to the int range only here, so that a large size
    // cannot turn into a negative wait.
    return int(std::min<qint64>(ms, std::numeric_limits<int>::max()));
}

// Reset family and DOWNLOADEND: the module's flash takes its time after a reset or download.
int flashSettleWait(const ModuleCommand &command, QChar typeChar)
{
    const quint32 p0 = command.parameter(0);
    // One second for each begun 102400 plus five: 4000000 gives 39 + 1 = 40 steps and 45000 ms.
    // The attribute "Orvan1Speed" forces this slow formula whatever the type, which suits a reset
    // of a module not yet identified.
    if (command.attribute == QLatin1String("Orvan1Speed") || !isLargeFlashType(typeChar))
        return clampedWait((qint64(p0 / 102400) + 1) * 1000 + 5000);
    // Half a second for each begun 1048576 plus one second: 4000000 gives (3 + 1) * 500 + 1000 =
    // 3000 ms.
    return clampedWait((qint64(p0 >> 20) + 1) * 500 + 1000);
}

} // namespace

int commandIndex(const QString &name)
{
    const int row = rowOf(name);
    // CALCSYSADDR and the names after it give 0 just as an unknown name does, so 0 must not be
    // read as unknown; isKnown answers that.
    return row >= 0 && row < IndexedCommands ? row + 1 : 0;
}

bool isKnown(const QString &name)
{
    return rowOf(name) >= 0;
}

bool isResetFamily(const QString &name)
{
    const int index = commandIndex(name);
    // Relies on the four resets standing first in the table. Their frame bodies are identical, so
    // the names differ only for the code on this side of the line.
    return index >= 1 && index <= 4;
}

Ending ending(const QString &name)
{
    const int row = rowOf(name);
    // An unknown name counts as ended by its status answer.
    return row < 0 ? Ending::Status : commandRows[row].ending;
}

bool endsWithStopReport(const QString &name)
{
    return name == QLatin1String("DEBUGSTEPALL") || name == QLatin1String("DEBUGSTEPOVER")
           || name == QLatin1String("DEBUGSTEPTASK") || name == QLatin1String("PAUSEPROGRAM");
}

bool canTakeAnswer(const QString &name, const QByteArray &answer, bool firstPart)
{
    // Must come before the checks below, because test text may be empty or begin in any way.
    if (name == QLatin1String("HARDWARETEST"))
        return true; // raw text, not frames
    // The two prefixes sort answers into data and stop reports; an answer with neither is a
    // command's own text.
    const bool data = answer.startsWith("!M,");
    const bool stop = answer.startsWith("!AE,S") || answer.startsWith("!AH,S") || answer.startsWith("!AR,S");
    // A breakpoint report that came while a step waited was taken on its own and leaves an
    // empty answer, which ends the step.
    if (endsWithStopReport(name))
        return stop || answer.isEmpty();
    // From here on no step or pause is waiting, so an empty answer or a stop report belongs to
    // something else.
    if (answer.isEmpty() || stop)
        return false;
    if (name == QLatin1String("GETTOKENADDRLIST") || name == QLatin1String("CALCSYSADDR"))
        return data;
    // Only the first part of a variable's data has to carry the data prefix; later parts are taken
    // with any other beginning.
    if (name == QLatin1String("DEBUGREADVARIABLE"))
        return data || !firstPart;
    // The rest of the commands answer with texts of their own, which data never begin like.
    return !data;
}

// The body counts only when 0 is returned, since a failure can come after its letters have been
// set. The pointer must not be null.
int buildBody(const ModuleCommand &command, QChar typeChar, Body *body)
{
    const int row = rowOf(command.name);
    if (row < 0)
        return ErrorCannotBuild;
    const QString &name = command.name;
    if (name == QLatin1String("ERASE") && command.attribute.startsWith(QLatin1String("MODE:")))
        return ErrorEraseMode;
    const bool twoParameters = name == QLatin1String("DEBUGREADVARIABLE") || name == QLatin1String("CALCSYSADDR")
                               || name == QLatin1String("SETBREAKPOINT");
    // ModuleCommand::parameter gives 0 for a missing entry, so without this check a forgotten
    // address would go out as address 0.
    if (twoParameters && command.parameters.size() < 2)
        return ErrorCannotBuild;
    const CommandRow &entry = commandRows[row];
    body->first = entry.first;
    body->second = entry.second;
    if (name == QLatin1String("CALCSYSADDR")) {
        if (command.attribute.isEmpty())
            return ErrorCannotBuild;
        // The attribute's first character replaces the row's empty second letter. The emptiness
        // check above has to come first, as at(0) needs a character.
        body->second = command.attribute.at(0).toLatin1();
    }
    body->parameters = entry.parameters(command, typeChar);
    // Data handed over with any other command is dropped, not sent.
    body->data = name == QLatin1String("DOWNLOADABS") ? command.data : QByteArray();
    return 0;
}

int acknowledgeWait(const ModuleCommand &command)
{
    // The online query is a probe that may well find nobody, so it gives up after a tenth of a
    // second.
    return commandIndex(command.name) == IndexOnlineStatus ? 100 : 2500;
}

int statusWait(const ModuleCommand &command, QChar typeChar)
{
    switch (commandIndex(command.name)) {
    case IndexErase: {
        // 'Q' takes the long time here, although isLargeFlashType counts it among the large ones.
        const qint64 perBlock = QStringLiteral("eiGgPp").contains(typeChar) ? 3000 : 8000;
        // Each begun 64 KiB counts as a block: 0x30000 gives 3 + 1 = 4 blocks, so 17000 ms at 3000
        // ms each or 37000 ms at 8000 ms.
        return clampedWait((qint64(command.parameter(0) >> 16) + 1) * perBlock + 5000);
    }
    case IndexDownloadAbs:
        return 10000;
    default:
        return 500;
    }
}

int finalWait(const ModuleCommand &command, QChar typeChar)
{
    const int index = commandIndex(command.name);
    if (isResetFamily(command.name) || index == IndexDownloadEnd)
        return flashSettleWait(command, typeChar);
    // The numbers are commandIndex values. PAUSEPROGRAM has index 21 and so, unlike the steps,
    // gives up after the default 2000 ms; commands past the first 22 also land there.
    switch (index) {
    case 6: return 5000;   // ORVANMEMORY
    case 15: return 10000; // HARDWARETEST
    case 18:               // the steps wait for their stop report without limit
    case 19:
    case 20: return 0;
    default: return 2000;
    }
}

} // namespace ModuleCommandSet
