#include "app/theme/ThemedStyle.h"

#include "app/theme/DeferredIconEngine.h"
#include "app/theme/Theme.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
#include <memory>

namespace {

// Tool bars keep the metrics of the desktop's style in the dark theme, so switching theme does
// not resize them; one instance serves the whole run.
QStyle *toolBarMetricsStyle()
{
    static std::unique_ptr<QStyle> style;
    static bool tried = false;
    if (!tried && !Theme::initialStyleName().isEmpty()) {
        tried = true;
        style.reset(QStyleFactory::create(Theme::initialStyleName()));
    }
    return style.get();
}

void drawResizeHandleDots(const QRect &rect, QPainter *painter)
{
    if (rect.width() < 2 || rect.height() < 2)
        return;
    const int centreX = (rect.left() + rect.right()) / 2;
    const int centreY = (rect.top() + rect.bottom()) / 2;
    const bool row = rect.width() > rect.height();
    for (int i = 0; i < 5; ++i) {
        const int offset = -6 + i * 3;
        const QRect dot = row ? QRect(centreX + offset, centreY, 2, 2) : QRect(centreX, centreY + offset, 2, 2);
        painter->fillRect(dot, Theme::disabledTextColor());
    }
}

void drawTabCloseX(const QStyleOption *option, QPainter *painter)
{
    const QRect box = option->rect.adjusted(4, 4, -4, -4);
    const bool hovered = option->state & QStyle::State_MouseOver;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(hovered ? QColor(0xdc, 0xdc, 0xdc) : QColor(0xa0, 0xa0, 0xa0), 1.4, Qt::SolidLine, Qt::RoundCap);
    painter->setPen(pen);
    painter->drawLine(box.topLeft(), box.bottomRight());
    painter->drawLine(box.topRight(), box.bottomLeft());
    painter->restore();
}

bool isLightenedIcon(QStyle::StandardPixmap icon)
{
    switch (icon) {
    case QStyle::SP_TitleBarMinButton:
    case QStyle::SP_TitleBarMaxButton:
    case QStyle::SP_TitleBarCloseButton:
    case QStyle::SP_TitleBarNormalButton:
    case QStyle::SP_TitleBarShadeButton:
    case QStyle::SP_TitleBarUnshadeButton:
    case QStyle::SP_TitleBarContextHelpButton:
    case QStyle::SP_DockWidgetCloseButton:
    case QStyle::SP_ArrowUp:
    case QStyle::SP_ArrowDown:
    case QStyle::SP_ArrowLeft:
    case QStyle::SP_ArrowRight:
    case QStyle::SP_ArrowBack:
    case QStyle::SP_ArrowForward:
    case QStyle::SP_LineEditClearButton:
        return true;
    default:
        return false;
    }
}

// A line between the menu's background and its text colour, plain to see in either theme.
void drawMenuSeparator(const QStyleOption *option, QPainter *painter)
{
    const QColor background = option->palette.color(QPalette::Window);
    const QColor text = option->palette.color(QPalette::WindowText);
    const auto blend = [](int from, int to) { return from + (to - from) * 2 / 5; };
    const QColor line(blend(background.red(), text.red()), blend(background.green(), text.green()),
                      blend(background.blue(), text.blue()));
    const int y = option->rect.center().y();
    painter->save();
    painter->setPen(line);
    painter->drawLine(option->rect.left() + 4, y, option->rect.right() - 4, y);
    painter->restore();
}

} // namespace

bool ThemedStyle::isFusionBased() const
{
    return qstrcmp(baseStyle()->metaObject()->className(), "QFusionStyle") == 0;
}

