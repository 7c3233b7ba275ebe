/*
 * Draws a block of bytes as a table of addresses, hex cells and characters, and lets the user
 * select, copy and save it. setData stores the block; adjustContent then sets the scroll ranges
 * and copies the visible part into m_windowBytes, which paintEvent draws, and scrolling and
 * resizing go through it as well. The mouse handlers and the scroll timer turn pointer positions
 * into byte indices. The selection is the inclusive range between m_anchor and m_cursor, in either
 * order, and counts only while m_selectionValid is set. Saving works from the whole block,
 * whatever is selected.
 */
#include "views/MemoryViewer.h"

#include "app/theme/Theme.h"
#include "views/BmpSizeDialog.h"
#include "views/MemoryBlockFormats.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <QStaticText>

namespace {

const int bytesPerLine = 16;
// Content columns in character widths: the address "0x" and 8 digits, then 16 hex cells of
// three characters, then 16 characters, each column closed by a separator.
const int hexColumnStart = 11;
// 11 + 16 * 3 + 1 = 60. Both paintEvent and byteIndexAt count from these columns, so drawing and
// hit testing move together.
const int characterColumnStart = 60;
const int contentEnd = 77;
const int scrollInterval = 50;

} // namespace

MemoryViewer::MemoryViewer(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    // The weight is handed over as it stands, beyond the usual scale; the font comes out heavy.
    setFont(QFont(QStringLiteral("Courier New"), 8, 600, false));
    setContextMenuPolicy(Qt::CustomContextMenu);

    m_saveAction = new QAction(Theme::icon(QStringLiteral(":icons/16x16/save.png"), QString()), tr("Save in file..."), this);
    m_saveAction->setObjectName(QStringLiteral("saveAction"));
    m_reloadAction = new QAction(Theme::icon(QStringLiteral(":icons/16x16/refresh.png"), QString()), tr("Reload"), this);
    m_reloadAction->setObjectName(QStringLiteral("reloadAction"));
    m_selectAllAction = new QAction(tr("Select All"), this);
    m_selectAllAction->setObjectName(QStringLiteral("selectAllAction"));
    m_selectAllAction->setShortcut(QKeySequence::SelectAll);
    m_selectAllAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_copyAction = new QAction(Theme::icon(QStringLiteral(":icons/16x16/copy.png"), QString()), tr("Copy"), this);
    m_copyAction->setObjectName(QStringLiteral("copyAction"));
    m_copyAction->setShortcut(QKeySequence::Copy);
    m_copyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // setData enables Save and Select All, setSelectionValid enables Copy, and Reload waits for
    // setReloadEnabled.
    for (QAction *action : {m_saveAction, m_reloadAction, m_selectAllAction, m_copyAction})
        action->setEnabled(false);
    // A shortcut limited to the widget works only once its action is added to that widget; Save
    // and Reload have no shortcut and are left out.
    addAction(m_selectAllAction);
    addAction(m_copyAction);

    // The order must follow FileFilter: slotSaveInFile compares the position of the chosen filter
    // with those values.
    m_nameFilters = QStringList{tr("Binary (*.bin)"), QStringLiteral("Hex (*.txt)"), QStringLiteral("ASCII/Hex (*.txt)"),
                                QStringLiteral("Bitmap (*.bmp)")};

    computeMetrics();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { adjustContent(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { adjustContent(); });
    connect(&m_scrollTimer, &QTimer::timeout, this, &MemoryViewer::slotScrollTimer);
    connect(m_saveAction, &QAction::triggered, this, &MemoryViewer::slotSaveInFile);
    connect(m_reloadAction, &QAction::triggered, this, &MemoryViewer::signalReload);
    connect(m_selectAllAction, &QAction::triggered, this, &MemoryViewer::slotSelectAll);
    connect(m_copyAction, &QAction::triggered, this, &MemoryViewer::slotCopy);
    connect(this, &QWidget::customContextMenuRequested, this, &MemoryViewer::slotProvideContextMenu);
}

// Replaces the block and keeps the selection where it still fits, so a reload does not lose it.
// The state of Reload is left to setReloadEnabled.
void MemoryViewer::setData(const QByteArray &data, quint32 startAddress)
{
    m_startAddress = startAddress;
    m_data = data;
    const bool hasBytes = !m_data.isEmpty();
    m_saveAction->setEnabled(hasBytes);
    m_selectAllAction->setEnabled(hasBytes);
    clampSelection();
    m_colorGroup = QPalette::Active;
    computeMetrics();
    adjustContent();
}

// A selection that reaches past a new, shorter block keeps only the part the block still holds.
void MemoryViewer::clampSelection()
{
    if (!m_selectionValid)
        return;
    const qint64 size = m_data.size();
    // References, so that trimming the high end changes whichever of anchor and cursor is larger
    // and the direction of the drag survives. With 100 bytes, anchor 120 and cursor 40 become 99
    // and 40.
    qint64 &low = m_anchor <= m_cursor ? m_anchor : m_cursor;
    qint64 &high = m_anchor <= m_cursor ? m_cursor : m_anchor;
    if (low >= size) {
        setSelectionValid(false);
        return;
    }
    high = qMin(high, size - 1);
}

// Greys the text but keeps the bytes, the selection and the actions, until setData switches back
// to the active colours.
void MemoryViewer::setObsolete()
{
    m_colorGroup = QPalette::Disabled;
    viewport()->update();
}

void MemoryViewer::setReloadEnabled(bool enabled)
{
    m_reloadAction->setEnabled(enabled);
}

QSize MemoryViewer::sizeHint() const
{
    return QSize((contentEnd + 1) * m_charWidth + verticalScrollBar()->sizeHint().width(), QWidget::sizeHint().height());
}

void MemoryViewer::computeMetrics()
{
    const QFontMetrics metrics(font());
    // Width and height are divisors elsewhere, so a font that reports 0 must not get through.
    m_charWidth = qMax(1, metrics.horizontalAdvance(QLatin1Char('0')));
    m_lineHeight = qMax(1, metrics.height());
    m_descent = metrics.descent();
    m_ascent = metrics.ascent();
    // A cell shows one of 256 texts per column; laid out once, they are drawn without shaping.
    if (m_cellFont == font() && !m_hexCells.isEmpty())
        return;
    m_cellFont = font();
    m_hexCells.clear();
    m_characterCells.clear();
    // Appended in byte order, so that paintEvent can use the byte value as the index: 0x41 finds
    // "41" and "A".
    for (int byte = 0; byte < 256; ++byte) {
        m_hexCells.append(QStaticText(QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper()));
        m_characterCells.append(QStaticText(QString(MemoryBlockFormats::displayCharacter(uchar(byte)))));
        for (QStaticText *cell : {&m_hexCells.last(), &m_characterCells.last()}) {
            cell->setTextFormat(Qt::PlainText);
            cell->prepare(QTransform(), m_cellFont);
        }
    }
}

int MemoryViewer::availableHeight() const
{
    return viewport()->height();
}

// Recomputes what depends on the block's size, the viewport and the scroll position. 100 bytes
// make 7 lines; with 4 visible rows the scroll maximum is 3, where the first visible byte is 48
// and the last is cut from 111 to 99.
void MemoryViewer::adjustContent()
{
    const int viewportWidth = viewport()->width();
    horizontalScrollBar()->setRange(0, contentEnd * m_charWidth - viewportWidth);
    horizontalScrollBar()->setPageStep(viewportWidth);
    m_visibleRows = availableHeight() / m_lineHeight;
    const qint64 size = m_data.size();
    const int lines = static_cast<int>((size + bytesPerLine - 1) / bytesPerLine);
    // A smaller range can move the value, which calls this method again through valueChanged. The
    // nested call finds the value in range and ends there; the outer one reads the value only
    // afterwards.
    verticalScrollBar()->setRange(0, qMax(0, lines - m_visibleRows));
    verticalScrollBar()->setPageStep(m_visibleRows);

    m_firstVisibleByte = qint64(verticalScrollBar()->value()) * bytesPerLine;
    m_lastVisibleByte = m_firstVisibleByte + qint64(m_visibleRows) * bytesPerLine - 1;
    // For an empty block this gives -1, and readData then returns nothing.
    if (m_lastVisibleByte >= size)
        m_lastVisibleByte = size - 1;
    // The visible lines and one more, for a line that shows in part at the bottom.
    m_windowBytes = readData(m_firstVisibleByte, m_lastVisibleByte - m_firstVisibleByte + 1 + bytesPerLine);
    viewport()->update();
}

// Returns the part of the range that the block holds, possibly nothing. Callers rely on the cut:
// adjustContent asks for a line beyond the visible ones, and a selection may end one past the last
// byte.
QByteArray MemoryViewer::readData(qint64 start, qint64 count) const
{
    const qint64 size = m_data.size();
    if (start < 0 || start >= size || count <= 0)
        return QByteArray();
    count = qMin(count, size - start);
    return m_data.mid(static_cast<int>(start), static_cast<int>(count));
}

void MemoryViewer::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QPalette colours = viewport()->palette();
    const QColor textColour = colours.color(m_colorGroup, QPalette::WindowText);
    // The selection's own pair of colours, legible in both themes and in either colour group.
    const QColor selectedTextColour = Theme::highlightedTextColor();
    const QColor highlight = Theme::highlightColor();
    const QColor mirroredHighlight = highlight.darker(140);
    const int cw = m_charWidth;
    const int lh = m_lineHeight;
    const int h = horizontalScrollBar()->value();
    const int height = availableHeight();
    const int n = m_windowBytes.size();
    const qint64 low = qMin(m_anchor, m_cursor);
    const qint64 high = qMax(m_anchor, m_cursor);

    painter.setPen(textColour);
    for (int i = 0; i <= n / bytesPerLine; ++i) {
        const quint32 address = m_startAddress + static_cast<quint32>(m_firstVisibleByte + qint64(bytesPerLine) * i);
        painter.drawText(cw / 2 - h, (i + 1) * lh,
                         QLatin1String("0x") + QStringLiteral("%1").arg(address, 8, 16, QLatin1Char('0')).toUpper());
    }
    painter.drawLine(hexColumnStart * cw - h, 0, hexColumnStart * cw - h, height);

    // One pass per column: the selection column gets the highlight and its text colour, the
    // other column the darker mirror of the highlight under its normal text.
    auto drawColumn = [&](Column column, int columnStart, int cellChars) {
        // The pen outlives the previous column, which may have ended on selected cells.
        painter.setPen(textColour);
        for (int k = 0; k < n; ++k) {
            const int row = k / bytesPerLine;
            const int c = k % bytesPerLine;
            // With 8-pixel characters and no sideways scrolling, hex cell 2 starts at 88 + 4 + 48
            // = 140.
            const int x = columnStart * cw + cw / 2 + cellChars * cw * c - h;
            const int baseline = (row + 1) * lh;
            const qint64 index = m_firstVisibleByte + k;
            const bool selected = m_selectionValid && index >= low && index <= high;
            // Three characters wide in the hex column, so the highlight also covers the blank
            // between two bytes and runs on without gaps.
            const QRect cell(x, baseline + m_descent - lh, (column == Column::Hex ? 3 : 1) * cw, lh);
            if (selected && m_selectionColumn == column) {
                painter.fillRect(cell, highlight);
                painter.setPen(selectedTextColour);
            } else if (selected) {
                painter.fillRect(cell, mirroredHighlight);
            } else if (m_selectionValid && m_selectionColumn == column) {
                // Returns to the normal pen behind the selection; the mirrored column never
                // changes its pen, so it needs no reset.
                painter.setPen(textColour);
            }
            const uchar byte = static_cast<uchar>(m_windowBytes.at(k));
            painter.drawStaticText(x, baseline - m_ascent, column == Column::Hex ? m_hexCells.at(byte) : m_characterCells.at(byte));
        }
    };
    drawColumn(Column::Hex, hexColumnStart, 3);
    painter.setPen(textColour);
    painter.drawLine(characterColumnStart * cw - h, 0, characterColumnStart * cw - h, height);
    drawColumn(Column::Character, characterColumnStart, 1);
    painter.setPen(textColour);
}

void MemoryViewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    adjustContent();
}

// Maps a position to a byte; x counts from the content's left edge, y from the viewport's top.
// Positions outside are pulled to the nearest row and column, and the result may equal the block's
// size, one past the last byte. With 8-pixel characters, x = 140 in the hex column gives (140 - 88
// - 4) / 24 = 2, the third byte of its row.
qint64 MemoryViewer::byteIndexAt(int x, int y) const
{
    y = qBound(0, y, availableHeight());
    const int row = y / m_lineHeight;
    // Cells are drawn half a character right of their column's start; a pointer on the right
    // half of a character still means that character.
    const int cw = m_charWidth;
    // The column where the drag began decides, not the one under the pointer, so a drag that
    // strays sideways keeps selecting in its own column.
    int column = m_selectionColumn == Column::Hex ? (x - hexColumnStart * cw - cw / 2) / (3 * cw)
                                                  : (x - characterColumnStart * cw - cw / 2) / cw;
    column = qBound(0, column, bytesPerLine - 1);
    return qMin(m_firstVisibleByte + qint64(bytesPerLine) * row + column, qint64(m_data.size()));
}

int MemoryViewer::contentX(const QMouseEvent *event) const
{
    return event->pos().x() + horizontalScrollBar()->value();
}

// Every change of the flag goes through here, which keeps Copy enabled exactly while the selection
// is valid.
void MemoryViewer::setSelectionValid(bool valid)
{
    m_selectionValid = valid;
    m_copyAction->setEnabled(valid);
}

