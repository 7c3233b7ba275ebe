/*
 * Turns the settings and a module description into the compiler's option lines and puts them in a
 * file named after the source. writeMakeFile drives the work: it checks the source name, has
 * makefileText build the whole text in memory and only then replaces the file. makefileText first
 * calls resolveSystemPaths, so producing the text also changes the control state's two folder
 * lists. The module can come from moduleInfoFromCompilerOptions or from the caller, as long as its
 * type character and areas belong together.
 */
#include "mainwindow/compile/MakefileWriter.h"

#include "app/settings/ConfiguredPaths.h"
#include "app/settings/IdeSettings.h"
#include "mainwindow/ControlState.h"
#include "platform/ExactCaseFileInfo.h"
#include "platform/NativeFile.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>

namespace {

// Kept with its placeholder; makefileText expands it each time it writes the -T line.
const QString filterFolder = QStringLiteral("@RootDir/Filter");

// The end of an area: base plus size, wrapping as the module's 32-bit addresses do.
QByteArray areaEnd(quint32 base, quint32 size)
{
    // The result is decimal text: base 0x400000 with size 0x80000 gives "4718592", and base
    // 0xC0000000 with size 0x40000000 wraps to "0".
    return QByteArray::number(quint32(base + size));
}

} // namespace

MakefileWriter::MakefileWriter(const IdeSettings &settings, ControlState &control)
    : m_settings(settings)
    , m_control(control)
{ }

QString MakefileWriter::folderListText(const QStringList &paths)
{
    QString text;
    for (const QString &path : paths) {
        // The checks run on the expanded path, because the root folder put in for the placeholder
        // can itself bring in a character that no line can hold.
        const ExactCaseFileInfo info(ConfiguredPaths::expandRootDir(path));
        const QString folder = nativeFilePath(info);
        if (info.isDir() && fitsInLine(folder))
            text += folder + QLatin1Char(';');
    }
    return text;
}

