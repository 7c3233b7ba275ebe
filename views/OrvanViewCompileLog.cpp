/*
 * Draws compiler messages as rows of columns straight onto the viewport of a scroll area and does
 * its own selecting, scrolling and copying. A new message widens the columns, then the content
 * width, and slotAdjustContent turns that and the row count into scroll ranges and the span of
 * rows to paint. The vertical scroll bar counts rows, not pixels. Mouse handlers turn a position
 * into a row with rowAt and change a set of selected row numbers, starting from an anchor row and,
 * with Ctrl, from a saved selection. Row numbers are indices into the message list, so clearing it
 * must also clear the selections.
 */
#include "views/OrvanViewCompileLog.h"

#include "app/theme/Theme.h"
#include "platform/ExactCaseFileInfo.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>

namespace {

// Removes trailing blanks, tabs and line feeds; a loop from the end keeps copying thousands of
// rows linear, where a pattern anchored at the end would rescan the whole text for each row.
void trimTrailingWhitespace(QString &text)
{
    int end = text.size();
    while (end > 0) {
        const QChar c = text.at(end - 1);
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            break;
        --end;
    }
    text.truncate(end);
}

// The name without folder; a compiler that read a makefile written elsewhere may report "\".
QString fileNameOf(const QString &file)
{
    return QFileInfo(fileSystemPath(file)).fileName();
}

} // namespace

OrvanViewCompileLog::OrvanViewCompileLog()
    : QAbstractScrollArea(nullptr)
    , m_textWidths(font())
{
    const QIcon copyIcon = Theme::icon(QStringLiteral(":icons/16x16/copy.png"), QString());
    m_copyWholeAction = new QAction(copyIcon, tr("Copy whole line"), this);
    m_copyWholeAction->setShortcut(QKeySequence::Copy);
    m_copyWholeAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_copyMessageAction = new QAction(tr("Copy message"), this);
    m_selectAllAction = new QAction(tr("Select All"), this);
    m_selectAllAction->setShortcut(QKeySequence::SelectAll);
    m_selectAllAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_selectAllAction->setEnabled(false);
    m_showInEditorAction = new QAction(Theme::icon(QStringLiteral(":icons/16x16/showBreakpointInEditor.png"), QString()),
                                       tr("Show in Editor"), this);
    m_showInEditorAction->setEnabled(false);
    m_copyMenu = new QMenu(tr("Copy"), this);
    m_copyMenu->setIcon(copyIcon);
    m_copyMenu->addAction(m_copyWholeAction);
    m_copyMenu->addAction(m_copyMessageAction);
    // Added to the widget itself so that the shortcuts work while the log has the focus, without
    // the context menu being open.
    addAction(m_copyWholeAction);
    addAction(m_selectAllAction);

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &OrvanViewCompileLog::slotAdjustContent);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &OrvanViewCompileLog::slotAdjustContent);
    connect(&m_scrollTimer, &QTimer::timeout, this, &OrvanViewCompileLog::slotScrollTimer);
    connect(m_copyWholeAction, &QAction::triggered, this, &OrvanViewCompileLog::slotCopyWhole);
    connect(m_copyMessageAction, &QAction::triggered, this, &OrvanViewCompileLog::slotCopyMessage);
    connect(m_selectAllAction, &QAction::triggered, this, &OrvanViewCompileLog::slotSelectAll);
    connect(m_showInEditorAction, &QAction::triggered, this, &OrvanViewCompileLog::slotShowInEditor);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &OrvanViewCompileLog::slotProvideContextMenu);
    setMouseTracking(true);
    // Without tracking, move events arrive only while a button is held, and the row under the
    // mouse would not light up.
    viewport()->setMouseTracking(true);

    // These sizes have to be known before updateContentWidth runs at the end, as it builds on
    // them.
    const QFontMetrics metrics(font());
    m_charWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    m_fontHeight = metrics.height();
    m_fontDescent = metrics.descent();
    horizontalScrollBar()->setSingleStep(m_charWidth);
    updateContentWidth();
}

OrvanViewCompileLog::~OrvanViewCompileLog() = default;

void OrvanViewCompileLog::slotCompileMessage(QString message, int errorNumber, QString filename, int lineNumber,
                                             int messageType)
{
    addMessage(message, errorNumber, filename, lineNumber, messageType);
}

