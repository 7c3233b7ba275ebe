/*
 * Runs one compile from the makefile to the finish signal. The constructor registers the job in
 * the shared driver state, where the plain functions installed as report hooks look it up. run()
 * resets the compiler's shared state, then goes through makefile, preprocessing and core compile,
 * starting each only when the step before it passed. Messages leave as signals, and the error and
 * warning counts of the steps are summed for the final one.
 */
#include "driver/OrvanCompiler.h"

#include "common/Arena.h"
#include "common/BreakFlag.h"
#include "common/CommonState.h"
#include "common/CompileStamp.h"
#include "common/CompilerState.h"
#include "common/DecimalText.h"
#include "common/MessageReport.h"
#include "common/MessageTable.h"
#include "driver/CorePipeline.h"
#include "driver/DriverState.h"
#include "driver/MakefileReader.h"
#include "frontend/FrontendState.h"
#include "platform/PagePopulation.h"
#include "platform/SystemClock.h"
#include "sysfiles/InstructionListFile.h"
#include "sysfiles/SysfilesState.h"
#include "sysfiles/SystemImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Two-digit fields of a six-digit stamp text; -1 when the text is not of that form.
int stampField(const QByteArray &text, int index)
{
    // In "050324", index 0 gives 5, index 1 gives 3 and index 2 gives 24; a text of any other
    // length gives -1 for every index.
    if (text.size() != 6)
        return -1;
    // Two decimal digits, as a number's text may be: blanks around them and a sign in front.
    const QByteArray field = text.mid(index * 2, 2).trimmed();
    int value = 0;
    int at = field.startsWith('+') || field.startsWith('-') ? 1 : 0;
    // Blanks alone or a sign alone leave no digit to read.
    if (at == field.size())
        return -1;
    for (; at < field.size(); ++at) {
        if (field[at] < '0' || field[at] > '9')
            return -1;
        value = value * 10 + (field[at] - '0');
    }
    return field.startsWith('-') ? -value : value;
}

// The report hooks are plain functions without a job argument, so the job is looked up at each
// message; with no current job the message is dropped.
void emitToCurrentJob(const QString &text, int number, const QString &file, int line, int type)
{
    if (OrvanCompiler *job = driverState().currentJob)
        emit job->signalCompileMessage(text, number, file, line, type);
}

const IncludeFileRecord *currentFileTable()
{
    const OrvanCompiler *job = driverState().currentJob;
    return job ? job->fileTable() : nullptr;
}

// The compile thread's heap and stack grow into fresh pages, which would fault one by one as
// the compile first touches them: the stretch that every compile uses comes in one call each.
void populateThreadMemory()
{
    constexpr size_t heapStretch = 256 * 1024;
    // A failed allocation only skips this step. The block is freed at once, so that later
    // allocations can reuse its pages.
    if (void *block = std::malloc(heapStretch)) {
        populateBlock(block, heapStretch);
        std::free(block);
    }
    constexpr size_t stackStretch = 48 * 1024;
    char top;
    // Only the address of top is used, so it needs no value; the stretch is the 48 KB below it,
    // where deeper calls place their frames.
    populatePages(reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(&top) - stackStretch), 0, stackStretch);
}

} // namespace

OrvanCompiler *currentCompileJob()
{
    return driverState().currentJob;
}

char *breakFlag()
{
    return driverState().breakFlag;
}

bool breakRequested()
{
    const char *flag = driverState().breakFlag;
    return flag && isBreakFlagSet(flag);
}

QString formatDuration(qint64 milliseconds)
{
    // 65432 ms are 65 whole seconds, shown as 1 minute, 5 seconds and 432 milliseconds. Minutes
    // are not carried into hours, so 3720000 ms show as 62 minutes.
    const qint64 seconds = milliseconds / 1000;
    return decimalText(seconds / 60, 2) + QLatin1Char(':') + decimalText(seconds % 60, 2) + QLatin1Char('.')
           + decimalText(milliseconds % 1000, 3);
}

// Formatted by hand: Qt's date formats consult the system locale, whose first use costs more
// than the rest of an empty compile's messages.
QString formatClockTime(const QTime &time)
{
    return decimalText(time.hour(), 2) + QLatin1Char(':') + decimalText(time.minute(), 2) + QLatin1Char(':')
           + decimalText(time.second(), 2);
}

