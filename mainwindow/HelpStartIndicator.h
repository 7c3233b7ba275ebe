#pragma once

#include <QObject>

class HelpViewerLink;
class StatusIndicators;

// The seconds between F1 and the help viewer's window: a busy cursor and a status text say that
// the viewer is starting, until its window is up or it has ended.
class HelpStartIndicator : public QObject
{
    Q_OBJECT
public:
    HelpStartIndicator(HelpViewerLink &viewer, StatusIndicators &status);
    ~HelpStartIndicator() override;

private slots:
    void slotStarting();
    void slotStartEnded();

private:
    StatusIndicators &m_status;
    bool m_shown = false;
};