// Each column's present width goes in with the new text, so earlier rows need not be measured
// again. The order matters: column widths, then content width, then slotAdjustContent, which
// relies on both that width and the new row count.
void OrvanViewCompileLog::addMessage(const QString &message, int errorNumber, const QString &filename,
                                     int lineNumber, int messageType)
{
    Q_UNUSED(errorNumber)
    m_messages.append(CompileMessage{filename, lineNumber, messageType, message});
    m_lineColumnWidth = m_textWidths.widest(m_lineColumnWidth, QString::number(lineNumber));
    m_fileColumnWidth = m_textWidths.widest(m_fileColumnWidth, fileNameOf(filename));
    m_messageColumnWidth = m_textWidths.widest(m_messageColumnWidth, message);
    updateContentWidth();
    m_selectAllAction->setEnabled(true);
    slotAdjustContent();
}

void OrvanViewCompileLog::clear()
{
    m_messages.clear();
    m_selectedRows.clear();
    // The saved selection names rows of the last compile; a Ctrl-Shift click must not bring them back.
    m_savedSelection.clear();
    // Back to 0, so that the next compile's columns are sized by its own rows.
    m_lineColumnWidth = 0;
    m_fileColumnWidth = 0;
    m_messageColumnWidth = 0;
    updateContentWidth();
    m_selectAllAction->setEnabled(false);
    // Without this, a log the user had scrolled up in would not follow the next compile's rows.
    slotAdjustContent();
}

// Returns copies of the rows in log order. An empty log returns before the path is looked up.
QList<CompileMessage> OrvanViewCompileLog::messagesForFile(const QString &path) const
{
    QList<CompileMessage> result;
    if (m_messages.isEmpty())
        return result;
    const ExactCaseFileInfo wanted(path);
    // Many rows name one file; each distinct name is looked up on disk once.
    QHash<QString, bool> matches;
    for (const CompileMessage &row : m_messages) {
        auto match = matches.find(row.file);
        if (match == matches.end())
            match = matches.insert(row.file, ExactCaseFileInfo(row.file) == wanted);
        if (match.value())
            result.append(row);
    }
    return result;
}