QString formatCompileDate(const QDate &date, int language)
{
    static const char *const english[] = {"January", "February", "March", "April", "May", "June", "July",
                                          "August", "September", "October", "November", "December"};
    static const char *const german[] = {"Januar", "Februar", "M\xc3\xa4rz", "April", "Mai", "Juni", "Juli",
                                         "August", "September", "Oktober", "November", "Dezember"};
    // The date must be valid: an invalid QDate has month 0, which would index before the table.
    // Callers check isValid() first.
    const char *month = (language == OrvanCompiler::germanLanguage ? german : english)[date.month() - 1];
    return decimalText(date.day()) + QLatin1Char(' ') + QString::fromUtf8(month) + QLatin1Char(' ')
           + decimalText(date.year());
}

OrvanCompiler::OrvanCompiler(QString makefilePath, char *breakFlagByte, int language)
    : m_makefilePath(std::move(makefilePath))
    , m_language(language)
{
    DriverState &state = driverState();
    state.currentJob = this;
    MessageReportHooks hooks;
    hooks.emitMessage = emitToCurrentJob;
    hooks.fileTable = currentFileTable;
    hooks.sourceStem = sourceStem;
    hooks.breakRequested = breakRequested;
    hooks.abortCompile = abortCleanup;
    installMessageReportHooks(hooks);
    // With a byte of the job's own the pointer is never null while the job is current. The byte is
    // cleared here and not in run(), so a break requested between construction and the start of
    // the run still counts.
    state.breakFlag = breakFlagByte ? breakFlagByte : &m_ownBreakFlag;
    setBreakFlag(state.breakFlag, 0);
    setLanguageTexts();
}

OrvanCompiler::~OrvanCompiler()
{
    // The core must never reach a job, or a break byte, that no longer exists.
    DriverState &state = driverState();
    // A job constructed later has already put its own pointers here, and the end of an older job
    // must leave them alone.
    if (state.currentJob == this) {
        state.currentJob = nullptr;
        state.breakFlag = nullptr;
    }
}

QString OrvanCompiler::version()
{
    return QStringLiteral("6.1.4");
}

QString OrvanCompiler::name()
{
    return QStringLiteral("Orvan Compiler");
}

const IncludeFileRecord *OrvanCompiler::fileTable() const
{
    return m_fileTable.empty() ? nullptr : m_fileTable.data();
}

void OrvanCompiler::setFileTable(std::vector<IncludeFileRecord> table)
{
    // Readers find the end of the table by the record with an empty name, so one is added when the
    // last record has a name. An empty table stays empty, and fileTable() then returns null.
    if (!table.empty() && table.back().name[0] != '\0')
        table.emplace_back();
    m_fileTable = std::move(table);
}

QStringList OrvanCompiler::instructionList() const
{
    return readInstructionList(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(instructionListFileName)));
}

QStringList OrvanCompiler::readInstructionList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // The text ends at the first zero byte, if there is one; bytes after it are not part of the
    // list.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    QString text = QString::fromUtf8(bytes);
    // A CR LF pair becomes two line feeds, and the empty part between them is skipped, so all
    // three line-end styles read alike.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList names;
    for (const QString &part : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Names are compared in upper case and keep the order of their first appearance: "mov",
        // "MOV", "add" gives MOV, ADD.
        const QString upper = part.toUpper();
        if (!names.contains(upper))
            names.append(upper);
    }
    return names;
}

void OrvanCompiler::setLanguageTexts()
{
    // Every language number other than germanLanguage gets the English texts.
    if (m_language == germanLanguage) {
        m_texts = {QStringLiteral("Kompilieren gestartet: "), QStringLiteral(" Datum der Kompilierung: "),
                   QStringLiteral(" Uhrzeit der Kompilierung:"), QStringLiteral("Dauer: ")};
        setGermanMessageTexts();
    } else {
        m_texts = {QStringLiteral("Compile started: "), QStringLiteral(" Compile date: "),
                   QStringLiteral(" Compile time:"), QStringLiteral("Duration: ")};
        setEnglishMessageTexts();
    }
}