void MemoryViewer::mousePressEvent(QMouseEvent *event)
{
    // Stored before the checks, for a right click too, because slotSelectAll picks its column from
    // m_pressX.
    m_pressX = contentX(event);
    m_pressY = event->pos().y();
    if (m_data.isEmpty() || event->button() != Qt::LeftButton)
        return;
    // A plain click clears the selection; only a move with the button held makes a new one.
    setSelectionValid(false);
    const int cw = m_charWidth;
    if (m_pressX >= hexColumnStart * cw && m_pressX < characterColumnStart * cw)
        m_selectionColumn = Column::Hex;
    else if (m_pressX >= characterColumnStart * cw && m_pressX < contentEnd * cw)
        m_selectionColumn = Column::Character;
    else {
        viewport()->update();
        return;
    }
    m_anchor = m_cursor = byteIndexAt(m_pressX, m_pressY);
    m_selecting = true;
    viewport()->update();
}

void MemoryViewer::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selecting)
        return;
    setSelectionValid(true);
    m_moveX = contentX(event);
    m_moveY = event->pos().y();
    m_cursor = byteIndexAt(m_moveX, m_moveY);
    // A drag that starts beyond the last byte and stays there selects nothing.
    if (m_anchor >= m_data.size() && m_cursor == m_anchor)
        setSelectionValid(false);

    const int height = availableHeight();
    const int lh = m_lineHeight;
    if (m_moveY >= 0 && m_moveY <= height) {
        m_scrollStep = 0;
        m_scrollTimer.stop();
        viewport()->update();
        return;
    }
    const int distance = m_moveY < 0 ? -m_moveY : m_moveY - height;
    // With a line height of 15, a pointer 10 pixels outside scrolls 1 line per tick, 20 pixels 2
    // lines, and 45 or more 3 lines.
    const int step = distance < lh ? 1 : distance < 3 * lh ? 2
                                                           : 3;
    m_scrollStep = m_moveY < 0 ? -step : step;
    // Restarting a running timer on each move would put off its next tick.
    if (!m_scrollTimer.isActive())
        m_scrollTimer.start(scrollInterval);
}

