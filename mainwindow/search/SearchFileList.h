#pragma once

#include "editor/SearchRequest.h"

#include <QVector>

class DockViews;
class OrvanIDE;

// The files a search across files covers, by the search window's scope: the current editor, the
// open editors, or the project view's files, each taken as its editor holds it where one is open.
class SearchFileList
{
public:
    SearchFileList(OrvanIDE &window, DockViews &docks);

    // Scope 0 the current editor, 1 the open editors, 2 the project.
    QVector<SearchFile> build(int scope) const;

private:
    QVector<SearchFile> projectFiles() const;

    OrvanIDE &m_window;
    DockViews &m_docks;
};
