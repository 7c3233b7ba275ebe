/*
 * Runs the status bar's fields, its progress bar and its information label. The constructor
 * creates the widgets, and setupStatusBar must follow, since it places them and connects the
 * timers that hide bar and label. The progress bar serves two uses: a percentage set from outside
 * and a busy sweep driven by a timer of its own. Bar and label do not vanish by time alone: a flag
 * is armed first, and noteUserInput starts the countdown at the next input. The bar's flag lies in
 * the shared ControlState, the label's is set by showStatusInfo.
 */
#include "mainwindow/StatusIndicators.h"

#include "app/theme/Theme.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/ControlState.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/StatusInfoLabel.h"

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

namespace {

// The bar's width while it counts; a longer text widens it.
const int progressBarWidth = 200;

// The busy sweep is one per process, like the animation it drives.
int busyCounter = 0;
// True while the sweep counts up towards 100, false on its way back to 0.
bool busyRising = true;

} // namespace

StatusIndicators::StatusIndicators(QWidget *window, ControlState &control)
    : m_control(control)
    , m_programStateLabel(new QLabel(window))
    , m_linesLabel(new QLabel(window))
    , m_cursorLabel(new QLabel(window))
    , m_selectionLabel(new QLabel(window))
    , m_modeLabel(new QLabel(window))
    , m_comPortLabel(new QLabel(window))
    , m_connectionIconLabel(new QLabel(window))
    , m_progressBar(new QProgressBar(window))
    , m_infoLabel(new StatusInfoLabel(window))
{
    m_progressBar->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_comPortLabel->setObjectName(QStringLiteral("comPortLabel"));
    m_connectionIconLabel->setObjectName(QStringLiteral("connectionIconLabel"));
    m_programStateLabel->setObjectName(QStringLiteral("programStateLabel"));
    m_infoLabel->setObjectName(QStringLiteral("statusInfoLabel"));
    slotCurrentEditorChanged(nullptr);
}

// The widgets are not deleted here; they belong to their Qt parents.
StatusIndicators::~StatusIndicators() = default;

void StatusIndicators::setupStatusBar(QStatusBar *bar)
{
    m_comPortLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setStatusIcon();
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setMaximumWidth(progressBarWidth);
    m_progressBar->hide();
    m_infoLabel->hide();
    // The preferred width may be undercut by the layout, and the label then shortens its text to
    // fit.
    m_infoLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bar->addWidget(m_progressBar);
    bar->addWidget(m_infoLabel);
    m_programStateLabel->setMinimumWidth(90);
    m_programStateLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (QLabel *label : {m_programStateLabel, m_linesLabel, m_cursorLabel, m_selectionLabel, m_modeLabel,
                          m_comPortLabel, m_connectionIconLabel}) {
        // The port's name comes from the settings: one that looks like markup is shown as written.
        label->setTextFormat(Qt::PlainText);
        bar->addPermanentWidget(label);
    }
    // Called after the labels were added, since a widget takes its font from its parent and the
    // width is measured in that font.
    fitModeLabel();
    m_comPortLabel->setText(OrvanIDE::tr("No ComPort!"));
    // Shows the offline image until a state is set; m_connectionState itself is not changed.
    m_connectionIconLabel->setPixmap(connectionPixmap(1));
    // The unique connection keeps a repeated setup from connecting the slot twice.
    connect(&m_progressHideTimer, &QTimer::timeout, this, &StatusIndicators::slotProgressBar, Qt::UniqueConnection);
    connect(&m_infoHideTimer, &QTimer::timeout, this, &StatusIndicators::slotHideStatusBarInfoLabel,
            Qt::UniqueConnection);
}

