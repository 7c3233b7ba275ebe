/*
 * Adds up the per-file results of a search anew on each call, and registers the request and answer
 * types so that queued signals can carry them between threads.
 */
#include "editor/SearchResultSet.h"

#include "editor/SearchRequest.h"

int SearchResultSet::hitCount() const
{
    // Takes the stored count, not the length of the hits list.
    int sum = 0;
    for (const SearchFileResult &file : files)
        sum += file.hitCount;
    return sum;
}

int SearchResultSet::filesWithHits() const
{
    int count = 0;
    for (const SearchFileResult &file : files)
        count += file.hitCount > 0 ? 1 : 0;
    return count;
}

int SearchResultSet::unreadableFileCount() const
{
    int count = 0;
    for (const SearchFileResult &file : files)
        count += file.unreadable ? 1 : 0;
    return count;
}

void registerSearchMetaTypes()
{
    qRegisterMetaType<SearchRequest>("SearchRequest");
    qRegisterMetaType<SearchResultSet>("SearchResultSet");
}
