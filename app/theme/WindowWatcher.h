#pragma once

#include <QObject>

// Gives every window that is shown the title bar of the current theme.
class WindowWatcher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