void OrvanCompiler::slotConsoleOutput(QString info)
{
    const QByteArray bytes = info.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void OrvanCompiler::emitInformation(const QString &text)
{
    // Information lines belong to no file: number and line are -1, the file name is empty and the
    // type is 0.
    emit signalCompileMessage(text, -1, QString(), -1, 0);
}

int OrvanCompiler::readMakefile(const QString &path)
{
    // The reader writes straight into the shared compiler options and this job's include paths,
    // which preprocessing reads next. Its messages carry no number, so -1 is passed along with the
    // makefile's path.
    MakefileReader reader(compilerState().options, m_includePaths, MakefileReaderTexts::forLanguage(m_language),
                          [this, path](const QString &text, int line, int type) {
                              emit signalCompileMessage(text, -1, path, line, type);
                          });
    return reader.read(path);
}

bool OrvanCompiler::compileAfterMakefile()
{
    CompilerState &state = compilerState();
    // Starts as a failure, so that a system image that does not load counts as one without running
    // the core.
    int result = 1;
    if (trialLoadSystemImage()) {
        try {
            result = runCoreCompile();
        } catch (int thrown) {
            // The core may end a compile by throwing its result code; caught here, it is judged
            // like a returned one. Exceptions of other types are not caught.
            result = thrown;
        }
    }
    state.linesRead = 0;
    state.currentLine = 1;
    // The core compile has dropped the outputs of a failure itself; the intermediate file is
    // settled by the run, whatever ended the compile.
    return result == 0;
}

void OrvanCompiler::emitStampLines()
{
    const CompileStamp &stamp = compileStamp();
    // The stamp holds day, month and two-digit year in that order: "050324" becomes 5 March 2024.
    // A malformed stamp gives month -1, hence an invalid date and an empty date text.
    const QDate date(2000 + stampField(stamp.date, 2), stampField(stamp.date, 1), stampField(stamp.date, 0));
    // Unreadable fields come back as -1 and count as 0, so a malformed time stamp shows as
    // midnight.
    const QTime time(qMax(0, stampField(stamp.time, 0)), qMax(0, stampField(stamp.time, 1)),
                     qMax(0, stampField(stamp.time, 2)));
    const QString dateText = date.isValid() ? formatCompileDate(date, m_language) : QString();
    const QString timeText = formatClockTime(time.isValid() ? time : QTime(0, 0));
    emitInformation(m_texts.dateLine + dateText);
    emitInformation(m_texts.timeLine + timeText);
}

void OrvanCompiler::run()
{
    populateThreadMemory();
    const SystemClock::LocalReading start = SystemClock::localNow();
    emitInformation(m_texts.startLine + formatClockTime(QTime(start.hour, start.minute, start.second)));

    // The setup arena lives until the end of the run: the core still uses what the
    // compiler-state reset places in it.
    Arena setupArena(32768);
    // Must come before the resets, because the compiler-state reset allocates from the current
    // arena.
    setCurrentArena(&setupArena);
    resetDriverState();
    resetCommonState();
    resetFrontendState();
    resetSysfilesState();
    initMessageTable();

    int errors = readMakefile(m_makefilePath);
    int warnings = 0;
    bool succeeded = false;
    if (errors == 0) {
        errors = preprocessSource(warnings);
        // Reaching the warning limit stops the compile as an error does: with a limit of 10, 9
        // warnings go on to the core and 10 do not.
        if (errors == 0 && warnings < compilerState().warningLimit)
            succeeded = compileAfterMakefile();
        // Whatever ended the compile: a successful one has placed its intermediate file already.
        settleIntermediateFile();
    }

    const CompilerState &state = compilerState();
    // The local counts cover the makefile and preprocessing; the compiler state holds its own,
    // which are added before success is decided. A compile that returned 0 but counted errors gets
    // no stamp lines.
    errors += state.errorCount;
    warnings += state.warningCount;
    if (succeeded && errors == 0)
        emitStampLines();

    // setupArena is a local object, so the shared pointer to it must be gone before run() returns;
    // an arena set by someone else in the meantime stays.
    if (currentArena() == &setupArena)
        setCurrentArena(nullptr);
    setupArena.releaseAll();

    const SystemClock::LocalReading end = SystemClock::localNow();
    // The difference of epoch milliseconds stays right when a compile runs past midnight, which
    // the clock fields alone would not give.
    emitInformation(m_texts.durationLine + formatDuration(end.msecsSinceEpoch - start.msecsSinceEpoch));
    emit signalFinished(errors, warnings);
}
