/*
 * Lets tabs be dragged from one bar to another, while QTabBar goes on handling reordering inside a
 * bar. A press records the tab, and a move that leaves the band around the bar turns it into a
 * drag carrying the tab's index. The bar that takes the drop only emits signalTabDropped; moving
 * the tab is left to whoever receives it.
 */
#include "editor/EditorTabBar.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>

const char *const EditorTabBar::mimeType = "application/x-orvanide-tab";

namespace {
// Moving this far above or below the bar still reorders tabs instead of starting a drag.
constexpr int dragBand = 12;
} // namespace

EditorTabBar::EditorTabBar(QWidget *parent)
    : QTabBar(parent)
{
    setExpanding(false);
    setAcceptDrops(true);
}

void EditorTabBar::setAllowSingleTabDrag(bool allow)
{
    allowSingleTabDrag = allow;
}
bool EditorTabBar::allowsSingleTabDrag() const
{
    return allowSingleTabDrag;
}

// At least as wide as the parent, so that the space beside the last tab can belong to the bar and
// take drops.
QSize EditorTabBar::sizeHint() const
{
    QSize hint = QTabBar::sizeHint();
    if (parentWidget() && parentWidget()->width() > hint.width())
        hint.setWidth(parentWidget()->width());
    return hint;
}

void EditorTabBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        pressPosition = event->localPos().toPoint();
        // tabAt gives -1 beside the tabs, and mouseMoveEvent then starts no drag.
        pressedTabIndex = tabAt(pressPosition);
    }
    QTabBar::mousePressEvent(event);
}

void EditorTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    pressedTabIndex = -1;
    QTabBar::mouseReleaseEvent(event);
}

void EditorTabBar::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->localPos().toPoint();
    const bool considered = (event->buttons() & Qt::LeftButton) && pressedTabIndex >= 0;
    // For a bar 30 high the band covers y from -12 to 41. It has no margin at the sides, so
    // leaving there counts as well.
    const QRect band(0, -dragBand, width(), height() + 2 * dragBand);
    if (!considered || band.contains(position)) {
        QTabBar::mouseMoveEvent(event);
        return;
    }
    const int distance = (position - pressPosition).manhattanLength();
    if (distance < QApplication::startDragDistance() || (count() <= 1 && !allowSingleTabDrag)) {
        QTabBar::mouseMoveEvent(event);
        return;
    }
    startDrag(position);
}

QImage EditorTabBar::tabImage(int index) const
{
    const qreal ratio = devicePixelRatioF();
    const QRect rect = tabRect(index);
    // The image is sized in device pixels: a tab of 100 by 30 at a ratio of 2 needs 200 by 60.
    QImage image((QSizeF(rect.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QStyleOptionTab option;
    initStyleOption(&option, index);
    option.position = QStyleOptionTab::OnlyOneTab;
    // The option holds the tab's place in the bar; without the move, later tabs would be painted
    // outside the image.
    option.rect.moveTo(0, 0);
    QPainter painter(&image);
    style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
    return image;
}

void EditorTabBar::startDrag(const QPoint &position)
{
    const int index = pressedTabIndex;
    // Cleared before exec, which runs its own event loop, so that no further move can start a
    // second drag; the index lives on in the local copy.
    pressedTabIndex = -1;
    // The base would otherwise still believe its tab is pressed and move it when the drag ends.
    QMouseEvent release(QEvent::MouseButtonRelease, position, mapToGlobal(position), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QTabBar::mouseReleaseEvent(&release);
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(mimeType), QByteArray::number(index));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    const QImage image = tabImage(index);
    drag->setPixmap(QPixmap::fromImage(image));
    const qreal ratio = qMax<qreal>(1, image.devicePixelRatio());
    // Image sizes are in device pixels but the hot spot is not, hence the division by the ratio
    // before halving.
    drag->setHotSpot(QPoint(static_cast<int>(image.width() / ratio) / 2, static_cast<int>(image.height() / ratio) / 2));
    drag->exec(Qt::MoveAction);
}

// The source is null for a drag from another application, so an index from there is refused, as is
// a drop on the bar the tab came from.
bool EditorTabBar::acceptsDrag(const QDropEvent *event) const
{
    const QMimeData *mime = event->mimeData();
    if (!mime || !mime->hasFormat(QString::fromLatin1(mimeType)))
        return false;
    auto *source = qobject_cast<EditorTabBar *>(event->source());
    return source && source != this;
}

void EditorTabBar::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptsDrag(event)) {
        QTabBar::dragEnterEvent(event);
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void EditorTabBar::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptsDrag(event)) {
        QTabBar::dragMoveEvent(event);
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void EditorTabBar::dropEvent(QDropEvent *event)
{
    if (!acceptsDrag(event)) {
        QTabBar::dropEvent(event);
        return;
    }
    auto *source = qobject_cast<EditorTabBar *>(event->source());
    const int fromIndex = event->mimeData()->data(QString::fromLatin1(mimeType)).toInt();
    // This is -1 when the drop lands beside the tabs, and it is passed on as such, so receivers of
    // the signal have to handle it.
    const int toIndex = tabAt(event->posF().toPoint());
    event->setDropAction(Qt::MoveAction);
    event->accept();
    emit signalTabDropped(source, fromIndex, toIndex);
}
