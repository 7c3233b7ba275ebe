/*
 * A dock whose title doubles as its object name and which emits tabIsVisible(false) before the
 * base class handles the close.
 */
#include "mainwindow/QCloseDockWidget.h"

QCloseDockWidget::QCloseDockWidget(const QString &title, QWidget *parent)
    : QDockWidget(title, parent)
{
    setObjectName(title);
}

void QCloseDockWidget::closeEvent(QCloseEvent *event)
{
    emit tabIsVisible(false);
    QDockWidget::closeEvent(event);
}
