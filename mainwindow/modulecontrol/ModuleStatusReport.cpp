/*
 * Reads the status record of the connected module and hands it to whichever task asked for it. The
 * asker puts its reason into the shared ControlState, then requestOrvanInfo() stops the ping,
 * connects two slots to the debugger and sends the query. Success arrives in slotOrvanInfo(),
 * failure in slotOrvanInfoTimeout(); both act on the reason and reset it to 0. The reason has to
 * be set first, because a refused request is finished before requestOrvanInfo() returns. The
 * record then becomes an HTML table or groups of sectors, and the sector view follows the
 * connection and the age of its data.
 */
#include "mainwindow/modulecontrol/ModuleStatusReport.h"

#include "mainwindow/ControlState.h"
#include "mainwindow/DockViews.h"
#include "mainwindow/OrvanIDE.h"
#include "module/ErrorCodes.h"
#include "module/ModuleCommandSet.h"
#include "module/ModuleInfo.h"
#include "module/OrvanDebugger.h"
#include "ui_OrvanIDE.h"
#include "views/OrvanViewFlashSectors.h"

#include <QList>
#include <QPair>

namespace {

// The text of the megabyte value picks the unit: 524288 bytes give "0.5", which starts with "0.",
// so the result is "512 KByte", while 1572864 give "1.5 MByte". A size of 0 gives plain "0"
// without a point and stays "0 MByte".
QString sizeText(quint32 bytes)
{
    const QString megabytes = QString::number(double(bytes) / 1048576.0, 'g', 6);
    if (megabytes.startsWith(QLatin1String("0.")))
        return QString::number(bytes / 1024) + QStringLiteral(" KByte");
    return megabytes + QStringLiteral(" MByte");
}

QString sectorSizeText(quint32 bytes)
{
    return QString::number(bytes / 1024) + QStringLiteral(" KByte");
}

// A whole number has no leading zero, so the first digit is 0 just for sizes below 1024: 1023 is
// shown as "1023 Byte", 1024 as "1 KByte" and 2047, rounded down, also as "1 KByte".
QString programSizeText(quint32 bytes)
{
    const QString kilobytes = QString::number(bytes / 1024);
    if (kilobytes.startsWith(QLatin1Char('0')))
        return QString::number(bytes) + QStringLiteral(" Byte");
    return kilobytes + QStringLiteral(" KByte");
}

// DDMMYY or HHMMSS with the separator between the pairs; "-" where little or nothing came.
QString pairedText(const QString &digits, QChar separator)
{
    // mid() past the end yields an empty string, so short input needs no check here. The two
    // separators count towards the length: empty input gives 2 characters and becomes "-", while
    // "311224" gives "31.12.24".
    const QString text = digits.mid(0, 2) + separator + digits.mid(2, 2) + separator + digits.mid(4, 2);
    return text.size() < 6 ? QStringLiteral("-") : text;
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// A sector count, or "-" where the record gives no size to divide by.
QString sectorCount(quint32 area, quint32 sectorSize)
{
    // Whole sectors only: 100000 bytes at 4096 per sector give 24, and the remainder is dropped.
    return sectorSize == 0 ? QStringLiteral("-") : QString::number(area / sectorSize);
}

// For these types the flash is treated as one area without data flash, both in the options values
// and in the status table. The comparison is case-sensitive, which is why T is listed in both
// cases.
bool isFirstOrSecondGeneration(QChar type)
{
    return type == QLatin1Char('S') || type == QLatin1Char('T') || type == QLatin1Char('t');
}

} // namespace

ModuleStatusReport::ModuleStatusReport(OrvanIDE &window, Ui::OrvanIDE &ui, OrvanDebugger &debugger,
                                       ControlState &control, DockViews &docks)
    : m_window(window)
    , m_ui(ui)
    , m_debugger(debugger)
    , m_control(control)
    , m_docks(docks)
{ }

void ModuleStatusReport::showStatusRequested()
{
    m_window.logInfo(OrvanIDE::translatedText(21), true, 0);
    // Set before the request goes out: if it is refused, slotOrvanInfoTimeout() runs inside
    // requestOrvanInfo() and needs the reason to choose the message.
    m_control.requestReason = ControlState::statusReportRequest;
    requestOrvanInfo();
}

void ModuleStatusReport::compilerOptionsRequested(bool portOpen)
{
    // Through a closed port the request could only wait for its time-out.
    if (!portOpen) {
        emit signalSetCompilerOptionsAutoError(OrvanIDE::tr("No ComPort!"));
        return;
    }
    m_control.requestReason = ControlState::optionsRequest;
    requestOrvanInfo();
}

void ModuleStatusReport::slotFlashSectorsRefresh()
{
    if (!m_control.moduleConnected) {
        m_window.logInfo(OrvanIDE::tr("Flash sectors: no orvan module connected."), true, 1);
        return;
    }
    // ControlState holds a single reason, so a refresh during another request would overwrite it
    // and the first asker would never get its answer. A running activity also turns the refresh
    // away.
    if (m_control.requestReason != 0 || m_control.activityFlags != 0) {
        m_window.logInfo(OrvanIDE::translatedText(12), true, 1);
        return;
    }
    m_control.requestReason = ControlState::sectorRefreshRequest;
    requestOrvanInfo();
}

int ModuleStatusReport::requestOrvanInfo()
{
    m_window.stopPing();
    // A unique connection keeps a second request, sent before the first is answered, from
    // connecting the slots twice and so handling one answer two times.
    connect(&m_debugger, &OrvanDebugger::signalOrvanInfoReady, this, &ModuleStatusReport::slotOrvanInfo,
            Qt::UniqueConnection);
    connect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &ModuleStatusReport::slotOrvanInfoTimeout,
            Qt::UniqueConnection);
    // Result 1 gets text 12, the same message that slotFlashSectorsRefresh() logs when something
    // else is under way; other codes are looked up in ErrorCodes.
    const int result = m_debugger.readModuleStatus();
    // A refused request leaves nothing behind: it ends as a failed one, with the reason why.
    if (result != 0)
        slotOrvanInfoTimeout(result == 1 ? OrvanIDE::translatedText(12) : ErrorCodes::errorText(result));
    return result;
}

