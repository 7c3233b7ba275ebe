/*
 * Routes the window's find and replace actions to m_search. Opening the search window differs only
 * in the replace flag, repeating a search only in the flag that is true for the next hit and false
 * for the previous one.
 */
#include "mainwindow/OrvanIDE.h"

#include "mainwindow/search/SearchController.h"

void OrvanIDE::showSearchWindow(bool replace)
{
    m_search->showSearchWindow(replace);
}

void OrvanIDE::on_actionFind_triggered()
{
    showSearchWindow(false);
}

void OrvanIDE::on_actionReplace_triggered()
{
    showSearchWindow(true);
}

void OrvanIDE::on_actionFind_Next_triggered()
{
    m_search->findAgain(true);
}

void OrvanIDE::on_actionFind_Previous_triggered()
{
    m_search->findAgain(false);
}

void OrvanIDE::slotSearchResultGoToHit(QString filename, int editorTabIndex, int line, int index, int length)
{
    m_search->goToHit(filename, editorTabIndex, line, index, length);
}