// As wide as the wider mode in the language shown, in the status bar's font, so that the
// fields beside it do not move when the mode changes.
void StatusIndicators::fitModeLabel()
{
    // The label measures its own texts, so the one on show is put back afterwards.
    const QString shown = m_modeLabel->text();
    int width = 0;
    for (const QString &mode : {OrvanIDE::tr("  INS "), OrvanIDE::tr("  OVR ")}) {
        m_modeLabel->setText(mode);
        width = qMax(width, m_modeLabel->sizeHint().width());
    }
    m_modeLabel->setText(shown);
    m_modeLabel->setFixedWidth(width);
}

void StatusIndicators::slotCurrentEditorChanged(OrvanEditor *editor)
{
    // A null editor is passed on as it is: each of the four methods has a text for that case.
    updateLinesLabel(editor);
    updateCursorLabel(editor);
    updateSelectionLabel(editor);
    updateModeLabel(editor);
}

void StatusIndicators::updateLinesLabel(OrvanEditor *editor)
{
    m_linesLabel->setText(editor ? OrvanIDE::tr("  Lines: %1 ").arg(editor->lines()) : OrvanIDE::tr("  Lines: "));
}

void StatusIndicators::updateCursorLabel(OrvanEditor *editor)
{
    if (!editor) {
        m_cursorLabel->setText(OrvanIDE::tr("  Ln:   Col: "));
        return;
    }
    int line = 0;
    int index = 0;
    editor->getCursorPosition(&line, &index);
    // The editor counts from 0 and the user from 1, so the start of the file reads Ln 1, Col 1.
    m_cursorLabel->setText(OrvanIDE::tr("  Ln: %1   Col: %2 ").arg(line + 1).arg(index + 1));
}

void StatusIndicators::updateSelectionLabel(OrvanEditor *editor)
{
    if (!editor) {
        m_selectionLabel->setText(OrvanIDE::tr("  Sel: | "));
        return;
    }
    int lineFrom = 0;
    int indexFrom = 0;
    int lineTo = 0;
    int indexTo = 0;
    editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    const bool selected = editor->hasSelectedText();
    m_selectionLabel->setText(OrvanIDE::tr("  Sel: %1 | %2 ")
                                  .arg(selected ? lineTo - lineFrom + 1 : 0)
                                  .arg(selected ? editor->selectedText().length() : 0));
}

void StatusIndicators::updateModeLabel(OrvanEditor *editor)
{
    if (!editor)
        m_modeLabel->setText(QStringLiteral("      "));
    else
        m_modeLabel->setText(editor->overwriteMode() ? OrvanIDE::tr("  OVR ") : OrvanIDE::tr("  INS "));
}

void StatusIndicators::showStatusInfo(const QString &text)
{
    // A hidden label takes the whole text here and is fitted by its show event, once its real
    // width is known.
    m_infoLabel->setMessage(text);
    // Lets the layout squeeze a long message instead of widening the window.
    m_infoLabel->setMinimumWidth(1);
    m_infoLabel->show();
    // A countdown still running for the previous message would otherwise hide this one too early.
    m_infoHideTimer.stop();
    m_infoHidePending = true;
}

QString StatusIndicators::statusInfo() const
{
    // Returns the whole message even if the label shows it shortened. isHidden, unlike isVisible,
    // does not depend on whether the window itself is on screen.
    return m_infoLabel->isHidden() ? QString() : m_infoLabel->message();
}

void StatusIndicators::setEraseBarRunning(bool running)
{
    if (running) {
        // Input during the sweep must not start the countdown that hides the bar.
        m_control.hideProgressOnInput = false;
        m_busyBarTimer.setSingleShot(false);
        connect(&m_busyBarTimer, &QTimer::timeout, this, &StatusIndicators::slotEraseBar, Qt::UniqueConnection);
        busyCounter = 0;
        busyRising = true;
        // The first step is made directly, so that the bar appears at once and not only after 50
        // ms.
        slotEraseBar();
        // One step every 50 ms takes the bar from 0 to 100 in about five seconds.
        m_busyBarTimer.start(50);
    } else {
        // The bar stays visible with its last value; hiding it is left to hideProgressBar or the
        // countdown.
        m_busyBarTimer.stop();
        disconnect(&m_busyBarTimer, &QTimer::timeout, this, &StatusIndicators::slotEraseBar);
    }
}