void MemoryViewer::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_selecting = false;
    m_scrollStep = 0;
    m_scrollTimer.stop();
}

// Extends the selection while the pointer rests outside the viewport and no move events arrive. It
// uses the last stored position, which byteIndexAt pulls to the viewport's edge.
void MemoryViewer::slotScrollTimer()
{
    if (m_scrollStep == 0)
        return;
    m_cursor = byteIndexAt(m_moveX, m_moveY);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + m_scrollStep);
    viewport()->update();
}

void MemoryViewer::slotSelectAll()
{
    if (m_data.isEmpty())
        return;
    m_anchor = 0;
    m_cursor = m_data.size() - 1;
    // Follows the last press of whichever button, so the right click that opens the context menu
    // chooses the column; before the first press m_pressX is 0, which means hex.
    m_selectionColumn = m_pressX < characterColumnStart * m_charWidth ? Column::Hex : Column::Character;
    setSelectionValid(true);
    viewport()->update();
}

void MemoryViewer::slotCopy()
{
    if (!m_selectionValid)
        return;
    const qint64 low = qMin(m_anchor, m_cursor);
    const qint64 high = qMax(m_anchor, m_cursor);
    // The end is inclusive, so low 3 and high 5 are 3 bytes; readData drops an end one past the
    // block.
    const QByteArray bytes = readData(low, high - low + 1);
    QApplication::clipboard()->setText(m_selectionColumn == Column::Hex ? MemoryBlockFormats::hexCopy(bytes)
                                                                        : MemoryBlockFormats::characterCopy(bytes),
                                       QClipboard::Clipboard);
}

