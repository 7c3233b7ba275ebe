#pragma once

#include <QDockWidget>

// A dock that tells when the user closes it, so that its View menu action can be unchecked.
class QCloseDockWidget : public QDockWidget
{
    Q_OBJECT
public:
    QCloseDockWidget(const QString &title, QWidget *parent);

signals:
    void tabIsVisible(bool visible);

protected:
    void closeEvent(QCloseEvent *event) override;
};