void StatusIndicators::slotEraseBar()
{
    // The direction turns at the ends before the next value is computed: at 100 the next is 99, at
    // 0 it is 1, so the counter stays within the bar's range.
    const int value = busyCounter;
    if (value >= 100)
        busyRising = false;
    else if (value <= 0)
        busyRising = true;
    m_progressBar->setValue(value);
    // On the way back the bar fills from the opposite end, so it seems to run out on the side it
    // was heading for.
    m_progressBar->setInvertedAppearance(!busyRising);
    m_progressBar->show();
    busyCounter = busyRising ? value + 1 : value - 1;
}

void StatusIndicators::slotProgressBar()
{
    m_progressBar->hide();
}

void StatusIndicators::slotHideStatusBarInfoLabel()
{
    m_infoLabel->hide();
}

void StatusIndicators::noteUserInput()
{
    // Clearing the flag makes the first input decide: later mouse moves do not restart the 5000
    // ms, and the bar goes even if the user keeps working.
    if (m_control.hideProgressOnInput) {
        m_control.hideProgressOnInput = false;
        m_progressHideTimer.setSingleShot(true);
        m_progressHideTimer.start(5000);
    }
    if (m_infoHidePending) {
        m_infoHidePending = false;
        m_infoHideTimer.setSingleShot(true);
        m_infoHideTimer.start(5000);
    }
}

// Each image is read when its state is first shown.
QPixmap StatusIndicators::connectionPixmap(int state)
{
    // The state is used as an index without a check, so callers must pass 0 to 2 only.
    const char *const images[3] = {":/on_smile.png", ":/off_smile.png", ":/busy_smile.png"};
    return Theme::loadPixmap(QLatin1String(images[state]));
}

void StatusIndicators::setStatusIcon()
{
    // The initial state 3 has no image, so the icon is then left as it is.
    if (m_connectionState >= 0 && m_connectionState <= 2)
        m_connectionIconLabel->setPixmap(connectionPixmap(m_connectionState));
}

void StatusIndicators::setConnectionState(int state)
{
    // A state outside 0 to 2 is stored as well, while the icon of the previous one stays.
    m_connectionState = state;
    if (state >= 0 && state <= 2)
        m_connectionIconLabel->setPixmap(connectionPixmap(state));
}

void StatusIndicators::setComPortText(const QString &text)
{
    m_comPortLabel->setText(text);
}

QString StatusIndicators::comPortText() const
{
    return m_comPortLabel->text();
}

void StatusIndicators::setProgramStateText(const QString &text)
{
    m_programStateLabel->setText(text);
}

void StatusIndicators::hideProgressBar()
{
    m_progressBar->hide();
}

void StatusIndicators::setProgressFormat(const QString &format)
{
    m_progressBar->setFormat(format);
    // The bar is as wide as its text needs, so that a result (an error, a German text) reads
    // whole beside the information label until the user has seen it.
    QString shown = format;
    // The placeholder is measured as 100, the widest percentage the bar shows, so that the width
    // does not change while it counts.
    shown.replace(QLatin1String("%p"), QLatin1String("100"));
    const int needed = QFontMetrics(m_progressBar->font()).horizontalAdvance(shown) + 24;
    // A text of 80 pixels needs 104, and the bar may still grow to 200; one of 300 fixes both
    // limits at 324.
    m_progressBar->setMaximumWidth(qMax(progressBarWidth, needed));
    m_progressBar->setMinimumWidth(needed);
}

void StatusIndicators::setProgressValue(int value)
{
    // A sweep stopped on its way back leaves the bar inverted, and a percentage would then grow
    // from the wrong end.
    m_progressBar->setInvertedAppearance(false);
    m_progressBar->setValue(value);
    m_progressBar->show();
}

void StatusIndicators::stopProgressHideTimer()
{
    m_progressHideTimer.stop();
}
