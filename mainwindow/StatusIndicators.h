#pragma once

#include <QObject>
#include <QPixmap>
#include <QTimer>

struct ControlState;
class OrvanEditor;
class QLabel;
class QProgressBar;
class QStatusBar;
class StatusInfoLabel;
class QWidget;

// The status bar's widgets: the progress bar and the information label that disappear after the
// user's next input, and the permanent fields (program state, the current editor's lines, cursor,
// selection and mode, COM port, connection icon).
class StatusIndicators : public QObject
{
    Q_OBJECT
public:
    // The widgets are created as children of the window and shown without an editor.
    StatusIndicators(QWidget *window, ControlState &control);
    ~StatusIndicators() override;

    // Puts the widgets into the status bar.
    void setupStatusBar(QStatusBar *bar);

    void updateLinesLabel(OrvanEditor *editor);
    void updateCursorLabel(OrvanEditor *editor);
    void updateSelectionLabel(OrvanEditor *editor);
    void updateModeLabel(OrvanEditor *editor);

    // Shown until 5000 ms after the user's next input.
    void showStatusInfo(const QString &text);
    QString statusInfo() const;
    void setEraseBarRunning(bool running);
    // Reloads the connection pixmaps, as the theme changed, and shows the one of the state.
    void setStatusIcon();
    // A mouse-button press, mouse move or key press anywhere in the application.
    void noteUserInput();

    // The link to the module: 0 online, 1 offline, 2 busy, with its icon; the COM port field.
    void setConnectionState(int state);
    int connectionState() const { return m_connectionState; }
    void setComPortText(const QString &text);
    QString comPortText() const;
    // The program on the module as the debug session shows it: "Running", "Stopped" or empty.
    void setProgramStateText(const QString &text);

    // The progress bar of a module request: hidden at its start, its format and value while it
    // runs. A phase that starts stops the timer that would hide the bar.
    void hideProgressBar();
    void setProgressFormat(const QString &format);
    // A percentage: the busy sweep's inverted appearance goes.
    void setProgressValue(int value);
    void stopProgressHideTimer();

public slots:
    // The four editor fields follow the editor that is current now.
    void slotCurrentEditorChanged(OrvanEditor *editor);
    void slotEraseBar();
    void slotProgressBar();
    void slotHideStatusBarInfoLabel();

private:
    void fitModeLabel();
    static QPixmap connectionPixmap(int state);

    ControlState &m_control;
    QLabel *m_programStateLabel;
    QLabel *m_linesLabel;
    QLabel *m_cursorLabel;
    QLabel *m_selectionLabel;
    QLabel *m_modeLabel;
    QLabel *m_comPortLabel;
    QLabel *m_connectionIconLabel;
    QProgressBar *m_progressBar;
    StatusInfoLabel *m_infoLabel;
    QTimer m_busyBarTimer;
    QTimer m_progressHideTimer;
    QTimer m_infoHideTimer;
    // 0 online, 1 offline, 2 busy; 3 before the module control has set one.
    int m_connectionState = 3;
    bool m_infoHidePending = false;
};