// The connections last only as long as a request, so a later signal of the debugger does not reach
// these slots until requestOrvanInfo() connects them again. Calling this with nothing connected
// does no harm.
void ModuleStatusReport::disconnectRequest()
{
    disconnect(&m_debugger, &OrvanDebugger::signalOrvanInfoReady, this, &ModuleStatusReport::slotOrvanInfo);
    disconnect(&m_debugger, &OrvanDebugger::signalFinalTimeout, this, &ModuleStatusReport::slotOrvanInfoTimeout);
}

// The ping is restarted by the request that stopped it last: a debug session, a compile (whose
// status request this was) or a download or erase still under way restart it at their own ends.
bool ModuleStatusReport::pingIsOurs(int reason) const
{
    // The reason comes in as an argument because slotOrvanInfoTimeout() has already reset the
    // shared one when it asks.
    return !m_debugger.isDebugInfoValid() && reason != ControlState::compileRequest && m_control.activityFlags == 0;
}

void ModuleStatusReport::slotOrvanInfo()
{
    const int reason = m_control.requestReason;
    if (pingIsOurs(reason))
        m_window.startPing(true);
    disconnectRequest();
    const ModuleInfo info = m_debugger.moduleInfo();
    // Time and flag are set before the view is updated: updateFlashSectorView() passes the time on
    // to the view and shows no sectors while the flag is set.
    m_lastSectorReadTime = QDateTime::currentDateTime();
    m_sectorStatesOutdated = false;
    updateFlashSectorView();
    // Reset before the answer is handed on. Compile() and the receivers of the signals then find
    // no request outstanding, and a reason they set themselves is not wiped afterwards.
    m_control.requestReason = 0;
    switch (reason) {
    case ControlState::optionsRequest: {
        // For type Q, flashSize covers both parts and the data flash is the difference: 1048576 in
        // total with 524288 for the program leaves 524288. The comparison guards the unsigned
        // subtraction, which would wrap to a huge value if the program part were larger.
        const QChar type = info.typeChar;
        if (isFirstOrSecondGeneration(type))
            emit signalSetCompilerOptionsAutoValues(info.flashSize, 0, info.ramSize, type);
        else if (type == QLatin1Char('Q'))
            emit signalSetCompilerOptionsAutoValues(
                info.programFlashSize, info.flashSize >= info.programFlashSize ? info.flashSize - info.programFlashSize : 0,
                info.ramSize, type);
        else
            emit signalSetCompilerOptionsAutoValues(info.programFlashSize, info.dataFlashSize, info.ramSize, type);
        break;
    }
    case ControlState::compileRequest:
        m_control.activityFlags |= ControlState::compileActivity;
        m_window.Compile(true);
        break;
    case ControlState::statusReportRequest:
        showOrvanStatus();
        break;
    // A sector refresh ends here too: updateFlashSectorView() above has already shown its result.
    default:
        break;
    }
}

