#pragma once

#include <QTabWidget>

class EditorTabBar;

// One editor view: a tab widget whose tabs can be dragged to the other view.
class EditorTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit EditorTabWidget(QWidget *parent = nullptr);

    EditorTabBar *editorTabBar() const;
};
