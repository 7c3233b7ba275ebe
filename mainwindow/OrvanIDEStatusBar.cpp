#include "mainwindow/OrvanIDE.h"

#include "app/theme/Theme.h"
#include "editor/OrvanEditor.h"
#include "ui_OrvanIDE.h"

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

namespace {

// The busy sweep is one per process, like the animation it drives.
int busyCounter = 0;
bool busyRising = true;

} // namespace

void OrvanIDE::createStatusBarWidgets()
{
    m_programStateLabel = new QLabel(this);
    m_linesLabel = new QLabel(this);
    m_cursorLabel = new QLabel(this);
    m_selectionLabel = new QLabel(this);
    m_modeLabel = new QLabel(this);
    m_comPortLabel = new QLabel(this);
    m_connectionIconLabel = new QLabel(this);
    m_onlinePixmap = new QPixmap;
    m_offlinePixmap = new QPixmap;
    m_busyPixmap = new QPixmap;
    m_progressBar = new QProgressBar(this);
    m_progressBar->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_infoLabel = new QLabel(this);
    m_modeLabel->setFixedWidth(32);
    updateLinesLabel(nullptr);
    updateCursorLabel(nullptr);
    updateSelectionLabel(nullptr);
    updateModeLabel(nullptr);
}

void OrvanIDE::setupStatusBar()
{
    m_comPortLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setStatusIcon();
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setMaximumWidth(200);
    m_progressBar->hide();
    m_infoLabel->hide();
    m_infoLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    statusBar()->addWidget(m_progressBar);
    statusBar()->addWidget(m_infoLabel);
    m_programStateLabel->setMinimumWidth(90);
    m_programStateLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (QLabel *label : {m_programStateLabel, m_linesLabel, m_cursorLabel, m_selectionLabel, m_modeLabel,
                          m_comPortLabel, m_connectionIconLabel})
        statusBar()->addPermanentWidget(label);
    m_comPortLabel->setText(tr("No ComPort!"));
    m_connectionIconLabel->setPixmap(*m_offlinePixmap);
}

void OrvanIDE::updateLinesLabel(OrvanEditor *editor)
{
    m_linesLabel->setText(editor ? tr("  Lines: %1 ").arg(editor->lines()) : tr("  Lines: "));
}

void OrvanIDE::updateCursorLabel(OrvanEditor *editor)
{
    if (!editor) {
        m_cursorLabel->setText(tr("  Ln:   Col: "));
        return;
    }
    int line = 0;
    int index = 0;
    editor->getCursorPosition(&line, &index);
    m_cursorLabel->setText(tr("  Ln: %1   Col: %2 ").arg(line + 1).arg(index + 1));
}

void OrvanIDE::updateSelectionLabel(OrvanEditor *editor)
{
    if (!editor) {
        m_selectionLabel->setText(tr("  Sel: | "));
        return;
    }
    int lineFrom = 0;
    int indexFrom = 0;
    int lineTo = 0;
    int indexTo = 0;
    editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    const bool selected = editor->hasSelectedText();
    m_selectionLabel->setText(tr("  Sel: %1 | %2 ")
                                  .arg(selected ? lineTo - lineFrom + 1 : 0)
                                  .arg(selected ? editor->selectedText().length() : 0));
}

void OrvanIDE::updateModeLabel(OrvanEditor *editor)
{
    if (!editor)
        m_modeLabel->setText(QStringLiteral("      "));
    else
        m_modeLabel->setText(editor->overwriteMode() ? tr("  OVR ") : tr("  INS "));
}

void OrvanIDE::showStatusInfo(const QString &text)
{
    m_infoLabel->setText(text);
    m_infoLabel->setMaximumWidth(QFontMetrics(m_infoLabel->font()).boundingRect(text).width());
    m_infoLabel->setMinimumWidth(1);
    m_infoLabel->show();
    m_infoHideTimer.stop();
    m_infoHidePending = true;
}

void OrvanIDE::slotPreprocInfo(const QString &fileName, int type)
{
    if (type == 3)
        showStatusInfo(tr("Updating project view: ") + fileName);
}

void OrvanIDE::setEraseBarRunning(bool running)
{
    if (running) {
        m_progressHidePending = false;
        m_busyBarTimer.setSingleShot(false);
        connect(&m_busyBarTimer, &QTimer::timeout, this, &OrvanIDE::slotEraseBar, Qt::UniqueConnection);
        busyCounter = 0;
        busyRising = true;
        slotEraseBar();
        m_busyBarTimer.start(50);
    } else {
        m_busyBarTimer.stop();
        disconnect(&m_busyBarTimer, &QTimer::timeout, this, &OrvanIDE::slotEraseBar);
    }
}

void OrvanIDE::slotEraseBar()
{
    const int value = busyCounter;
    if (value >= 100)
        busyRising = false;
    else if (value <= 0)
        busyRising = true;
    m_progressBar->setValue(value);
    m_progressBar->setInvertedAppearance(!busyRising);
    m_progressBar->show();
    busyCounter = busyRising ? value + 1 : value - 1;
}

void OrvanIDE::slotProgressBar()
{
    m_progressBar->hide();
}

void OrvanIDE::slotHideStatusBarInfoLabel()
{
    m_infoLabel->hide();
}

void OrvanIDE::setStatusIcon()
{
    if (!m_onlinePixmap)
        return;
    *m_onlinePixmap = Theme::loadPixmap(QStringLiteral(":/on_smile.png"));
    *m_offlinePixmap = Theme::loadPixmap(QStringLiteral(":/off_smile.png"));
    *m_busyPixmap = Theme::loadPixmap(QStringLiteral(":/busy_smile.png"));
    const QPixmap *shown[3] = {m_onlinePixmap, m_offlinePixmap, m_busyPixmap};
    if (m_connectionIconLabel && m_connectionState >= 0 && m_connectionState <= 2)
        m_connectionIconLabel->setPixmap(*shown[m_connectionState]);
}
