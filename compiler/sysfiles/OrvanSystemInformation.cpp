/*
 * Builds the installation report in memory and puts it in place as one file at the end. The system
 * and driver directories are each searched once for the files of all generations; the sorted list
 * is then walked once per section, and a file's ending decides which section prints it. The
 * section tables therefore drive both the search patterns and the grouping. Each line writer opens
 * its file through the matching reader, which also decides how much of the line appears.
 */
#include "sysfiles/OrvanSystemInformation.h"

#include "platform/ExactCaseFileInfo.h"
#include "platform/NativeFile.h"
#include "sysfiles/DriverFileHeader.h"
#include "sysfiles/HeaderInfoFile.h"
#include "sysfiles/ModuleFile.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QTextStream>

#include <algorithm>

namespace {

const char timeFormat[] = "hh:mm:ss dd.MMM. yyyy";
const char endOfLine[] = "\r\n";

// One heading of the report and the file endings listed under it. In the system sections the first
// ending is the image and the second the header-info file, and run() picks the reader by that
// position.
struct Section
{
    const char *header;
    const char *firstEnding;
    const char *secondEnding; // nullptr: none
};

// The order here is the order in the report. run() passes the number of rows to patterns() as a
// plain 5, so a new row needs that number changed too.
const Section systemSections[] = {
    {"[Orvan 1 System Files]", ".oac", ".ohi"},
    {"[Orvan 2 System Files]", ".oa2", ".oh2"},
    {"[Sparo-3V System Files]", ".oa3", ".oh3"},
    {"[Orvan plus System Files]", ".oap", ".ohp"},
    {"[Orvan 4 System Files]", ".oa4", ".oh4"},
};

const Section driverSections[] = {
    {"[Orvan 1 Device Driver Files]", ".odd", nullptr},
    {"[Orvan 2 Device Driver Files]", ".od2", nullptr},
    {"[Sparo-3V Device Driver Files]", ".od3", nullptr},
    {"[Orvan plus Device Driver Files]", ".odp", nullptr},
    {"[Orvan 4 Device Driver Files]", ".od4", nullptr},
};

QString timeText(const QFileInfo &info)
{
    return info.lastModified().toString(QLatin1String(timeFormat));
}

bool endsWith(const QFileInfo &info, const char *ending)
{
    // A null ending matches nothing, so a section without a second ending needs no special case.
    return ending && info.fileName().endsWith(QLatin1String(ending), Qt::CaseInsensitive);
}

// Runs of digits compare by their value, the text between them by the collator: the
// collators of some locales (the C locale among them) have no numeric mode of their own.
int numericCompare(const QCollator &collator, const QString &a, const QString &b)
{
    // Both names are cut into runs of digits and runs of other characters, compared pair by pair.
    // For "io10.odd" and "io9.odd" the run "io" is equal, then 10 against 9 decides, so io9 comes
    // first.
    int i = 0;
    int j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = a[i].isDigit();
        const bool digitB = b[j].isDigit();
        int endA = i;
        int endB = j;
        while (endA < a.size() && a[endA].isDigit() == digitA)
            ++endA;
        while (endB < b.size() && b[endB].isDigit() == digitB)
            ++endB;
        int result = 0;
        if (digitA && digitB) {
            QStringRef numberA = a.midRef(i, endA - i);
            QStringRef numberB = b.midRef(j, endB - j);
            // Leading zeros go, but the last digit stays, so "000" equals "0". After that the
            // longer number is the larger one and equal lengths compare as text; no conversion to
            // an integer is needed, so long runs of digits cannot overflow.
            while (numberA.size() > 1 && numberA.startsWith(QLatin1Char('0')))
                numberA = numberA.mid(1);
            while (numberB.size() > 1 && numberB.startsWith(QLatin1Char('0')))
                numberB = numberB.mid(1);
            result = numberA.size() != numberB.size() ? (numberA.size() < numberB.size() ? -1 : 1) : numberA.compare(numberB);
        } else {
            // Also taken when a digit run meets a text run, so the collator decides between the
            // two.
            result = collator.compare(a.mid(i, endA - i), b.mid(j, endB - j));
        }
        if (result != 0)
            return result;
        i = endA;
        j = endB;
    }
    // At least one name is used up here, so one of the differences is 0 and the name with
    // characters left sorts later: "io" against "io2" gives -1.
    return (a.size() - i) - (b.size() - j);
}

// The files of the listed directories that match the filters: the first directory that holds
// a name wins, sorted by name in numeric order. `longestName` receives the longest name.
QFileInfoList collect(const QStringList &paths, const QStringList &filters, int *longestName = nullptr)
{
    QFileInfoList files;
    for (const QString &path : paths) {
        const QFileInfo directory(path);
        // A listed path that does not exist or is not a directory is passed over without ending
        // the search.
        if (!directory.isDir())
            continue;
        QDir dir(directory.absoluteFilePath());
        dir.setFilter(QDir::Files);
        dir.setNameFilters(filters);
        files += dir.entryInfoList();
    }
    int longest = 0;
    for (int i = 0; i < files.size(); ++i) {
        const QString name = files[i].fileName();
        // Runs from the back so that a removal does not shift entries still to be compared. Entry
        // i is the earliest of its name and stays, which gives earlier directories precedence.
        // This must happen before the sort, which loses the directory order. Case is ignored, so
        // names differing only in case within one directory count as duplicates too.
        for (int j = files.size() - 1; j > i; --j) {
            if (files[j].fileName().compare(name, Qt::CaseInsensitive) == 0)
                files.removeAt(j);
        }
        longest = std::max(longest, int(name.size()));
    }
    if (longestName)
        *longestName = longest;
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(files.begin(), files.end(), [&collator](const QFileInfo &a, const QFileInfo &b) {
        return numericCompare(collator, a.fileName(), b.fileName()) < 0;
    });
    return files;
}

