#include "preprocessor/Preprocessor.h"
#include "common/BreakFlag.h"
#include "common/LineBlanks.h"
#include "common/SourceFileNames.h"
#include "platform/ExactCaseFileInfo.h"
#include "preprocessor/PreprocessorCodePage.h"
#include "preprocessor/PreprocessorTexts.h"
#include "preprocessor/PreprocessorWords.h"
#include "sysfiles/ModuleGeneration.h"

namespace {

const char *const keywords[] = {"#INCLUDE", "#DEFINE", "#UNDEF", "#COMMENT", "#CM", "#ENDCOMMENT", "#ENDCM",
                                "#IFDEF", "#IFNDEF", "#ELIF", "#ELSE", "#ENDIF", "#PROJECT_PATH", "#PROJECT_PATH_DYN",
                                "#PROJECT_MODEL"};

bool isCommentKeyword(const QString &keyword)
{
    return keyword == QLatin1String("#CM") || keyword == QLatin1String("#COMMENT") || keyword == QLatin1String("#ENDCM") || keyword == QLatin1String("#ENDCOMMENT");
}

bool isConditionKeyword(const QString &keyword)
{
    return keyword == QLatin1String("#ELSE") || keyword == QLatin1String("#ELIF") || keyword == QLatin1String("#ENDIF") || keyword == QLatin1String("#IFDEF") || keyword == QLatin1String("#IFNDEF");
}

const QString &textOf(const QString &line)
{
    return line;
}

QString textOf(std::string_view line)
{
    return PreprocessorCodePage::decoded(line.data(), int(line.size()));
}

QString textOf(QStringView line)
{
    return line.toString();
}

QChar charAt(QStringView line, int i)
{
    return line.at(i);
}

QChar charAt(std::string_view line, int i)
{
    const uchar byte = uchar(line[size_t(i)]);
    return byte < 0x80 ? QChar(byte) : PreprocessorCodePage::decoded(byte);
}

QStringView emptyViewOf(const QString &)
{
    return {};
}

std::string_view emptyViewOf(std::string_view)
{
    return {};
}

// Whether a byte may stand in a line's text: bytes that end the line, and the zero byte of
// binary data and of the end of the bytes in memory, do not.
bool inLineText(uchar byte)
{
    return byte != '\n' && byte != '\r' && byte != 0;
}

// Whether the line may begin like the device statement, before it is made text for the full
// check: most lines differ from its first word in an ASCII character; any other character
// (the long s among them) is left to the full check.
template <typename View>
bool mayInstallDevice(View line)
{
    const int size = int(line.size());
    int i = 0;
    while (i < size && charAt(line, i).isSpace())
        ++i;
    if (i == size)
        return false;
    const ushort first = charAt(line, i).unicode();
    if ((first < 0x80 ? first | 0x20 : QChar::toLower(first)) != 'i')
        return false;
    static const char word[] = "install";
    for (int k = 1; k < 7; ++k) {
        if (i + k == size)
            return false;
        const ushort c = charAt(line, i + k).unicode();
        if (c < 0x80 && (c | 0x20) != word[k])
            return false;
    }
    return true;
}

// The blanks, letters and digits of the device statement: ASCII blanks and digits, ASCII
// letters in either case, and the long s for s.
bool isStatementBlank(ushort c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isStatementLetter(ushort c, char letter)
{
    return (c < 0x80 && (c | 0x20) == letter) || (letter == 's' && c == 0x17f);
}

bool matchWord(QStringView line, int &at, const char *word)
{
    for (; *word; ++word, ++at) {
        if (at == line.size() || !isStatementLetter(line[at].unicode(), *word))
            return false;
    }
    return true;
}

bool skipBlanks(QStringView line, int &at)
{
    const int start = at;
    while (at < line.size() && isStatementBlank(line[at].unicode()))
        ++at;
    return at > start;
}

// The digits of "install device #<digits>" (the words joined by blanks or "_" between them),
// empty when the line is no device statement.
QStringView deviceNumberDigits(QStringView line)
{
    int at = 0;
    skipBlanks(line, at);
    if (!matchWord(line, at, "install"))
        return {};
    if (at < line.size() && line[at] == QLatin1Char('_'))
        ++at;
    else if (!skipBlanks(line, at))
        return {};
    if (!matchWord(line, at, "device") || !skipBlanks(line, at) || at == line.size() || line[at] != QLatin1Char('#'))
        return {};
    ++at;
    skipBlanks(line, at);
    const int start = at;
    while (at < line.size() && line[at] >= QLatin1Char('0') && line[at] <= QLatin1Char('9'))
        ++at;
    return line.mid(start, at - start);
}

} // namespace

Preprocessor::Preprocessor(char *breakFlag, int warningLimit, const QString &sourceFile, int language)
    : m_warningLimit(warningLimit)
    , m_breakFlag(breakFlag)
    , m_projectModel(QStringLiteral("PM_FULL"))
    , m_sourceFile(sourceFile)
    , m_texts(preprocessorTexts(language))
    , m_status(m_texts[PpOk])
{
    m_substitutedBytes.reserve(256); // so that emptying it keeps its room
    for (const char *keyword : keywords)
        m_directiveKeywords.append(QLatin1String(keyword));
}

Preprocessor::~Preprocessor() = default;

void Preprocessor::setIncludePaths(const QStringList &paths)
{
    m_includePaths = paths;
}

bool Preprocessor::failed() const
{
    // Asked twice for every line: the usual status is the shared text that says all is well.
    return !m_status.isSharedWith(m_texts[PpOk]) && m_status.startsWith(m_texts[PpError], Qt::CaseInsensitive);
}

QString Preprocessor::errorStatus(const QString &text) const
{
    return m_texts[PpErrorPrefix] + text;
}

void Preprocessor::takePosition(QString &path, int &lineIndex)
{
    if (!m_files.empty()) {
        m_lastPath = m_files.back().path;
        m_lastLineIndex = m_files.back().lineIndex;
    }
    path = m_lastPath;
    lineIndex = m_lastLineIndex;
}

void Preprocessor::reportError(const QString &text, int number)
{
    QString path;
    int lineIndex;
    takePosition(path, lineIndex);
    ++m_errorCount;
    emit signalPreprocessorMessage(text, number, nativeFilePath(ExactCaseFileInfo(path)), lineIndex + 1, 2);
}

void Preprocessor::reportWarning(const QString &text)
{
    // Once the limit has ended the run, a line with several faults (a path list) adds no more.
    if (m_stop)
        return;
    QString path;
    int lineIndex;
    takePosition(path, lineIndex);
    ++m_warningCount;
    emit signalPreprocessorMessage(text, -1, nativeFilePath(ExactCaseFileInfo(path)), lineIndex + 1, 1);
    if (m_warningLimit > 0 && m_warningCount >= m_warningLimit) {
        reportError(m_texts[PpMaxWarnings], 0);
        m_stop = true;
    }
}

void Preprocessor::reportProgress(const QString &path)
{
    emit signalPreprocessorMessage(QString(), -1, path, -1, 3);
}

void Preprocessor::emitEmptyLine()
{
    m_output.appendEmptyLine();
}

void Preprocessor::run()
{
    int warnings = 0;
    const int errors = preprocess(m_sourceFile, m_warningLimit, &warnings);
    if (m_rootItemOut && m_takeRootItem)
        *m_rootItemOut = (this->*m_takeRootItem)();
    emit signalPreprocessorFinished(errors, warnings);
}

std::vector<IncludeFileRecord> Preprocessor::exportFileTable() const
{
    return m_records.records();
}

QStringList Preprocessor::searchPathList() const
{
    return QStringList{m_mainDirectory} + m_dynamicProjectPaths + m_projectPaths + m_includePaths;
}

void Preprocessor::pushFile(const QString &path, std::unique_ptr<PreprocessorLineReader> reader)
{
    FileState state;
    state.path = path;
    state.reader = std::move(reader);
    m_files.push_back(std::move(state));
}

int Preprocessor::preprocess(const QString &sourceFile, int warningLimit, int *warningsOut)
{
    m_status = m_texts[PpOk];
    m_privateIntermediatePath.clear();
    m_intermediateText = QByteArray();
    m_lineCounter = 1;
    m_projectModel = QStringLiteral("PM_FULL");
    m_files.clear();
    m_records.clear();
    m_macros.clear();
    m_macros.define(QString::fromLatin1(ModuleGenerations::preprocessorSymbol(m_generation)), QStringLiteral("1"));
    m_conditions.clear();
    m_inactiveConditions = 0;
    m_comments.clear();
    m_projectPaths.clear();
    m_dynamicProjectPaths.clear();
    m_stop = false;
    m_errorCount = 0;
    m_warningCount = 0;
    m_warningLimit = warningLimit;

    std::unique_ptr<PreprocessorLineReader> reader(new PreprocessorLineReader);
    const QString sourceOnDisk = ExactCaseFileInfo::correctedPath(sourceFile);
    NativeFile::ReadOpen opened = NativeFile::NotOpened;
    if (!sourceFile.endsWith(QLatin1String(".orv"), Qt::CaseInsensitive)) {
        m_status = errorStatus(m_texts[PpOnlyOrvFiles]);
    } else if ((opened = reader->open(sourceOnDisk)) != NativeFile::Opened) {
        m_status = errorStatus(m_texts[opened == NativeFile::NotRegular ? PpNotRegularFile : PpCantOpenSource] + sourceFile);
    } else {
        const QString sourcePath = nativeFilePathOf(sourceOnDisk);
        m_mainDirectory = nativePathOf(sourceOnDisk);
        m_records.start(sourcePath, m_lineCounter, 0);
        reportProgress(sourcePath);
        const QString sourceName = fileNameInPath(sourceOnDisk);
        m_tree.createRoot(sourceName, m_mainDirectory + QLatin1Char('/') + sourceName);
        // The core compile forms the name from the same bytes when they are Latin-1; UTF-8 keeps
        // every other name intact, since the rule only looks at separators and dots.
        if (!m_rootItemOut) {
            const QString intermediatePath =
                fileSystemPath(QString::fromUtf8(SourceFileNames::intermediateNameOf(sourceFile.toUtf8())));
            if (m_intermediateInMemory)
                m_output.openInMemory(intermediatePath, reader->fileSize());
            else
                m_output.open(intermediatePath, reader->fileSize());
        }
        pushFile(sourcePath, std::move(reader));

        bool haveLine = nextLine();
        while (!m_files.empty() && haveLine) {
            if (failed() || m_stop)
                break;
            if (m_breakFlag && isBreakFlagSet(m_breakFlag))
                m_status = errorStatus(m_texts[PpUserBreak]);
            else if (m_lineInBytes)
                processLine(m_byteLine);
            else
                processLine(m_textLine);
            if (!failed()) {
                passPlainLines();
                haveLine = nextLine();
            }
        }
        m_records.terminate(m_lineCounter);

        if (!failed()) {
            auto placeAt = [this](const QString &path, int lineIndex) {
                if (!m_files.empty()) {
                    m_files.back().path = path;
                    m_files.back().lineIndex = lineIndex;
                } else {
                    m_lastPath = path;
                    m_lastLineIndex = lineIndex;
                }
            };
            if (!m_comments.empty()) {
                m_status = errorStatus(m_texts[PpUnterminatedComment]);
                placeAt(m_comments.back().path, m_comments.back().lineIndex);
            }
            if (!m_conditions.empty()) {
                m_status = errorStatus(m_texts[PpUnterminatedIfdef]);
                placeAt(m_conditions.back().path, m_conditions.back().lineIndex);
            }
        }
        // A file that could not be opened cannot be committed either.
        const bool keptPrivate = m_intermediateKeptPrivate || m_intermediateInMemory;
        if (!failed() && !m_rootItemOut && !(keptPrivate ? m_output.finish() : m_output.commit())) {
            m_status = errorStatus(m_texts[PpCannotWriteTemp] + QFileInfo(m_output.path()).fileName());
        } else if (!failed() && keptPrivate) {
            m_privateIntermediatePath = m_output.temporaryPath();
            m_intermediateText = m_output.takeText();
        }
        m_output.discard();
    }
    if (failed())
        reportError(m_status, -1);
    m_files.clear();
    if (warningsOut)
        *warningsOut = m_warningCount;
    return m_errorCount;
}

bool Preprocessor::nextLine()
{
    while (!m_files.empty()) {
        FileState &file = m_files.back();
        m_lineInBytes = file.reader->givesBytes();
        switch (m_lineInBytes ? file.reader->next(m_byteLine) : file.reader->next(m_textLine)) {
        case PreprocessorLineReader::Line:
            ++m_lineCounter;
            ++file.lineIndex;
            return true;
        case PreprocessorLineReader::TooLong:
            ++file.lineIndex;
            m_status = errorStatus(m_texts[PpLineTooLong]);
            return false;
        case PreprocessorLineReader::Binary:
            ++file.lineIndex;
            m_status = errorStatus(m_texts[PpBinaryFile]);
            return false;
        case PreprocessorLineReader::End:
            break;
        }
        m_records.close(m_lineCounter);
        m_lastPath = file.path;
        m_lastLineIndex = file.lineIndex;
        m_files.pop_back();
        // A file that resumes after an include goes on with the lines it has already given.
        if (!m_files.empty())
            m_records.start(m_files.back().path, m_lineCounter, m_files.back().lineIndex + 1);
    }
    return false;
}

// A plain line is one whose first word is no directive and does not begin like the device
// statement, and whose bytes are plain but for names that are not defined, strings closed on
// the line and a comment: processLine would write it as it stands, without its comment.
void Preprocessor::passPlainLines()
{
    if (!m_comments.empty() || m_inactiveConditions > 0)
        return;
    FileState &file = m_files.back();
    if (file.stringFlag || !file.reader->givesBytes())
        return;
    const std::string_view ahead = file.reader->bytesAhead();
    const auto *const begin = reinterpret_cast<const uchar *>(ahead.data());
    const auto *const bytesEnd = begin + ahead.size();
    const auto *line = begin;
    // The lines from here on are written as they stand in the file, in one piece.
    const uchar *unchanged = begin;
    // Without a CR LF in the file, a CR ends a line: one stops the pass.
    const bool crLf = !file.reader->splitsAtCr();
    int lines = 0;
    for (;; ++lines) {
        const uchar *first = skipBlanks(line, bytesEnd);
        if (*first == '#')
            break;
        if ((*first | 0x20) == 'i') {
            static const char word[] = "install";
            int k = 1;
            while (k < 7 && (first[k] >= 0x80 || (first[k] | 0x20) == word[k]))
                ++k;
            if (k == 7)
                break;
        }
        // The line's text ends at end, and what it writes at kept.
        const uchar *end = first;
        const uchar *kept = nullptr;
        for (;;) {
            end = m_macros.skipPlainBytes(end);
            if (*end == '"') {
                // A string closed on the line is written as it stands.
                const uchar *close = end + 1;
                while (inLineText(*close) && *close != '"')
                    ++close;
                if (*close != '"')
                    break;
                end = close + 1;
            } else if (*end == '\'') {
                // The comment is dropped.
                kept = end;
                while (inLineText(*end))
                    ++end;
                break;
            } else if (m_macros.isScanStop(char(*end))) {
                const int after = m_macros.endOfUndefinedName(reinterpret_cast<const char *>(line), int(end - line));
                if (after < 0)
                    break;
                end = line + after;
            } else {
                break;
            }
        }
        if (!kept)
            kept = end;
        const uchar *lineEnd = end;
        if (crLf && *lineEnd == '\r' && lineEnd[1] == '\n')
            ++lineEnd;
        // The zero byte after the bytes in memory ends the pass too.
        if (*lineEnd != '\n' || end - line > PreprocessorMaxLineLength)
            break;
        // A line that ends in CR LF and loses no comment is written as it stands, but for blanks
        // alone, which leave an empty line.
        if (kept != end || lineEnd == end || (first == end && first != line)) {
            m_output.appendLines(reinterpret_cast<const char *>(unchanged), size_t(line - unchanged));
            if (first == end)
                emitEmptyLine();
            else
                m_output.appendLine(std::string_view(reinterpret_cast<const char *>(line), size_t(kept - line)));
            unchanged = lineEnd + 1;
        }
        line = lineEnd + 1;
    }
    m_output.appendLines(reinterpret_cast<const char *>(unchanged), size_t(line - unchanged));
    file.reader->passBytes(int(line - begin));
    m_lineCounter += lines;
    file.lineIndex += lines;
}

template <typename Line>
void Preprocessor::processLine(const Line &line)
{
    // Every line comes from the file on top of the stack, which the directives refer to.
    Q_ASSERT(!m_files.empty());
    const int start = firstWordStart(line);
    if (start == int(line.size())) {
        emitEmptyLine();
        return;
    }
    if (charAt(line, start) == QLatin1Char('#'))
        processDirectiveLine(textOf(line));
    else if (!m_comments.empty() || m_inactiveConditions > 0)
        emitEmptyLine();
    else
        processProgramLine(line);
}

void Preprocessor::processDirectiveLine(const QString &line)
{
    const QString keyword = firstWord(line).toString().toUpper();
    if (!m_comments.empty() && !isCommentKeyword(keyword)) {
        emitEmptyLine();
        return;
    }
    if (m_inactiveConditions > 0 && !isConditionKeyword(keyword) && !isCommentKeyword(keyword)) {
        emitEmptyLine();
        return;
    }
    if (m_files.back().stringFlag) {
        processProgramLine(line);
        return;
    }
    const QStringList words = directiveWords(line);
    const QString directiveLine = stripComment(line);
    if (keyword == QLatin1String("#INCLUDE"))
        m_status = handleInclude(directiveLine);
    else if (keyword == QLatin1String("#DEFINE") || keyword == QLatin1String("#UNDEF"))
        m_status = handleDefinition(directiveLine);
    else if (isCommentKeyword(keyword))
        m_status = handleComment(words);
    else if (isConditionKeyword(keyword))
        m_status = handleCondition(words);
    else if (keyword == QLatin1String("#PROJECT_PATH") || keyword == QLatin1String("#PROJECT_PATH_DYN"))
        m_status = handlePath(directiveLine);
    else if (keyword == QLatin1String("#PROJECT_MODEL"))
        m_status = handleModel(words);
    else {
        m_status = errorStatus(m_texts[PpInvalidDirective]);
        emitEmptyLine();
    }
}

template <typename Line>
void Preprocessor::processProgramLine(const Line &line)
{
    FileState &file = m_files.back();
    const bool continuedString = file.stringFlag;
    auto substituted = emptyViewOf(line);
    switch (m_macros.substitute(line, file.stringFlag, substitutionBuffer(line), substituted)) {
    case MacroTable::Done:
        break;
    case MacroTable::TooLong:
        m_status = errorStatus(m_texts[PpLineTooLong]);
        return;
    case MacroTable::Recursion:
        m_status = errorStatus(m_texts[PpDefineRecursion]);
        return;
    }
    m_output.appendLine(substituted);
    if (!continuedString && mayInstallDevice(substituted))
        checkDeviceNumber(textOf(substituted));
}

void Preprocessor::checkDeviceNumber(const QString &line)
{
    const QString digits = deviceNumberDigits(line).toString();
    if (digits.isEmpty())
        return;
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok);
    if (!ok || number > 63)
        m_status = errorStatus(m_texts[PpMaxDeviceNumber] + digits);
}

QString Preprocessor::handleComment(const QStringList &words)
{
    QString status = m_texts[PpOk];
    const QString keyword = words.first().toUpper();
    if (keyword == QLatin1String("#CM") || keyword == QLatin1String("#COMMENT")) {
        m_comments.push_back({m_files.back().path, m_files.back().lineIndex});
    } else if (m_comments.empty()) {
        status = errorStatus(m_texts[PpEndCommentWithoutComment]);
    } else {
        m_comments.pop_back();
    }
    emitEmptyLine();
    return status;
}

QString Preprocessor::handleModel(const QStringList &words)
{
    static const QStringList models{"PM_FULL", "PM_MEDIUM", "PM_SMALL_W2", "PM_SMALL_W", "PM_MIN"};
    QString status = m_texts[PpOk];
    if (words.size() == 2) {
        const QString model = words.at(1).toUpper();
        if (models.contains(model))
            m_projectModel = model;
        else
            status = errorStatus(QLatin1String("PROJECT_MODEL ") + model + m_texts[PpModelDoesNotExist]);
    } else {
        status = errorStatus(QLatin1String("PROJECT_MODEL") + m_texts[PpModelNeedsOneParameter]);
    }
    emitEmptyLine();
    return status;
}