// Fusion's arrows of the menu bar's and the tool bars' extension buttons, which show only when a
// bar is too narrow for its items: read when first painted. Fusion adds the same images eagerly,
// and as files of unnamed format, which makes Qt load every image plugin to ask it about them.
QIcon ThemedStyle::extensionArrows(StandardPixmap icon, const QStyleOption *option) const
{
    if (!isFusionBased())
        return QIcon();
    const bool rightToLeft =
        option ? option->direction == Qt::RightToLeft : QGuiApplication::layoutDirection() == Qt::RightToLeft;
    const QString images = QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-");
    QVector<DeferredIconEngine::File> files;
    if (icon == SP_ToolBarVerticalExtensionButton) {
        files = {{images + QStringLiteral("v-5.png"), QSize(5, 8)},
                 {images + QStringLiteral("v-10.png"), QSize(10, 16)},
                 {images + QStringLiteral("v-20.png"), QSize(20, 32)}};
    } else {
        const QString prefix = images + (rightToLeft ? QStringLiteral("h-rtl-") : QStringLiteral("h-"));
        files = {{prefix + QStringLiteral("8.png"), QSize(8, 5)},
                 {prefix + QStringLiteral("16.png"), QSize(16, 10)},
                 {prefix + QStringLiteral("32.png"), QSize(32, 20)}};
    }
    return QIcon(new DeferredIconEngine(files));
}

ThemedStyle::ThemedStyle(QStyle *base)
    : QProxyStyle(base)
{ }

void ThemedStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // The desktop styles draw a separator in a shade hardly apart from the menu, so it shows as
    // a gap; the line goes over whatever they drew.
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element == CE_MenuItem && item && item->menuItemType == QStyleOptionMenuItem::Separator
        && item->text.isEmpty())
        drawMenuSeparator(option, painter);
}

void ThemedStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    if (element == PE_IndicatorTabClose && Theme::isDark()) {
        drawTabCloseX(option, painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element == PE_IndicatorDockWidgetResizeHandle && option)
        drawResizeHandleDots(option->rect, painter);
}

int ThemedStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (Theme::isDark()) {
        switch (metric) {
        case PM_ToolBarFrameWidth:
        case PM_ToolBarHandleExtent:
        case PM_ToolBarItemSpacing:
        case PM_ToolBarItemMargin:
        case PM_ToolBarSeparatorExtent:
        case PM_ToolBarIconSize:
            if (QStyle *initial = toolBarMetricsStyle())
                return initial->pixelMetric(metric, option, widget);
            break;
        default:
            break;
        }
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int ThemedStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                           QStyleHintReturn *returnData) const
{
    // Sliding tab animations fight with tabs that are dragged between the two editor views.
    if (hint == SH_Widget_Animation_Duration && widget && widget->inherits("EditorTabBar"))
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QIcon ThemedStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
        const QIcon arrows = extensionArrows(icon, option);
        if (!arrows.isNull())
            return arrows;
    }
    // Fusion draws the dock title buttons from images of its own, the same for every button;
    // each dock's buttons ask for them again and again as they are made and laid out.
    const bool builtInImage = isFusionBased()
                              && (icon == SP_TitleBarNormalButton || icon == SP_TitleBarCloseButton
                                  || icon == SP_DockWidgetCloseButton);
    const int key = int(icon) * 2 + (Theme::isDark() ? 1 : 0);
    if (builtInImage) {
        const auto kept = m_builtInIcons.constFind(key);
        if (kept != m_builtInIcons.constEnd())
            return *kept;
    }
    const QIcon themed = themedStandardIcon(icon, option, widget);
    if (builtInImage)
        m_builtInIcons.insert(key, themed);
    return themed;
}

QIcon ThemedStyle::themedStandardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    const QIcon base = QProxyStyle::standardIcon(icon, option, widget);
    if (!Theme::isDark() || !isLightenedIcon(icon))
        return base;
    QIcon lightened;
    QList<QSize> sizes = base.availableSizes();
    if (sizes.isEmpty())
        sizes.append(QSize(16, 16));
    for (const QSize &size : sizes)
        lightened.addPixmap(Theme::lightenedPixmap(base.pixmap(size, QIcon::Normal, QIcon::Off)),
                            QIcon::Normal, QIcon::Off);
    return lightened;
}
