#pragma once

#include <QApplication>
#include <QClipboard>
#include <QString>

// The whole text a view shows, as the user gets it with Select All and Copy.
template <typename View>
QString copiedText(View &view)
{
    QApplication::clipboard()->clear();
    view.slotSelectAll();
    view.slotCopy();
    return QApplication::clipboard()->text();
}