// The common end of failed requests, reached from the debugger's time-out, a refusal, a
// communication error or a closed port. Each asker gets the error in its own way; with no reason
// set nothing is reported.
void ModuleStatusReport::slotOrvanInfoTimeout(const QString &error)
{
    const int reason = m_control.requestReason;
    disconnectRequest();
    m_control.requestReason = 0;
    switch (reason) {
    case ControlState::optionsRequest:
        // A time-out names the command that found the module silent, which the dialog's own
        // "does not respond" says better; other reasons go with it.
        emit signalSetCompilerOptionsAutoError(ModuleCommandSet::isKnown(error) ? QString() : error);
        break;
    case ControlState::compileRequest:
        // Without the module's layout the compile does not start: the user learns why.
        m_window.logInfo(OrvanIDE::tr("Error during Orvan status. (%1)").arg(error.toHtmlEscaped()), true, 2);
        emit signalCompileFailed();
        break;
    case ControlState::statusReportRequest:
        m_window.logInfo(OrvanIDE::tr("Error during Orvan status. (%1)").arg(error.toHtmlEscaped()), true, 2);
        break;
    case ControlState::sectorRefreshRequest:
        m_window.logInfo(OrvanIDE::tr("Flash sectors: could not read the orvan status. (%1)").arg(error.toHtmlEscaped()),
                         true, 2);
        // Only a failed refresh empties the view. When another request fails, the sectors shown
        // before stay.
        if (OrvanViewFlashSectors *view = m_docks.flashSectorsView())
            view->clear(OrvanIDE::tr("Sector states could not be read."));
        break;
    default:
        break;
    }
    // Tested with the saved reason, since the shared one is 0 by now; a failed compile request
    // therefore still leaves the ping to the compile.
    if (pingIsOurs(reason))
        m_window.startPing(true);
}

// Only tells the user. The sectors are kept out of the view by the plausibility test in
// buildFlashSectorGroups().
void ModuleStatusReport::slotFlashSectorsRefused(quint64 sectors, quint32 sectorSize)
{
    m_window.logInfo(OrvanIDE::tr("The module reports %1 flash sectors of %2 Byte, which no flash has: its sector "
                                  "information is not used.")
                         .arg(sectors)
                         .arg(sectorSize),
                     true, 2);
}

void ModuleStatusReport::slotCommunicationError(int error)
{
    if (m_control.requestReason != 0)
        slotOrvanInfoTimeout(ErrorCodes::errorText(error));
    // Outside the condition, so that the slots are disconnected even when no reason was set.
    disconnectRequest();
}

// The port text takes the place of an error text and reaches the asker as the cause of the
// failure.
void ModuleStatusReport::slotPortClosed(const QString &portText)
{
    if (m_control.requestReason != 0)
        slotOrvanInfoTimeout(portText);
    disconnectRequest();
}

void ModuleStatusReport::slotOnlineStatusSet(int status)
{
    OrvanViewFlashSectors *view = m_docks.flashSectorsView();
    if (!view)
        return;
    view->setRefreshEnabled(m_ui.actionOrvan_status->isEnabled());
    if (m_control.moduleConnected) {
        if (status == 0 && m_lastSectorReadTime.isNull())
            view->clear(OrvanIDE::tr("No flash information available. Please refresh."));
    } else {
        // Forgetting the time makes the next connection start with the "please refresh" text
        // instead of leaving the view as it was.
        m_lastSectorReadTime = QDateTime();
        view->clear(OrvanIDE::tr("No orvan module connected."));
    }
}