// The set has no order of its own, so the rows are sorted in ascending order for the caller.
QList<int> OrvanViewCompileLog::selectedRows() const
{
    QList<int> rows = m_selectedRows.values();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Adds up the same columns that paintEvent lays out, so a change to one needs the same change in
// the other. With a character width of 8, a font height of 16, a gap of 16 and columns of 24, 80
// and 300 pixels, the sum is 4 + 16 + 16 + 24 + 16 + 80 + 16 + 300 = 472. Unscrolled, the message
// column then starts at 172 and ends at 472.
void OrvanViewCompileLog::updateContentWidth()
{
    const int gap = m_columnGapChars * m_charWidth;
    m_contentWidth = m_charWidth / 2 + m_fontHeight + gap + m_lineColumnWidth + gap + m_fileColumnWidth + gap
                     + m_messageColumnWidth;
}

QSize OrvanViewCompileLog::sizeHint() const
{
    return QSize(m_contentWidth + verticalScrollBar()->sizeHint().width(), QAbstractScrollArea::sizeHint().height());
}

// The result may lie past the last row or, far enough above the viewport, below 0, so callers
// check it with rowExists or let extendSelection cut it to the rows there are.
int OrvanViewCompileLog::rowAt(const QPoint &position) const
{
    return position.y() / rowHeight() + verticalScrollBar()->value();
}

// Keeps the log at its end while new rows arrive, unless the user has scrolled away from it. With
// 20 visible rows and 100 messages the maximum is 80. If the bar stands at 80, message 101 moves
// the view to rows 81 to 100; if it stands at 50, rows 50 to 69 stay. Scrolling back to the
// maximum makes the log follow again.
void OrvanViewCompileLog::slotAdjustContent()
{
    // Setting the scroll bars below calls back here; the outer call finishes the work.
    if (m_adjusting)
        return;
    const QScopedValueRollback<bool> adjusting(m_adjusting, true);
    QScrollBar *horizontal = horizontalScrollBar();
    // When everything fits, the maximum comes out negative and setRange raises it to 0, so there
    // is nothing to scroll. The vertical range below relies on the same.
    horizontal->setRange(0, m_contentWidth - viewport()->width());
    horizontal->setPageStep(viewport()->width());

    QScrollBar *vertical = verticalScrollBar();
    // Read before setRange, which changes the maximum and may move the value; the test below needs
    // to know where the bar stood until now.
    const int rememberedMaximum = vertical->maximum();
    const int rememberedValue = vertical->value();
    m_visibleRows = viewport()->height() / rowHeight();
    const int rows = m_messages.size();
    vertical->setRange(0, rows - m_visibleRows);
    vertical->setPageStep(m_visibleRows);
    if (vertical->isVisible() && rememberedValue != rememberedMaximum) {
        // The user scrolled away from the end: the view stays where the scroll bar is, which a
        // shrinking range may have moved.
        m_firstVisibleRow = vertical->value();
        m_lastVisibleRow = qMin(m_firstVisibleRow + m_visibleRows - 1, rows - 1);
    } else {
        m_lastVisibleRow = rows - 1;
        m_firstVisibleRow = qMax(0, rows - m_visibleRows);
        vertical->setValue(rows - m_visibleRows);
    }
    viewport()->update();
}

// A line of -1 means the message has no line number, and the field stays empty.
QString OrvanViewCompileLog::lineText(const CompileMessage &row) const
{
    return row.line == -1 ? QString() : QString::number(row.line);
}

// Paints only the span of rows that slotAdjustContent worked out. Here y is the baseline of a
// row's text, not its top, which is why the first row starts one font height down.
void OrvanViewCompileLog::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (m_messages.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(viewport()->palette().color(QPalette::Active, QPalette::WindowText));
    const int width = viewport()->width();
    const int gap = m_columnGapChars * m_charWidth;
    const int x0 = m_charWidth / 2 - horizontalScrollBar()->value();
    const int x1 = x0 + m_fontHeight + gap;
    const int x2 = x1 + m_lineColumnWidth + gap;
    const int x3 = x2 + m_fileColumnWidth + gap;
    const QColor highlight = Theme::highlightColor();
    // lighter() darkens when its factor is below 100, so a selected row is a little dimmer than
    // the highlight in a dark theme and a little brighter in a light one. The plain highlight is
    // left for a row both selected and hovered.
    const QColor selected = highlight.lighter(Theme::isDark() ? 90 : 105);
    const QColor hovered = Theme::alternateBaseColor();
    const int last = qMin(m_lastVisibleRow, m_messages.size() - 1);
    int y = m_fontHeight;
    for (int row = qMax(0, m_firstVisibleRow); row <= last; ++row, y += rowHeight()) {
        const CompileMessage &message = m_messages.at(row);
        const bool isSelected = m_selectedRows.contains(row);
        const bool isHovered = row == m_hoveredRow;
        if (isSelected || isHovered) {
            // The lower edge of the band, beneath the descent of the text. The second corner lies
            // above it, so normalized() has to turn the rectangle the right way up. The band is
            // filled first because icon and text are drawn over it.
            const int b = y + m_fontDescent + m_lineSpacing / 2;
            const QRect band =
                QRect(QPoint(0, b), QPoint(width - 1, b - m_fontHeight - m_lineSpacing - 1 + m_lineSpacing % 2))
                    .normalized();
            painter.fillRect(band, isSelected && isHovered ? highlight : isSelected ? selected
                                                                                    : hovered);
        }
        const QRect iconSquare(x0, y + m_fontDescent - m_fontHeight, m_fontHeight, m_fontHeight);
        // Other message types have no icon; their square stays empty, so the columns still line
        // up.
        if (message.type == 1 || message.type == 2)
            m_levelIcons.icon(message.type).paint(&painter, iconSquare, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        if (message.line != -1)
            painter.drawText(x1, y, QString::number(message.line));
        painter.drawText(x2, y, fileNameOf(message.file));
        painter.drawText(x3, y, message.message);
    }
}

void OrvanViewCompileLog::resizeEvent(QResizeEvent *event)
{
    Q_UNUSED(event)
    slotAdjustContent();
}

// Keeps the position for slotShowInEditor, which works out the row from it later. A Shift click
// extends from the anchor and leaves it in place, while other left clicks set a new one, even
// below the last row, so that a drag can start in the empty area.
void OrvanViewCompileLog::mousePressEvent(QMouseEvent *event)
{
    m_pressX = event->x();
    m_pressY = event->y();
    if (m_messages.isEmpty())
        return;
    const int row = rowAt(event->pos());
    if (event->button() == Qt::LeftButton) {
        if (event->modifiers() & Qt::ShiftModifier) {
            extendSelection(row);
        } else {
            m_anchorRow = row;
            if (event->modifiers() & Qt::ControlModifier) {
                // Saved before the clicked row is toggled, because extendSelection applies the
                // whole range to this state again on each move.
                m_savedSelection = m_selectedRows;
            } else {
                m_selectedRows.clear();
                m_savedSelection.clear();
            }
            // remove() tells whether the row was selected: if so it is now deselected, otherwise
            // it gets selected. After a plain click the set is empty, so the row is always
            // selected.
            if (rowExists(row) && !m_selectedRows.remove(row))
                m_selectedRows.insert(row);
        }
        m_dragging = true;
    } else if (event->button() == Qt::RightButton && !m_selectedRows.contains(row)) {
        // A right click outside the selection selects just that row. Inside the selection this
        // branch is skipped, so the menu can act on all the selected rows.
        m_selectedRows.clear();
        m_anchorRow = row;
        if (rowExists(row))
            m_selectedRows.insert(row);
    }
    viewport()->update();
}

// Only the left button drags, so releasing another one must not end the drag or its scrolling.
void OrvanViewCompileLog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    m_scrollStep = 0;
    m_scrollTimer.stop();
}

// Uses the position kept by the press that came before the double click.
void OrvanViewCompileLog::mouseDoubleClickEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    slotShowInEditor();
}

