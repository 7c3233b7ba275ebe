#pragma once

#include <QByteArray>
#include <vector>

// The filters of one DATA FILTER element as written: the first one and, when the second
// name is not empty, the filter that converts the first one's output.
struct FilterRequest
{
    QByteArray filterName;
    int filterId = 0;
    std::vector<double> parameters;
    QByteArray secondFilterName;
    int secondFilterId = 0;
    std::vector<double> secondParameters;
};

// Converts the data file `name` with the request's filters, writing each stage's output into
// the compile's output folder under a name of its own; a stage that fails ends the request.
// Returns true when every stage succeeded; `name` then names the last output. Messages are
// reported at `line`.
bool runDataFilter(const FilterRequest &request, QByteArray &name, int line);

// Deletes the files that the filters wrote during this compile, and forgets them.
void deleteConvertedFiles();

// Looks a DATA or filter input file up in the data-file search paths; only a regular file
// counts. On success `name` holds the path found.
bool findDataFile(QByteArray &name);