// Turns endings into name filters such as "*.oac" and skips null ones: ten filters for the system
// sections, five for the driver sections.
QStringList patterns(const Section *sections, int count)
{
    QStringList filters;
    for (int i = 0; i < count; ++i) {
        for (const char *ending : {sections[i].firstEnding, sections[i].secondEnding}) {
            if (ending)
                filters << QLatin1Char('*') + QLatin1String(ending);
        }
    }
    return filters;
}

// An image that fails its checks is still listed with name and time, just without version and
// state; a header-info file that fails them gets no line at all.
void writeSystemLine(QTextStream &out, const QFileInfo &file, bool image)
{
    const QString path = file.absoluteFilePath();
    if (image) {
        ModuleFile module;
        module.load(path);
        // A field width stays set for everything written after it, so it goes back to 0 before the
        // time. It pads short names to 20 characters but does not cut longer ones.
        out << qSetFieldWidth(20) << file.fileName() << qSetFieldWidth(0) << timeText(file) << "  ";
        if (module.isValid()) {
            const SystemSecondHeader info = module.versionInfo();
            out << "Version: " << QString::fromLatin1(info.versionText, 6) << "  "
                << "State: " << (info.betaFlag != 0 ? "Beta      " : "Released  ");
        }
        module.release();
        out << endOfLine;
        return;
    }
    HeaderInfoFile headerInfo(path);
    if (headerInfo.isValid())
        out << qSetFieldWidth(20) << file.fileName() << qSetFieldWidth(0) << timeText(file) << "  " << endOfLine;
    headerInfo.release();
}

void writeDriverLine(QTextStream &out, const QFileInfo &file, int nameWidth)
{
    DriverFileHeader driver;
    driver.load(file.absoluteFilePath());
    if (driver.isValid()) {
        const std::array<uint8_t, 4> v = driver.versionBytes();
        // The version is packed in half bytes, with the last one as a letter: v[1] = 0x12 and v[0]
        // = 0x31 give "1.23b".
        const QString version = QStringLiteral("%1.%2%3%4").arg(v[1] / 16).arg(v[1] % 16).arg(v[0] / 16).arg(QChar('a' + v[0] % 16));
        out << qSetFieldWidth(nameWidth) << file.fileName() << qSetFieldWidth(0) << timeText(file) << "  "
            << "Version: " << version << "  "
            << "State: " << (v[2] >= 2 && v[3] != 0 ? "Beta      " : "Released  ")
            << "Ram: " << qSetFieldWidth(9) << driver.ramSize() << qSetFieldWidth(0)
            << "Flash: " << qSetFieldWidth(9) << driver.flashSize() << qSetFieldWidth(0) << endOfLine;
    }
    driver.release();
}

} // namespace

OrvanSystemInformation::OrvanSystemInformation(const QStringList &systemPaths, const QStringList &driverPaths, const QString &reportFile)
    : m_systemPaths(systemPaths)
    , m_driverPaths(driverPaths)
    , m_reportFile(reportFile)
{
}

void OrvanSystemInformation::run()
{
    QByteArray text;
    QTextStream out(&text, QIODevice::WriteOnly);
    // The stream aligns fields to the right by default; names and sizes are to start at the
    // column's edge.
    out.setFieldAlignment(QTextStream::AlignLeft);
    const QFileInfo application(QCoreApplication::applicationFilePath());
    out << "[About This File]" << endOfLine
        << "File: " << m_reportFile << endOfLine
        << "Created at " << QDateTime::currentDateTime().toString(QLatin1String(timeFormat)) << endOfLine
        << endOfLine
        << "[Operating System]" << endOfLine
        << QSysInfo::prettyProductName() << endOfLine
        << endOfLine
        << "[Orvan Application File]" << endOfLine
        << "File: " << nativeFilePath(ExactCaseFileInfo(QCoreApplication::applicationDirPath())) << QDir::separator() << application.fileName() << endOfLine
        << "Created at " << timeText(application) << endOfLine
        << "Version: " << QCoreApplication::applicationVersion() << endOfLine
        << endOfLine;

    const QFileInfoList systemFiles = collect(m_systemPaths, patterns(systemSections, 5));
    for (const Section &section : systemSections) {
        out << section.header << endOfLine;
        for (const QFileInfo &file : systemFiles) {
            if (endsWith(file, section.firstEnding))
                writeSystemLine(out, file, true);
            else if (endsWith(file, section.secondEnding))
                writeSystemLine(out, file, false);
        }
        out << endOfLine;
    }
    // Measured over the drivers of all generations, so the columns line up across sections; the 2
    // added below keeps a gap after the longest name.
    int longestName = 0;
    const QFileInfoList drivers = collect(m_driverPaths, patterns(driverSections, 5), &longestName);
    for (const Section &section : driverSections) {
        out << section.header << endOfLine;
        for (const QFileInfo &file : drivers) {
            if (endsWith(file, section.firstEnding))
                writeDriverLine(out, file, longestName + 2);
        }
        out << endOfLine;
    }
    // The stream buffers its output, so without this the byte array could lack the end of the
    // report when it is written.
    out.flush();
    // A new file takes the report's place: a link of its name is replaced, never written through.
    NativeFile::replaceContents(m_reportFile, text);
    emit signalFinished(QFileInfo(m_reportFile).absoluteFilePath());
}
