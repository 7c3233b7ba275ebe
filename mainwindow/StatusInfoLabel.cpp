#include "mainwindow/StatusInfoLabel.h"

#include "app/theme/LiteralText.h"

#include <QEvent>
#include <QFontMetrics>

StatusInfoLabel::StatusInfoLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void StatusInfoLabel::setMessage(const QString &text)
{
    m_message = text;
    // It takes no more room than the whole message needs, which leaves the rest to the bar.
    setMaximumWidth(sizeHint().width());
    // A hidden label's width is not the one the bar will give it: it fits once it is shown.
    if (isVisible()) {
        fitText();
    } else {
        setText(m_message);
        setToolTip(QString());
    }
}

QSize StatusInfoLabel::sizeHint() const
{
    QSize size = QLabel::sizeHint();
    const QMargins margins = contentsMargins();
    size.setWidth(messageWidth() + margins.left() + margins.right() + 2 * margin());
    return size;
}

int StatusInfoLabel::messageWidth() const
{
    return fontMetrics().horizontalAdvance(m_message);
}

void StatusInfoLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fitText();
}

void StatusInfoLabel::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    fitText();
}

void StatusInfoLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        setMaximumWidth(sizeHint().width());
        fitText();
    }
}

void StatusInfoLabel::fitText()
{
    const int room = contentsRect().width() - 2 * margin();
    const bool whole = messageWidth() <= room;
    const QString shown = whole ? m_message : shortened(qMax(0, room));
    if (shown != text())
        setText(shown);
    setToolTip(whole ? QString() : LiteralText::forAutoText(m_message));
}

QString StatusInfoLabel::shortened(int room) const
{
    const QFontMetrics metrics = fontMetrics();
    // The folders of a path give way first: the file's name and the words around it stay.
    const int firstSlash = m_message.indexOf(QLatin1Char('/'));
    const int lastSlash = m_message.lastIndexOf(QLatin1Char('/'));
    if (firstSlash >= 0 && lastSlash > firstSlash) {
        const QString head = m_message.left(firstSlash + 1);
        const QString tail = m_message.mid(lastSlash);
        const int left = room - metrics.horizontalAdvance(head + tail);
        if (left >= metrics.horizontalAdvance(QChar(0x2026))) {
            const QString folders = m_message.mid(firstSlash + 1, lastSlash - firstSlash - 1);
            const QString shown = head + metrics.elidedText(folders, Qt::ElideMiddle, left) + tail;
            if (metrics.horizontalAdvance(shown) <= room)
                return shown;
        }
    }
    return metrics.elidedText(m_message, Qt::ElideMiddle, room);
}
