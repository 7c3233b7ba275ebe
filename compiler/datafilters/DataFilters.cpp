#include "datafilters/DataFilters.h"

#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "common/NameList.h"
#include "common/SourceFileNames.h"
#include "datafilters/BitmapFilter.h"
#include "datafilters/CompressFilter.h"
#include "datafilters/DataFilterTable.h"
#include "datafilters/WaveFilter.h"
#include "platform/NativeFile.h"
#include "sysfiles/SearchPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// What the filters of one compile wrote and looked up; forgotten when the compile ends.
struct ConversionState
{
    NameList files;
    // By the output name a stage wanted: the first numbered name not yet tried.
    QHash<QByteArray, quint64> nextCounter;
    // By the name asked for: the data file found. The folder of the source fills with the
    // converted files, and a lookup that has to compare letter case reads the whole folder.
    QHash<QByteArray, QByteArray> found;
};

ConversionState &conversions()
{
    static ConversionState state;
    return state;
}

// Converted files go where the run file goes: never beside an input that may be the user's
// or lie in a shared folder.
QByteArray outputFolder()
{
    const MakefileOptions &options = compilerState().options;
    const QByteArray &directory = options.absoluteSourceDirectory;
    if (!directory.isEmpty() && QFileInfo(SourceFileNames::toFileSystemPath(directory)).isDir())
        return directory;
    const QByteArray source = SourceFileNames::directoryOf(options.intermediateName);
    return source.isEmpty() ? QByteArray(".") : source;
}

FilterResult convert(const QByteArray &input, int code, const std::vector<double> &parameters, const QByteArray &path)
{
    switch (code) {
    case FilterMonochromeRows:
    case FilterMonochromeRowsWithSize:
    case FilterMonochromeGroups:
    case FilterMonochromeColumns:
    case FilterColourPixels:
        return convertBitmap(input, code, parameters, path);
    case FilterWaveSamples:
        return convertWave(input, parameters, path);
    case FilterCompress0:
        return compressFile(input, 0, path);
    case FilterCompress1:
        return compressFile(input, 1, path);
    case FilterCompress3:
        return compressFile(input, 3, path);
    default: {
        FilterResult empty;
        empty.ok = true;
        return empty;
    }
    }
}

// Creates the output file under a name that did not exist: a file of the user's is never
// opened for writing.
bool createOutput(QByteArray &outputName, QFile &output)
{
    const QByteArray wanted = outputName;
    quint64 &next = conversions().nextCounter[wanted];
    for (int attempt = 0; attempt < 100; ++attempt) {
        outputName = wanted;
        makeUniqueFileName(outputName, &next);
        output.setFileName(SourceFileNames::toFileSystemPath(outputName));
        if (output.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        if (!output.exists())
            return false;
    }
    return false;
}

bool convertFilterStage(QByteArray &name, int line, int code, const std::vector<double> &parameters)
{
    QByteArray found = name;
    if (!findDataFile(found)) {
        reportMessageId(MessageId::FlashDataFileCannotBeOpened, name, line);
        return false;
    }
    QFile inputFile;
    if (NativeFile::openForReading(inputFile, SourceFileNames::toFileSystemPath(found)) != NativeFile::Opened) {
        reportMessageId(MessageId::FileCannotBeOpened, found, line);
        return false;
    }
    const QByteArray input = inputFile.readAll();
    const qint64 size = inputFile.size();
    inputFile.close();
    if (input.size() != size) {
        reportMessageId(MessageId::FilterSourceUnreadable, found, line);
        return false;
    }
    QByteArray outputName = outputFolder() + '/' + setFilterExtension(found.mid(SourceFileNames::lastSeparator(found) + 1), code);
    QFile output;
    if (!createOutput(outputName, output)) {
        reportMessageId(MessageId::FileCannotBeOpened, outputName, line);
        return false;
    }
    conversions().files.addNamed(outputName);
    const FilterResult result = convert(input, code, parameters, found);
    for (const FilterMessage &message : result.messages)
        reportMessageId(message.id, message.extra, line, message.severity);
    if (!result.ok)
        return false;
    if (output.write(result.output) != result.output.size()) {
        reportMessageId(MessageId::CannotWriteDestination, outputName, line);
        return false;
    }
    name = outputName;
    return true;
}

} // namespace

bool runDataFilter(const FilterRequest &request, QByteArray &name, int line)
{
    struct Stage
    {
        const QByteArray &filterName;
        int filterId;
        const std::vector<double> &parameters;
    };
    const Stage stages[2] = {{request.filterName, request.filterId, request.parameters},
                             {request.secondFilterName, request.secondFilterId, request.secondParameters}};
    const int stageCount = request.secondFilterName.isEmpty() ? 1 : 2;
    // A stage that failed has reported why; its output is no input for the next one.
    for (int s = 0; s < stageCount; ++s) {
        const Stage &stage = stages[s];
        const int code = filterCode(stage.filterName, stage.filterId);
        if (code == NoFilter) {
            reportMessageId(MessageId::FilterNotAvailable, stage.filterName, line);
            return false;
        }
        if (!convertFilterStage(name, line, code, stage.parameters))
            return false;
    }
    return true;
}

void deleteConvertedFiles()
{
    conversions().files.deleteFiles();
    conversions() = ConversionState();
}

bool findDataFile(QByteArray &name)
{
    QByteArray &known = conversions().found[name];
    if (!known.isEmpty() && QFileInfo(SourceFileNames::toFileSystemPath(known)).isFile()) {
        name = known;
        return true;
    }
    QByteArray found = name;
    if (!findFileInSearchPaths(found, DataFilesKind, false) || !QFileInfo(SourceFileNames::toFileSystemPath(found)).isFile())
        return false;
    known = found;
    name = found;
    return true;
}
