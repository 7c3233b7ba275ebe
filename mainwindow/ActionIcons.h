#pragma once

#include <QMetaObject>

#include <vector>

class QMainWindow;

namespace Ui {
class OrvanIDE;
}

// The icons of the form's actions, in both sizes. The main tool bar shows its icons in the
// window's first frame; the other actions show theirs only in menus and in the debug tool
// bar, so their images are read when the first of those is about to show, not at the start.
class ActionIcons
{
public:
    ActionIcons(QMainWindow &window, Ui::OrvanIDE &ui);
    ~ActionIcons();
    ActionIcons(const ActionIcons &) = delete;
    ActionIcons &operator=(const ActionIcons &) = delete;

    // Gives the actions the icons of the current theme, those that wait for a menu included
    // once one has been shown.
    void set();

private:
    enum class Which {
        OnMainToolBar,
        Others,
        All
    };
    void setIcons(Which which);
    void watchForFirstShow();
    void setAllOnFirstShow();

    QMainWindow &m_window;
    Ui::OrvanIDE &m_ui;
    bool m_allShown = false;
    std::vector<QMetaObject::Connection> m_watches;
};