// Sends no request, but shows what the debugger's record holds now. The order of the tests decides
// which text wins: a missing connection comes before outdated states, and these before an empty
// record.
void ModuleStatusReport::updateFlashSectorView()
{
    OrvanViewFlashSectors *view = m_docks.flashSectorsView();
    if (!view)
        return;
    view->setRefreshEnabled(m_ui.actionOrvan_status->isEnabled());
    if (!m_control.moduleConnected) {
        view->clear(OrvanIDE::tr("No orvan module connected."));
        return;
    }
    if (m_sectorStatesOutdated) {
        view->clear(OrvanIDE::tr("Sector states are outdated, please refresh."));
        return;
    }
    const QVector<FlashSectorGroup> groups = buildFlashSectorGroups(m_debugger.moduleInfo());
    if (groups.isEmpty())
        view->clear(OrvanIDE::tr("No flash information available. Please read the orvan status."));
    else
        view->setSectorStates(groups, m_lastSectorReadTime);
}

void ModuleStatusReport::markSectorStatesOutdated()
{
    // The flag outlasts this call, so a later updateFlashSectorView() does not bring the old
    // states back; the next successful status read clears it.
    m_sectorStatesOutdated = true;
    if (OrvanViewFlashSectors *view = m_docks.flashSectorsView()) {
        view->clear(OrvanIDE::tr("Sector states are outdated, please refresh."));
        view->setRefreshEnabled(m_ui.actionOrvan_status->isEnabled());
    }
}

QVector<FlashSectorGroup> ModuleStatusReport::buildFlashSectorGroups(const ModuleInfo &info)
{
    QVector<FlashSectorGroup> groups;
    const quint32 sectorSize = info.flashSectorSize;
    // A sector size of 0 would make the division below fail. The empty result makes
    // updateFlashSectorView() show a text instead of sectors.
    if (sectorSize == 0 || !hasPlausibleFlashSectors(info))
        return groups;
    struct Area
    {
        QString name;
        quint32 size;
        bool openable;
    };
    QList<Area> areas;
    // A data flash size of its own means that flashSize is program flash alone, and only this data
    // flash is openable. Otherwise a program part smaller than the whole leaves the rest as data
    // flash; the strict comparison keeps that rest above 0.
    if (info.dataFlashSize != 0)
        areas = {{OrvanIDE::tr("Program flash"), info.flashSize, false},
                 {OrvanIDE::tr("Data flash"), info.dataFlashSize, true}};
    else if (info.programFlashSize != 0 && info.programFlashSize < info.flashSize)
        areas = {{OrvanIDE::tr("Program flash"), info.programFlashSize, false},
                 {OrvanIDE::tr("Data flash"), info.flashSize - info.programFlashSize, false}};
    else
        areas = {{OrvanIDE::tr("Flash"), info.flashSize, false}};

    const QString states = info.sectorMap.toUpper();
    // Runs on across the areas while the sector numbers restart at 0. With 2 program sectors, 1
    // data sector and the map "NEN", data sector 0 takes the third letter and counts as used.
    int letter = 0;
    for (const Area &area : areas) {
        const quint32 count = area.size / sectorSize;
        FlashSectorGroup group;
        int used = 0;
        for (quint32 j = 0; j < count; ++j, ++letter) {
            // A sector beyond the end of the map keeps the state that FlashSector starts with.
            FlashSector sector;
            sector.number = int(j);
            sector.offset = j * sectorSize;
            sector.size = sectorSize;
            sector.openable = area.openable;
            // The module marks a sector that holds something with N; every other letter is a
            // sector its erase leaves alone, as the debugger's erase of the used sectors reads it.
            if (letter < states.size())
                sector.state = states.at(letter) == QLatin1Char('N') ? FlashSector::NotErased : FlashSector::Erased;
            used += sector.state == FlashSector::NotErased ? 1 : 0;
            group.sectors.append(sector);
        }
        // An area smaller than one sector gets no group; it has not used up a letter either.
        if (count == 0)
            continue;
        group.title = OrvanIDE::tr("%1:  %2 of %3 sectors used").arg(area.name).arg(used).arg(count);
        groups.append(group);
    }
    return groups;
}