// Does two jobs: it tracks the row under the mouse and, during a drag, extends the selection.
// Outside the rows the last hovered row is kept.
void OrvanViewCompileLog::mouseMoveEvent(QMouseEvent *event)
{
    const int row = rowAt(event->pos());
    bool rowChanged = false;
    if (rowExists(row) && row != m_hoveredRow) {
        m_hoveredRow = row;
        rowChanged = true;
    }
    if (!m_dragging) {
        if (rowChanged)
            viewport()->update();
        return;
    }
    extendSelection(row);
    const int y = event->y();
    const int height = viewport()->height();
    if (y >= 0 && y <= height) {
        m_scrollStep = 0;
        m_scrollTimer.stop();
        viewport()->update();
        return;
    }
    // The further the mouse is outside, the faster the log scrolls. With a font height of 16 and a
    // viewport 400 high, y = 410 gives 1 row per tick, 430 gives 2 and 450 gives 3; y = -50 gives
    // -3.
    const int distance = y < 0 ? -y : y - height;
    const int step = distance < m_fontHeight ? 1 : distance >= 3 * m_fontHeight ? 3
                                                                                : 2;
    m_scrollStep = y < 0 ? -step : step;
    // A running timer is left alone, since restarting it on each move would keep putting off the
    // next tick.
    if (!m_scrollTimer.isActive())
        m_scrollTimer.start(50);
    if (rowChanged)
        viewport()->update();
}

// Keeps scrolling and selecting while the mouse rests outside the viewport and sends no move
// events. With 20 visible rows, a step of 2 from row 10 moves the bar to 12 and selects up to row
// 31. At the end of the range setValue stops the bar, and extendSelection cuts the target to the
// last row.
void OrvanViewCompileLog::slotScrollTimer()
{
    if (m_scrollStep == 0)
        return;
    QScrollBar *vertical = verticalScrollBar();
    vertical->setValue(vertical->value() + m_scrollStep);
    // Scrolling down, the selection reaches the last row that came into view.
    const int target = vertical->value() + (m_scrollStep > 0 ? m_visibleRows - 1 : 0);
    extendSelection(target);
    viewport()->update();
}

// Works out the selection from scratch between the anchor and the given row, so a drag that turns
// back gives up the rows it had reached. With 10 rows, an anchor of 12 and row 7, rows 7 to 9 are
// taken; if both lie off the same end, nothing changes.
void OrvanViewCompileLog::extendSelection(int row)
{
    const int rows = m_messages.size();
    if ((row < 0 && m_anchorRow < 0) || (row >= rows && m_anchorRow >= rows))
        return;
    // A drag past the last row or above the first one selects up to the edge, never beyond it.
    const int low = qMax(0, qMin(m_anchorRow, row));
    const int high = qMin(rows - 1, qMax(m_anchorRow, row));
    // Asked from the application rather than taken from an event, because the scroll timer calls
    // this too and has none.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    m_selectedRows.clear();
    if (modifiers & Qt::ControlModifier)
        m_selectedRows = m_savedSelection;
    else
        m_savedSelection.clear();
    if (modifiers & Qt::ShiftModifier) {
        // With Ctrl and Shift the anchor's saved state decides for the whole range: a selected
        // anchor deselects it, otherwise it is added. With Shift alone the set is empty here, so
        // the range is selected.
        const bool removing = m_selectedRows.contains(m_anchorRow);
        for (int i = low; i <= high; ++i) {
            if (removing)
                m_selectedRows.remove(i);
            else
                m_selectedRows.insert(i);
        }
    } else {
        // Without Ctrl the set is empty and toggling simply selects. With Ctrl, a saved selection
        // of rows 2 and 3 and a drag from 3 to 5 leaves 2, 4 and 5.
        for (int i = low; i <= high; ++i) {
            if (!m_selectedRows.remove(i))
                m_selectedRows.insert(i);
        }
    }
}

