#pragma once

#include "views/FlashSectorGroup.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVector>

struct ControlState;
struct ModuleInfo;
class DockViews;
class OrvanDebugger;
class OrvanIDE;
namespace Ui {
class OrvanIDE;
}

// The module's status record, asked for a reason and handed to whoever asked: the status table
// in the information log, the options dialog's automatic values, the compile for the connected
// module or the flash-sector view. Every answer refreshes the sector view.
class ModuleStatusReport : public QObject
{
    Q_OBJECT
public:
    ModuleStatusReport(OrvanIDE &window, Ui::OrvanIDE &ui, OrvanDebugger &debugger, ControlState &control,
                       DockViews &docks);

    // The "Orvan status" action.
    void showStatusRequested();
    // The options dialog's Auto button; with the port closed it is answered at once.
    void compilerOptionsRequested(bool portOpen);
    // The request for the reason already set; the debugger's result. A refused request is undone
    // at once and ends the way a failed one does.
    int requestOrvanInfo();
    void updateFlashSectorView();
    void markSectorStatesOutdated();

    // None for a record whose sectors no flash has.
    static QVector<FlashSectorGroup> buildFlashSectorGroups(const ModuleInfo &info);
    // The HTML table that the status report logs.
    static QString statusTable(const ModuleInfo &info);

signals:
    void signalSetCompilerOptionsAutoValues(uint programFlashSize, uint dataFlashSize, uint ramSize, QChar orvanArtChar);
    void signalSetCompilerOptionsAutoError(const QString &error);
    // A status request of a compile failed.
    void signalCompileFailed();

public slots:
    void slotFlashSectorsRefresh();
    void slotOrvanInfo();
    void slotOrvanInfoTimeout(const QString &error);
    // The link state was set: the sector view says what it can show.
    void slotOnlineStatusSet(int status);
    // The module described flash sectors that no flash has; the log says so.
    void slotFlashSectorsRefused(quint64 sectors, quint32 sectorSize);
    // The debugger dropped its queue or the port closed: an outstanding request ends as failed.
    void slotCommunicationError(int error);
    void slotPortClosed(const QString &portText);

private:
    void showOrvanStatus();
    void disconnectRequest();
    bool pingIsOurs(int reason) const;

    OrvanIDE &m_window;
    Ui::OrvanIDE &m_ui;
    OrvanDebugger &m_debugger;
    ControlState &m_control;
    DockViews &m_docks;
    QDateTime m_lastSectorReadTime;
    // An erase or a download since the last status read: the module record's sector states are
    // stale, also for a view that opens only later.
    bool m_sectorStatesOutdated = false;
};