// The type letter decides which flash rows appear; the rows on the program follow for every type.
QString ModuleStatusReport::statusTable(const ModuleInfo &info)
{
    QList<QPair<QString, QString>> rows{{OrvanIDE::tr("Type:"), info.modelName},
                                        {OrvanIDE::tr("Version:"), info.systemVersion},
                                        {OrvanIDE::tr("RAM size:"), sizeText(info.ramSize)}};
    const QChar type = info.typeChar;
    const QString sectorSize = sectorSizeText(info.flashSectorSize);
    if (isFirstOrSecondGeneration(type)) {
        rows.append({OrvanIDE::tr("Flash size:"), sizeText(info.flashSize)});
        rows.append({OrvanIDE::tr("Flash sectors:"), QString::number(info.flashSectorCount)});
        rows.append({OrvanIDE::tr("Flash sector size:"), sectorSize});
    } else if (type == QLatin1Char('Q')) {
        // A flash smaller than its program flash has no data flash to speak of.
        const bool dataFlash = info.flashSize >= info.programFlashSize;
        // With 2097152 bytes in total and 1572864 for the program, 524288 are left: "512 KByte",
        // or 128 sectors of 4096. Without the guard the unsigned difference would wrap.
        const quint32 dataSize = dataFlash ? info.flashSize - info.programFlashSize : 0;
        const QString dash = QStringLiteral("-");
        rows.append({OrvanIDE::tr("Program flash size:"), sizeText(info.programFlashSize)});
        rows.append({OrvanIDE::tr("Data flash size:"), dataFlash ? sizeText(dataSize) : dash});
        rows.append({OrvanIDE::tr("Program flash sectors:"), sectorCount(info.programFlashSize, info.flashSectorSize)});
        rows.append({OrvanIDE::tr("Program flash sectors virtual:"),
                     sectorCount(info.programFlashSize, info.virtualSectorSize)});
        rows.append({OrvanIDE::tr("Data flash sectors:"), dataFlash ? sectorCount(dataSize, info.flashSectorSize) : dash});
        rows.append({OrvanIDE::tr("Data flash sectors virtual:"),
                     dataFlash ? sectorCount(dataSize, info.virtualSectorSize) : dash});
        rows.append({OrvanIDE::tr("Flash sector size:"), sectorSize});
        rows.append({OrvanIDE::tr("Flash sector size virtual:"), sectorSizeText(info.virtualSectorSize)});
    } else {
        rows.append({OrvanIDE::tr("Program flash size:"), sizeText(info.flashSize)});
        rows.append({OrvanIDE::tr("Data flash size:"), sizeText(info.dataFlashSize)});
        rows.append({OrvanIDE::tr("Program flash sectors:"), sectorCount(info.flashSize, info.flashSectorSize)});
        rows.append({OrvanIDE::tr("Data flash sectors:"), sectorCount(info.dataFlashSize, info.flashSectorSize)});
        rows.append({OrvanIDE::tr("Flash sector size:"), sectorSize});
    }
    // Stands for any state other than "S" and "L", an empty one included.
    QString program = OrvanIDE::tr("No program");
    if (info.programState == QLatin1String("S"))
        program = OrvanIDE::tr("Stopped");
    else if (info.programState == QLatin1String("L"))
        program = OrvanIDE::tr("Running");
    rows.append({OrvanIDE::tr("Program status:"), program});
    rows.append({OrvanIDE::tr("Compiler version:"), orDash(info.compilerVersion)});
    rows.append({OrvanIDE::tr("Filename:"), orDash(info.programFileName)});
    rows.append({OrvanIDE::tr("Program size:"), programSizeText(info.programSize)});
    rows.append({OrvanIDE::tr("Compile date:"), pairedText(info.compileDate, QLatin1Char('.'))});
    rows.append({OrvanIDE::tr("Compile time:"), pairedText(info.compileTime, QLatin1Char(':'))});

    // The values come from the module: they are shown as text, never read as markup. The labels
    // keep a gap to their values in whatever language.
    QString text = OrvanIDE::tr("<b><u>Orvan status:</u></b>") + QStringLiteral("<table border=0>");
    for (const auto &row : rows)
        text += QStringLiteral("<tr> <td style=\"padding-right:1em\">") + row.first.toHtmlEscaped()
                + QStringLiteral("</td> <td>") + row.second.toHtmlEscaped() + QStringLiteral("</td> </tr>");
    return text + QStringLiteral("</table>");
}

void ModuleStatusReport::showOrvanStatus()
{
    m_window.logInfo(statusTable(m_debugger.moduleInfo()), true, 0);
}
