#pragma once

#include <QPoint>
#include <QTabBar>

// The tab bar of an editor view. A tab dragged out of it, past a band above and below the bar,
// can be dropped on the other view's bar, which reports the move; the bars never move editors
// themselves.
class EditorTabBar : public QTabBar
{
    Q_OBJECT
public:
    static const char *const mimeType;

    explicit EditorTabBar(QWidget *parent = nullptr);

    void setAllowSingleTabDrag(bool allow);
    bool allowsSingleTabDrag() const;
    QSize sizeHint() const override;
    QImage tabImage(int index) const;

signals:
    void signalTabDropped(EditorTabBar *source, int fromIndex, int toIndex);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool acceptsDrag(const QDropEvent *event) const;
    void startDrag(const QPoint &position);

    QPoint pressPosition;
    int pressedTabIndex = -1;
    bool allowSingleTabDrag = true;
};
