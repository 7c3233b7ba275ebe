#pragma once

#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"

#include <QStringList>
#include <QTabWidget>

// The first view's tabs of a window under test, and the editors in them.
namespace WindowTabs {

inline QTabWidget *tabs(OrvanIDE &window)
{
    return window.findChild<QTabWidget *>(QStringLiteral("editorsTabWidget"));
}

inline OrvanEditor *editorAt(OrvanIDE &window, int tab)
{
    return tabs(window)->widget(tab)->findChild<OrvanEditor *>();
}

inline QStringList tabTexts(OrvanIDE &window)
{
    QStringList texts;
    for (int i = 0; i < tabs(window)->count(); ++i)
        texts << tabs(window)->tabText(i);
    return texts;
}

} // namespace WindowTabs