// The anchor goes to the first row, so a following Shift click selects from the top down to the
// clicked row.
void OrvanViewCompileLog::slotSelectAll()
{
    // Every row, whatever keys are held: Ctrl+A itself holds Ctrl, which must not toggle the
    // rows against an earlier Ctrl-click.
    m_anchorRow = 0;
    m_savedSelection.clear();
    m_selectedRows.clear();
    for (int i = 0; i < m_messages.size(); ++i)
        m_selectedRows.insert(i);
    viewport()->update();
}

// Walks the messages rather than the set, so the text comes out in log order. Fields are parted by
// tabs, and a row without a line number starts with a tab, which keeps the columns aligned when
// pasted.
void OrvanViewCompileLog::slotCopyWhole()
{
    if (m_selectedRows.isEmpty())
        return;
    QString text;
    for (int i = 0; i < m_messages.size(); ++i) {
        if (!m_selectedRows.contains(i))
            continue;
        const CompileMessage &row = m_messages.at(i);
        text += lineText(row) + QLatin1Char('\t') + fileNameOf(row.file) + QLatin1Char('\t') + row.message;
        // Trims the text gathered so far, not just this row: a row with nothing in it shrinks back
        // to the end of the row before and leaves no blank line.
        trimTrailingWhitespace(text);
        text += QLatin1Char('\n');
    }
    trimTrailingWhitespace(text);
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void OrvanViewCompileLog::slotCopyMessage()
{
    if (m_selectedRows.isEmpty())
        return;
    QString text;
    for (int i = 0; i < m_messages.size(); ++i) {
        if (m_selectedRows.contains(i) && !m_messages.at(i).message.isEmpty())
            text += m_messages.at(i).message + QLatin1Char('\n');
    }
    trimTrailingWhitespace(text);
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void OrvanViewCompileLog::slotShowInEditor()
{
    const int row = rowAt(QPoint(m_pressX, m_pressY));
    if (!rowExists(row) || m_messages.at(row).file.isEmpty())
        return;
    const int line = m_messages.at(row).line;
    // Log lines count from 1 and the signal's from 0, so 12 is sent as 11. Both 0 and -1, a
    // message without a line, go to the first line, and a number below -1 is passed on unchanged.
    emit signalDoubleClick(m_messages.at(row).file, line >= 1 ? line - 1 : line >= -1 ? 0
                                                                                      : line);
}

void OrvanViewCompileLog::setCopyEnabled(bool enabled)
{
    m_copyMenu->setEnabled(enabled);
    m_copyWholeAction->setEnabled(enabled);
    m_copyMessageAction->setEnabled(enabled);
}

void OrvanViewCompileLog::slotProvideContextMenu(const QPoint &pos)
{
    // "Show in Editor" acts on the row the menu was opened on, also when a key opened it.
    m_pressX = pos.x();
    m_pressY = pos.y();
    // The menu lives only for this call. The actions and the Copy submenu belong to the widget and
    // are reused, so their texts and enabled states are set anew each time before it opens.
    QMenu menu;
    const int row = rowAt(pos);
    m_showInEditorAction->setEnabled(rowExists(row) && !m_messages.at(row).file.isEmpty());
    menu.addAction(m_showInEditorAction);
    menu.addSeparator();
    if (m_selectedRows.size() > 1) {
        m_copyWholeAction->setText(tr("Copy whole lines"));
        m_copyMessageAction->setText(tr("Copy messages"));
    } else if (m_selectedRows.size() == 1) {
        m_copyWholeAction->setText(tr("Copy whole line"));
        m_copyMessageAction->setText(tr("Copy message"));
    }
    setCopyEnabled(!m_selectedRows.isEmpty());
    menu.addMenu(m_copyMenu);
    menu.addAction(m_selectAllAction);
    menu.exec(QCursor::pos());
    // Ctrl+C goes through the same action: it must work again once rows are selected.
    setCopyEnabled(true);
}
