#pragma once

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

// The application style of the environment: the base style with its animations switched off
// for editor tab bars, dotted dock resize handles and, in the dark theme, readable icons, a
// drawn tab close X and the tool-bar metrics of the desktop's own style.
class ThemedStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit ThemedStyle(QStyle *base);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

private:
    bool isFusionBased() const;
    QIcon extensionArrows(StandardPixmap icon, const QStyleOption *option) const;
    QIcon themedStandardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const;

    mutable QHash<int, QIcon> m_builtInIcons;
};