void MemoryViewer::slotProvideContextMenu(QPoint)
{
    QMenu menu;
    menu.addAction(m_reloadAction);
    menu.addAction(m_saveAction);
    menu.addSeparator();
    menu.addAction(m_selectAllAction);
    menu.addAction(m_copyAction);
    menu.exec(QCursor::pos());
}

bool MemoryViewer::askSaveTarget(QString &file, int &filterIndex)
{
    QFileDialog dialog(nullptr, QString(), QString(), QString());
    dialog.setNameFilters(m_nameFilters);
    // The remembered index may be -1 or come from setFileFilterIndex; outside the list, the dialog
    // keeps its own initial filter.
    if (m_fileFilterIndex >= 0 && m_fileFilterIndex < m_nameFilters.size())
        dialog.selectNameFilter(m_nameFilters.at(m_fileFilterIndex));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!m_saveDirectory.isEmpty())
        dialog.setDirectory(m_saveDirectory);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    filterIndex = m_nameFilters.indexOf(dialog.selectedNameFilter());
    file = dialog.selectedFiles().first();
    return true;
}

bool MemoryViewer::askBitmapSize(int &width, int &height)
{
    BmpSizeDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    width = dialog.bitmapWidth();
    height = dialog.bitmapHeight();
    return true;
}

// Every format is written beside the target and put in its place only when all of it was
// written, so a failed save leaves an earlier file as it was.
void MemoryViewer::slotSaveInFile()
{
    QString target;
    int filterIndex = -1;
    if (!askSaveTarget(target, filterIndex))
        return;
    // Remembered before anything is written, so a failed save still offers the same folder and
    // format next time.
    m_fileFilterIndex = filterIndex;
    m_saveDirectory = QFileInfo(target).absolutePath();
    if (m_data.isEmpty() || filterIndex < FilterBinary || filterIndex > FilterBitmap)
        return;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        emit signalError(tr("Cannot open file %1").arg(target.toHtmlEscaped()));
        return;
    }
    if (filterIndex == FilterBitmap) {
        saveBitmap(file, m_data);
        return;
    }
    const QByteArray content = filterIndex == FilterBinary ? m_data
                               : filterIndex == FilterHex  ? MemoryBlockFormats::hexText(m_data)
                                                           : MemoryBlockFormats::asciiHexText(m_data, m_startAddress);
    if (file.write(content) != content.size() || !file.commit())
        emit signalError(tr("Cannot write file %1").arg(target.toHtmlEscaped()));
}

// The size is asked with the target already open beside its place, which proves it can be
// written; a cancelled or refused size leaves nothing behind.
void MemoryViewer::saveBitmap(QSaveFile &file, const QByteArray &bytes)
{
    int width = 0;
    int height = 0;
    if (!askBitmapSize(width, height))
        return;
    // 100 by 50 pixels need 13 * 50 = 650 bytes, since each row starts on a whole byte.
    const qint64 needed = MemoryBlockFormats::bitmapBytes(width, height);
    if (needed == 0) {
        emit signalError(tr("The bitmap needs a width and a height greater than 0."));
        return;
    }
    if (needed > bytes.size()) {
        emit signalError(tr("A bitmap of %1 x %2 pixels needs %3 bytes, but the block holds only %4 bytes.")
                             .arg(width)
                             .arg(height)
                             .arg(needed)
                             .arg(bytes.size()));
        return;
    }
    const QImage image = MemoryBlockFormats::monochromeImage(bytes, width, height);
    if (image.isNull() || !image.save(&file, "BMP") || !file.commit())
        emit signalError(tr("Cannot write file %1").arg(file.fileName().toHtmlEscaped()));
}