bool MakefileWriter::fitsInLine(const QString &name)
{
    // This Unicode category covers U+0000 to U+001F and U+007F to U+009F, so a tab is refused too.
    // An empty name passes.
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString MakefileWriter::makefilePath(const QString &sourcePath)
{
    static const QString suffix = QStringLiteral(".orv");
    // Without the suffix nothing is cut: "a.txt" becomes "a.txt.omf". With it, "main.ORV" keeps
    // its first four characters and becomes "main.omf".
    if (!sourcePath.endsWith(suffix, Qt::CaseInsensitive))
        return sourcePath + QStringLiteral(".omf");
    return sourcePath.left(sourcePath.size() - suffix.size()) + QStringLiteral(".omf");
}

QChar MakefileWriter::moduleLetter(int deviceGeneration)
{
    // Generations 1 to 4 become their own digit, 5 becomes "P", and a number outside that range
    // gives "0".
    switch (deviceGeneration) {
    case 1:
    case 2:
    case 3:
    case 4:
        return QLatin1Char(char('0' + deviceGeneration));
    case 5:
        return QLatin1Char('P');
    default:
        return QLatin1Char('0');
    }
}

void MakefileWriter::resolveSystemPaths()
{
    m_control.deviceDriverPaths = folderListText(m_settings.deviceDriverPaths);
    m_control.systemFilePaths = folderListText(m_settings.systemFilePaths);
}

ModuleInfo MakefileWriter::moduleInfoFromCompilerOptions() const
{
    ModuleInfo info;
    info.typeChar = m_settings.moduleTypeChar;
    info.ramSize = m_settings.ramSize;
    info.programFlashSize = m_settings.programFlashSize;
    const int generation = deviceGenerationOf(info.typeChar);
    // Tested before the generation, so this type gets its own layout whatever generation
    // deviceGenerationOf reports for it.
    if (info.typeChar == QLatin1Char('Q')) {
        info.programFlashBase = 0x08040000;
        info.ramBase = 0x60000000;
        info.flashSectorSize = 0x20000;
    } else if (generation == 4 || generation == 5) {
        info.programFlashBase = 0x90000000;
        info.ramBase = 0xC0000000;
        info.flashSectorSize = 0x10000;
        // Only this branch fills the data flash and auxiliary areas; they are the ones
        // makefileText writes for generations 4 and 5. In the other branches these fields keep the
        // defaults of ModuleInfo.
        info.dataFlashBase = 0xA0000000;
        info.dataFlashSize = m_settings.dataFlashSize;
        info.auxAreaBase = 0x08080000;
        info.auxAreaSize = 0x80000;
    } else {
        info.programFlashBase = 0x400000;
        info.ramBase = 0x800000;
        info.flashSectorSize = 0x10000;
    }
    return info;
}

QByteArray MakefileWriter::makefileText(const QString &sourcePath, const ModuleInfo &module)
{
    // Has to come before the -B and -D lines, which read the lists from the control state.
    resolveSystemPaths();
    const QString flashFolders = folderListText(m_settings.flashFilePaths);
    QString includeFolders = folderListText(m_settings.includePaths);
    // With no usable include folder the -I line still carries one separator instead of an empty
    // value.
    if (includeFolders.isEmpty())
        includeFolders = QStringLiteral(";");
    const int generation = deviceGenerationOf(module.typeChar);

    QByteArray text;
    const auto line = [&text](const QByteArray &bytes) { text += bytes + '\n'; };
    const auto option = [&line](const char *letters, const QString &value) {
        line(QByteArray(letters) + value.toUtf8());
    };
    line("# Makefile for OrvanBasic Compiler v6");
    line("# -n[ORV filename]");
    option("-n", sourcePath);
    line("# -v[Version]");
    line("-v2");
    line("# -m[OrvanModuleType]");
    option("-m", moduleLetter(generation));
    line("# -eb[RomBaseAddress]");
    line("-eb" + QByteArray::number(module.programFlashBase));
    line("# -es[FlashSize]");
    // The -es, -rs, -Ss and -is values are end addresses from areaEnd, so a changed base moves
    // them as well.
    line("-es" + areaEnd(module.programFlashBase, module.programFlashSize));
    line("# -rb[RamBaseAddress]");
    line("-rb" + QByteArray::number(module.ramBase));
    line("# -rs[RamSize]");
    line("-rs" + areaEnd(module.ramBase, module.ramSize));
    line("# -B[OrvanSystemPath;OrvanSystemPath;OrvanSystemPath;]  each path must end with ';' ");
    option("-B", m_control.systemFilePaths);
    line("# -I[IncludePath]");
    option("-I", includeFolders);
    line("# -D[OrvanDeviceDriverPath]");
    option("-D", m_control.deviceDriverPaths);
    line("# -H[FlashFilePath]");
    option("-H", flashFolders);
    line("# -T[FilterPath]");
    option("-T", ConfiguredPaths::expandRootDir(filterFolder));
    line("# -F[SectorSizeInBytes]");
    line("-F" + QByteArray::number(module.flashSectorSize));
    line("# -u to create OVU file");
    // The explaining "#" line is written in either case; the switch itself appears only when the
    // setting is on.
    if (m_settings.createDownloaderFile)
        line("-u");
    line("# -p to create OVC file");
    if (m_settings.createTessaroFile)
        line("-p");
    line("# -Sb[SpiFlashBaseAddress]    only OrvanPlus! ");
    line("# -Ss[SpiFlashSize]           only OrvanPlus!");
    line("# -ib[InternFlashBaseAddress] only OrvanPlus!");
    line("# -is[InternFlashSize]        only OrvanPlus!");
    // The condition matches the branch that fills these areas in moduleInfoFromCompilerOptions;
    // the four "#" lines above appear for every module.
    if (generation == 4 || generation == 5) {
        line("-Sb" + QByteArray::number(module.dataFlashBase));
        line("-Ss" + areaEnd(module.dataFlashBase, module.dataFlashSize));
        line("-ib" + QByteArray::number(module.auxAreaBase));
        line("-is" + areaEnd(module.auxAreaBase, module.auxAreaSize));
    }
    line("# -L to keep OIP file");
    line("# -ME Max Error Count");
    line("-ME" + QByteArray::number(m_settings.maxErrors));
    line("# -MW Max Warning Count");
    line("-MW" + QByteArray::number(m_settings.maxWarnings));
    line("# -c to generate code");
    line("-c");
    return text;
}

bool MakefileWriter::writeMakeFile(const QString &sourcePath, const ModuleInfo &module, QString &error)
{
    const auto reason = [](const char *text) { return QCoreApplication::translate("MakefileWriter", text); };
    // The source name goes into the -n line unchanged, so it is checked before the text is built.
    if (!fitsInLine(sourcePath)) {
        error = reason(QT_TRANSLATE_NOOP("MakefileWriter", "the name of the source file holds a line break or another control character"));
        return false;
    }
    const QByteArray text = makefileText(sourcePath, module);
    const QString path = fileSystemPath(makefilePath(sourcePath));
    if (NativeFile::isOtherThanFile(path)) {
        error = reason(QT_TRANSLATE_NOOP("MakefileWriter", "it is not a regular file"));
        return false;
    }
    if (!NativeFile::replaceContents(path, text)) {
        // errno is read straight after the failed call, before another library call can overwrite
        // it.
        error = qt_error_string(errno);
        return false;
    }
    return true;
}
