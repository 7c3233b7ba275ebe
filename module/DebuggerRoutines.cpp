/*
 * Turns the routine entries of the command queue into plain module commands at the moment each one
 * reaches the head, so that ranges, sizes and checksums come from the state at that time.
 * expandRoutine() takes the entry off and puts its commands in front of those waiting; some of
 * them are routines again and expand later. A download depends on this order: counters are reset,
 * code sections converted, blocks cut and summed section by section, and only then does the
 * closing command read the finished sum.
 */
#include "module/OrvanDebugger.h"

#include <algorithm>

// The routines of the debugger's queue: each stands for module commands that are computed
// only when it reaches the head, from the module information and the loaded program.

namespace {

// These sections go out before the code and unchanged. downloadDataCommands() runs the token
// conversion over every other section it sends, so a section without token records has to be
// listed here.
const char *const dataSections[] = {".OVDATA", ".OVDDRV", ".OVFLASH", ".OVSECAR", ".OVUPDATE", ".OVSTRINIT", ".OVDTABLE"};

bool is(const QString &name, const char *command)
{
    return name == QLatin1String(command);
}

bool isDataSection(const QByteArray &name)
{
    return std::any_of(std::begin(dataSections), std::end(dataSections), [&](const char *s) { return name == s; });
}

bool isSent(const QByteArray &name)
{
    // resetDownloadState() and downloadDataCommands() must both apply this test, otherwise
    // m_totalBlocks would not agree with the blocks that are queued.
    return name != ".OVOVUINFO" && name != ".OVSERV";
}

QString hex(quint64 value)
{
    return QString::number(value, 16);
}

DebuggerCommand command(const char *name, const QString &attribute = QString(), QVector<quint32> parameter = {0})
{
    return DebuggerCommand{QLatin1String(name), attribute, parameter, QByteArray()};
}

DebuggerCommand erase(quint64 address, quint64 size)
{
    return command("ERASE", hex(address), {quint32(size)});
}

// First and last position marked 'n' in [from, to) of the sector map; false when none is.
bool markedRange(const QString &map, int from, int to, int &first, int &last)
{
    // For the map "..nn.n" searched from 0 to 6 the result is 2 and 5. The unmarked sector 4 lies
    // inside that range and is erased too, because the caller issues one command for the whole
    // span.
    first = last = -1;
    for (int i = from; i < to && i < map.size(); ++i) {
        if (map.at(i) == QLatin1Char('n')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return first >= 0;
}

} // namespace

bool OrvanDebugger::expandRoutine(const DebuggerCommand &routine)
{
    const QString &name = routine.command;
    // The routine is still read after this removal, so the argument must not be a reference into
    // the queue itself.
    m_commandQueue.removeFirst();
    QList<DebuggerCommand> front;
    if (is(name, "ORVANSTATUSROUTINE")) {
        m_info = ModuleInfo();
        front = {command("ORVANIDENTIFY"), command("ORVANMEMORYROUTINE"), command("ORVANBASICPROGRAM")};
    } else if (is(name, "ORVANMEMORYROUTINE")) {
        front = {command("ORVANMEMORY", QString(), {0})};
        if (m_identifiedTypeChar == QLatin1Char('Q'))
            front << command("ORVANMEMORY", QString(), {1});
    } else if (is(name, "DETECTORVANTYPEROUTINE")) {
        front = {command("SETORVAN2VALUESROUTINE"), command("SENDACK"), command("ONLINESTATUS"),
                 command("SETORVAN1VALUESROUTINE"), command("SENDACK"), command("ONLINESTATUS")};
    } else if (is(name, "SETORVAN1VALUESROUTINE") || is(name, "SETORVAN2VALUESROUTINE")) {
        const bool first = is(name, "SETORVAN1VALUESROUTINE");
        front = {command("SET", QStringLiteral("BAUDRATE"), {first ? 38400u : 115200u}),
                 command("SET", QStringLiteral("PARITY"), {first ? 2u : 0u}),
                 command("SET", QStringLiteral("DATABITS"), {8}), command("SET", QStringLiteral("STOPBITS"), {1}),
                 command("SET", QStringLiteral("FLOWCONTROL"), {0})};
    } else if (is(name, "RESETROUTINE")) {
        front = {command("RESET", QString(), {m_info.programSize})};
    } else if (is(name, "ERASEROUTINE")) {
        front = eraseCommands(quint8(routine.parameter.value(0)));
        if (front.isEmpty()) {
            // Only mode 2 can give an empty list, when no sector is marked and nothing else was
            // added. No erase command will run in that case, so start and ready are both signalled
            // here.
            emit signalEraseFlashStart(flashAlreadyErasedText());
            emit signalEraseFlashReady();
            if (m_commandQueue.isEmpty()) {
                // With no command left to finish, nothing else would clear the flag for this
                // queue.
                m_busy = false;
                return false;
            }
        } else {
            front << command("ERASERESET");
            emit signalEraseFlashStart(QStringLiteral("Erasing flash. This takes a while..."));
        }
    } else if (is(name, "ORVANSPEEDROUTINE")) {
        front = speedCommands(routine);
    } else if (is(name, "DOWNLOADROUTINE")) {
        // The reset has to come before any block is cut: SENDBASICROUTINE adds to the checksum as
        // it expands, and DOWNLOADENDROUTINE stays unexpanded behind those entries so that it
        // picks up the complete sum.
        resetDownloadState();
        front = {command("DOWNLOADINIT"), command("DOWNLOADDATAROUTINE"), command("DOWNLOADENDROUTINE")};
    } else if (is(name, "DOWNLOADDATAROUTINE")) {
        front = downloadDataCommands();
    } else if (is(name, "SENDBASICROUTINE")) {
        front = sendBlockCommands(routine.attribute.toUInt(), routine.parameter.value(0));
    } else if (is(name, "DOWNLOADENDROUTINE")) {
        front = {command("DOWNLOADEND", hex(m_downloadChecksum), {quint32(loader().fileSize())})};
    } else if (is(name, "DOWNLOADRESETROUTINE")) {
        const quint32 speed = routine.parameter.value(0);
        const quint32 size = quint32(loader().fileSize());
        front = {command("DOWNLOADRESET", QString(), speed == 0 ? QVector<quint32>{size} : QVector<quint32>{size, speed})};
    } else if (is(name, "DEBUGSTEPTASKROUTINE") || is(name, "DEBUGREADVARIABLEROUTINE")) {
        // These go behind whatever is queued already.
        m_commandQueue.append(sessionRoutine(routine));
        return !m_commandQueue.isEmpty();
    } else {
        return !m_commandQueue.isEmpty();
    }
    // Prepending from the back keeps the order: for A, B the queue receives B and then A, and so
    // starts with A, B.
    for (auto it = front.crbegin(); it != front.crend(); ++it)
        m_commandQueue.prepend(*it);
    return true;
}

// Mode 1 erases whole areas, mode 2 only the spans the sector map marks, and any other number is
// passed on as text, so 3 becomes "MODE:3". A stored security code goes ahead of the erase
// commands.
QList<DebuggerCommand> OrvanDebugger::eraseCommands(quint8 mode) const
{
    QList<DebuggerCommand> list;
    if (!m_securityCode.isEmpty())
        list << command("USERSECURITY", m_securityCode);
    const QChar type = m_info.typeChar;
    const bool withDataFlash = QStringLiteral("PpGgei").contains(type);
    if (mode == 1) {
        list << erase(m_info.programFlashBase, m_info.flashSize);
        if (type == QLatin1Char('S'))
            list << erase(0xFA0000, 0x50000);
        if (withDataFlash) {
            list << erase(m_info.dataFlashBase, m_info.dataFlashSize);
            if (m_info.auxAreaSize != 0)
                list << erase(m_info.auxAreaBase, m_info.auxAreaSize);
        }
    } else if (mode == 2) {
        const quint32 sector = m_info.flashSectorSize;
        // A sector size of 0 gives zero sectors, which avoids the division and leaves
        // markedRange() nothing to find.
        const int programSectors = sector == 0 ? 0 : int(m_info.flashSize / sector);
        int first = 0, last = 0;
        if (markedRange(m_info.sectorMap, 0, programSectors, first, last)) {
            if ((type == QLatin1Char('T') || type == QLatin1Char('t')) && m_info.flashSize > 0x80000)
                list << erase(m_info.programFlashBase, m_info.flashSize);
            else
                list << erase(quint64(m_info.programFlashBase) + quint64(first) * sector, quint64(last - first + 1) * sector);
        }
        // The sector map is not consulted for this range, nor for the auxiliary area below.
        if (type == QLatin1Char('S'))
            list << erase(0xFA0000, 0x50000);
        if (withDataFlash) {
            const int dataSectors = sector == 0 ? 0 : int(m_info.dataFlashSize / sector);
            // The map lists the data flash sectors straight after the program sectors. With 8
            // program sectors, index 10 is therefore the third data sector, at base + 2 * sector.
            if (markedRange(m_info.sectorMap, programSectors, programSectors + dataSectors, first, last))
                list << erase(quint64(m_info.dataFlashBase) + quint64(first - programSectors) * sector,
                              quint64(last - first + 1) * sector);
            if (m_info.auxAreaSize != 0)
                list << erase(m_info.auxAreaBase, m_info.auxAreaSize);
        }
    } else {
        list << command("ERASE", QStringLiteral("MODE:") + QString::number(mode), {0});
    }
    return list;
}

QList<DebuggerCommand> OrvanDebugger::speedCommands(const DebuggerCommand &routine) const
{
    const QChar type = m_info.typeChar;
    const quint32 speed = routine.parameter.value(0);
    if (type == QLatin1Char('T') || type == QLatin1Char('t'))
        return {};
    // A request is mapped to a supported speed: 38400 becomes 115200, and 615000 becomes 312500 on
    // types S and Q but stays 615000 on the others. A speed between those steps, such as 400000,
    // gives no command except on S and Q.
    quint32 chosen = 0;
    if (speed < 312500)
        chosen = 115200;
    else if (speed == 312500 || type == QLatin1Char('S') || type == QLatin1Char('Q'))
        chosen = 312500;
    else if (speed == 615000)
        chosen = 615000;
    if (chosen == 0)
        return {};
    return {DebuggerCommand{QStringLiteral("ORVANSPEED"), routine.attribute, {chosen}, QByteArray()}};
}

void OrvanDebugger::resetDownloadState()
{
    m_downloadChecksum = 0;
    m_checksumWeight = 1;
    m_blockNumber = 0;
    m_totalBlocks = 0;
    for (const Loader::Section &section : loader().sections()) {
        // Each section is rounded up on its own because no block spans two sections.
        if (isSent(section.name))
            m_totalBlocks += DownloadBlocks::blockCount(section.size);
    }
}

QList<DebuggerCommand> OrvanDebugger::downloadDataCommands()
{
    QList<DebuggerCommand> list;
    const auto sendSection = [&list](const Loader::Section &section) {
        // The size travels as decimal text because expandRoutine() reads it back with a plain
        // toUInt(), while the address is hexadecimal.
        list << command("DOWNLOADSTART", hex(section.address))
             << command("SENDBASICROUTINE", QString::number(section.size), {section.offset});
    };
    for (const Loader::Section &section : loader().sections()) {
        if (isDataSection(section.name))
            sendSection(section);
    }
    for (const Loader::Section &section : loader().sections()) {
        if (isDataSection(section.name) || !isSent(section.name))
            continue;
        // The conversion overwrites the markers it looks for, so the payload must still hold its
        // original records here. It must also be done before SENDBASICROUTINE expands, since that
        // copies the bytes to send.
        DownloadBlocks::convertCodeSection(m_downloadPayload, int(section.offset), int(section.size),
                                           m_tokenAddressTable, m_info.typeChar);
        sendSection(section);
    }
    return list;
}

QList<DebuggerCommand> OrvanDebugger::sendBlockCommands(quint32 size, quint32 offset)
{
    QList<DebuggerCommand> list;
    // The loader keeps section offsets within its payload; a broken table must not reach past it.
    if (quint64(offset) + size > quint64(m_downloadPayload.size()))
        return list;
    // A section of 4000 bytes gives blocks of 1980, 1980 and 40 bytes.
    for (quint32 at = 0; at < size; at += DownloadBlocks::BlockSize) {
        const int length = int(qMin<quint32>(DownloadBlocks::BlockSize, size - at));
        const QByteArray block = m_downloadPayload.mid(int(offset + at), length);
        // The weight depends on a byte's position in the whole download, so blocks must be summed
        // in the order they are sent.
        DownloadBlocks::addToChecksum(block.constData(), block.size(), m_downloadChecksum, m_checksumWeight);
        list << DebuggerCommand{QStringLiteral("DOWNLOADABS"), hex(quint32(length)), {m_blockNumber}, block};
        // Numbering continues across sections; only resetDownloadState() sets it back to 0.
        ++m_blockNumber;
    }
    return list;
}
