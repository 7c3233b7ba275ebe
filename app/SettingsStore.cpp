/*
 * Locates, reads, filters, merges and writes the XML settings documents. Documents are read
 * through loadDocument, which limits the kind and size of the file and passes the bytes to
 * parseDocument, where the text is checked before a DOM is built from it; fileHoldsSettings adds a
 * test of the content. Saving goes through saveDocument. An import takes two steps:
 * saveAsPendingImport leaves it beside the settings file, and applyPendingImport later renames it
 * over that file, so the latter has to run before the settings are read. No document is cached
 * here, so each load sees the file as it is then.
 */
#include "app/SettingsStore.h"

#include "app/AppConstants.h"
#include "platform/NativeFile.h"
#include "platform/ReplacedFileAttributes.h"
#include "platform/SystemClock.h"
#include "platform/XmlDocumentText.h"
#include "platform/XmlEntities.h"
#include "platform/XmlNesting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace SettingsStore {

namespace {

// newDocument creates the root under this name and isSettingsDocument demands it, so a change here
// would make existing settings files count as holding no settings.
const QString rootName = QStringLiteral("MainWindow");
const QString iniFileName = QStringLiteral("ide.ini");

// A null errorMessage means that the caller wants no text, which lets the functions below hand
// their pointer on unchecked.
void setError(QString *errorMessage, const QString &text)
{
    if (errorMessage)
        *errorMessage = text;
}

// The default stands in for a missing root, section or attribute. An attribute that is present but
// empty is returned as the empty string, and of several sections with the same name only the first
// is looked at.
QString sectionAttribute(const QDomDocument &document, const QString &section, const QString &attribute,
                         const QString &defaultValue)
{
    const QDomElement root = document.documentElement();
    if (root.isNull())
        return defaultValue;
    const QDomElement element = root.firstChildElement(section);
    if (element.isNull() || !element.hasAttribute(attribute))
        return defaultValue;
    return element.attribute(attribute);
}

void removeSections(QDomElement &root, const QString &name)
{
    QDomElement child = root.firstChildElement(name);
    while (!child.isNull()) {
        // The next match is fetched before the removal, because a removed node has no siblings any
        // more and the loop would end after the first hit.
        const QDomElement next = child.nextSiblingElement(name);
        root.removeChild(child);
        child = next;
    }
}

// The settings file of one version's folder: its XML file when that is a file, even a broken
// one, otherwise its INI-named file if that holds settings; empty when neither.
QString settingsFileOf(const QString &xmlPath, const QString &iniPath)
{
    if (QFileInfo(xmlPath).isFile())
        return xmlPath;
    return fileHoldsSettings(iniPath) ? iniPath : QString();
}

// A name beside the file that says why it was put aside, never that of a file put aside
// before, which stays as it was.
QString asidePath(const QString &path, const QString &why)
{
    const QString base = path + QLatin1Char('.') + why;
    QString aside = base;
    // Numbering starts at 2, as the plain name counts as the first: "a.xml" put aside as "damaged"
    // becomes "a.xml.damaged", then "a.xml.damaged.2", then "a.xml.damaged.3".
    for (int number = 2; QFileInfo::exists(aside); ++number)
        aside = base + QLatin1Char('.') + QString::number(number);
    return aside;
}

// The context must be the one given to QT_TRANSLATE_NOOP at the callers, which only marks the
// strings for extraction; the lookup happens here, at run time. Without a matching translation the
// English source comes back.
QString text(const char *source)
{
    return QCoreApplication::translate("SettingsStore", source);
}

} // namespace

QString xmlFilePath()
{
    return AppConstants::settingsFolder() + AppConstants::settingsFileName;
}

QString iniFilePath()
{
    return AppConstants::settingsFolder() + iniFileName;
}

// The import lies in the same folder as the settings file, so that the rename in
// applyPendingImport stays within one directory.
QString pendingImportFilePath()
{
    return xmlFilePath() + QStringLiteral(".import");
}

bool isSettingsDocument(const QDomDocument &document)
{
    const QDomElement root = document.documentElement();
    if (root.isNull() || root.tagName() != rootName)
        return false;
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // A Language section alone does not make a settings document; one child element of another
        // name is enough. A document fresh from newDocument therefore fails this test until a
        // section is added.
        if (child.tagName() != QLatin1String("Language"))
            return true;
    }
    return false;
}

// When the file cannot be opened or is too large, the document is left untouched; the content
// checks are left to parseDocument.
bool loadDocument(const QString &path, QDomDocument &document, QString *errorMessage)
{
    QFile file;
    const NativeFile::ReadOpen opened = NativeFile::openForReading(file, path);
    // The reason is fetched before the message is put together, since calls made for the message
    // could overwrite errno.
    if (opened != NativeFile::Opened) {
        // A named pipe or a device would keep the caller waiting or reading for good.
        const QString reason = opened == NativeFile::NotRegular ? text(QT_TRANSLATE_NOOP("SettingsStore", "it is not a regular file"))
                                                                : QString::fromLocal8Bit(std::strerror(errno));
        setError(errorMessage, text(QT_TRANSLATE_NOOP("SettingsStore", "Cannot read the settings file \"%1\": %2"))
                                   .arg(QDir::toNativeSeparators(path), reason));
        return false;
    }
    // A settings file is a few kilobytes; a huge file is not one and would only exhaust memory.
    const QByteArray content = file.read(maxDocumentSize + 1);
    // One byte more than the limit was requested, so a file of exactly 16777216 bytes passes,
    // while a larger one yields 16777217 and is refused without being read further.
    if (content.size() > maxDocumentSize) {
        setError(errorMessage, text(QT_TRANSLATE_NOOP("SettingsStore", "The file \"%1\" is too large to be a settings file"))
                                   .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return parseDocument(content, path, document, errorMessage);
}

bool parseDocument(const QByteArray &content, const QString &path, QDomDocument &document, QString *errorMessage)
{
    // First, since the nesting check's reader would expand the entities as well.
    const QString characters = XmlDocumentText::decode(content);
    if (XmlEntities::areDeclared(characters)) {
        setError(errorMessage, text(QT_TRANSLATE_NOOP("SettingsStore", "The settings file \"%1\" declares entities; no settings file does"))
                                   .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    if (!XmlNesting::isWithinLimit(characters)) {
        setError(errorMessage, text(QT_TRANSLATE_NOOP("SettingsStore", "The settings file \"%1\" is nested more than %2 levels deep; "
                                                                       "no settings file is"))
                                   .arg(QDir::toNativeSeparators(path))
                                   .arg(XmlNesting::maximumDepth));
        return false;
    }
    QString parseError;
    int line = 0;
    int column = 0;
    // The parser gets the decoded text that both checks saw, not the bytes, so it cannot settle on
    // another encoding and find content that was not checked. The false turns namespace processing
    // off, which keeps tag names as written.
    if (!document.setContent(characters, false, &parseError, &line, &column)) {
        setError(errorMessage, text(QT_TRANSLATE_NOOP("SettingsStore", "The settings file \"%1\" is not valid XML (line %2, column %3: %4)"))
                                   .arg(QDir::toNativeSeparators(path))
                                   .arg(line)
                                   .arg(column)
                                   .arg(parseError));
        return false;
    }
    return true;
}

// The reason for a failure is dropped here: a missing, unreadable or malformed file and a
// well-formed one without settings all give false.
bool fileHoldsSettings(const QString &path)
{
    QDomDocument document;
    return loadDocument(path, document) && isSettingsDocument(document);
}

// A returned XML path says only that the file exists, so callers still have to check the result of
// loadDocument; a returned INI path has already been loaded and tested once.
QString currentFilePath()
{
    return settingsFileOf(xmlFilePath(), iniFilePath());
}

// A damaged XML file still counts as a settings file here, whereas a damaged INI-named file does
// not.
bool hasNoSettingsFile()
{
    return currentFilePath().isEmpty();
}

// The stored text is returned as it is, without a check that it names a known language.
QString readLanguage(const QDomDocument &document, const QString &defaultValue)
{
    return sectionAttribute(document, QStringLiteral("Language"), QStringLiteral("LANGUAGE"), defaultValue);
}

QString readTheme(const QDomDocument &document, const QString &defaultValue)
{
    return sectionAttribute(document, QStringLiteral("Appearance"), QStringLiteral("THEME"), defaultValue);
}

// The document type is named "ide" although the root element is "MainWindow". No XML declaration
// is added, so saveDocument writes none for such a document.
QDomDocument newDocument()
{
    QDomDocument document(QDomImplementation().createDocumentType(QStringLiteral("ide"), QString(), QString()));
    document.appendChild(document.createElement(rootName));
    return document;
}

// Values from an earlier save are overwritten. IDEVERSION is read back by
// otherVersionSettingsFiles to label the file.
void stampVersion(QDomDocument &document)
{
    QDomElement root = document.documentElement();
    if (root.isNull())
        return;
    root.setAttribute(QStringLiteral("CONFIGVERSION"), 1);
    root.setAttribute(QStringLiteral("IDEVERSION"), AppConstants::applicationVersion);
    root.setAttribute(QStringLiteral("SAVEDATE"), SystemClock::now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
}

// Sections are replaced as a whole, not attribute by attribute: what the target held under a name
// that the source also has is lost, and sections the source lacks stay. The attributes of the
// source's root are not taken over.
void mergeDocument(QDomDocument &target, const QDomDocument &source)
{
    QDomElement targetRoot = target.documentElement();
    const QDomElement sourceRoot = source.documentElement();
    if (targetRoot.isNull() || sourceRoot.isNull())
        return;
    for (QDomElement section = sourceRoot.firstChildElement(); !section.isNull(); section = section.nextSiblingElement()) {
        // This runs for each source section, so when the source repeats a name, the second copy
        // removes the first one just appended and only the last survives.
        removeSections(targetRoot, section.tagName());
        // A DOM node belongs to its document, so a deep copy is made for the target; the source
        // stays unchanged.
        targetRoot.appendChild(target.importNode(section, true));
    }
}

// A true flag keeps its group. With both true the list of names stays empty and the document is
// not changed.
void removeUntransferredGroups(QDomDocument &document, bool takeWindowsAndFiles, bool takeConnection)
{
    QDomElement root = document.documentElement();
    if (root.isNull())
        return;
    QStringList names;
    if (!takeWindowsAndFiles)
        names += AppConstants::windowAndFileSections;
    if (!takeConnection)
        names += AppConstants::connectionSections;
    for (const QString &name : qAsConst(names))
        removeSections(root, name);
}

bool saveDocument(const QString &path, const QDomDocument &document, QString *errorMessage)
{
    const QString nativePath = QDir::toNativeSeparators(path);
    // The result is not looked at, because a folder that could not be created makes the open below
    // fail, and that is reported.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Built before the save file is opened, while the path still leads to the old file; applied
    // further down to the handle of the new file, before the commit puts it in place.
    const ReplacedFileAttributes original(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        setError(errorMessage, text(QT_TRANSLATE_NOOP("SettingsStore", "Cannot write the settings file \"%1\": %2")).arg(nativePath, file.errorString()));
        return false;
    }
    // The file is always UTF-8: a declaration the document carries is rewritten to say so,
    // and a document without one gets none. (Qt's own stream-encoding mode would drop the
    // document type line.)
    const QString utf8Declaration = QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"");
    // Assigning a QDomDocument shares its nodes. The declaration is therefore changed only in a
    // deep clone, as setData on the shared nodes would alter the caller's document.
    QDomDocument copy = document;
    const QDomNode first = document.firstChild();
    if (first.isProcessingInstruction() && first.nodeName() == QLatin1String("xml")
        && first.toProcessingInstruction().data() != utf8Declaration) {
        copy = document.cloneNode(true).toDocument();
        copy.firstChild().toProcessingInstruction().setData(utf8Declaration);
    }
    original.applyTo(file.handle());
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    // In this mode Qt takes the codec from the document's declaration, which is why that was
    // rewritten first: one naming ISO-8859-1 would switch the stream away from UTF-8.
    copy.save(stream, 1, QDomNode::EncodingFromDocument);
    stream.flush();
    // The stream had to be flushed first, or its buffered text would be missing from the committed
    // file. After a stream error commit is not reached, and the QSaveFile discards its temporary
    // file when destroyed.
    if (stream.status() != QTextStream::Ok || !file.commit()) {
        setError(errorMessage, text(QT_TRANSLATE_NOOP("SettingsStore", "Cannot write the settings file \"%1\": %2")).arg(nativePath, file.errorString()));
        return false;
    }
    return true;
}

// Only one import can be pending: a second call replaces the first import.
bool saveAsPendingImport(const QDomDocument &document, QString *errorMessage)
{
    return saveDocument(pendingImportFilePath(), document, errorMessage);
}

// True means that the settings file was replaced. False covers both no import at all and a
// failure; only a failure sets errorMessage.
bool applyPendingImport(QString *errorMessage)
{
    const QString importPath = pendingImportFilePath();
    const QFileInfo import(importPath);
    if (!import.exists() || !import.isFile())
        return false;
    // An import that is no settings document would replace good settings by nothing usable.
    // It is put aside rather than left in place, so that it is reported once and not at every
    // start, and kept, since it may still be worth something to the user.
    if (!fileHoldsSettings(importPath)) {
        const QString refusedPath = asidePath(importPath, QStringLiteral("refused"));
        QFile import(importPath);
        if (import.rename(refusedPath)) {
            setError(errorMessage, text(QT_TRANSLATE_NOOP("SettingsStore", "The settings import \"%1\" holds no settings; the current settings "
                                                                           "are kept and the import was put aside as \"%2\""))
                                       .arg(QDir::toNativeSeparators(importPath), QDir::toNativeSeparators(refusedPath)));
        } else {
            setError(errorMessage, text(QT_TRANSLATE_NOOP("SettingsStore", "The settings import \"%1\" holds no settings; the current settings "
                                                                           "are kept, and the import could not be put aside: %2"))
                                       .arg(QDir::toNativeSeparators(importPath), import.errorString()));
        }
        return false;
    }
    // rename() replaces the old file in one step, so there is never a moment without settings.
    const QByteArray from = QFile::encodeName(importPath);
    const QByteArray to = QFile::encodeName(xmlFilePath());
    // std::rename overwrites an existing target, which QFile::rename refuses to do.
    if (std::rename(from.constData(), to.constData()) != 0) {
        setError(errorMessage, text(QT_TRANSLATE_NOOP("SettingsStore", "Cannot replace the settings file \"%1\" by the import: %2"))
                                   .arg(QDir::toNativeSeparators(xmlFilePath()), QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    return true;
}

// Once the XML settings file has been moved away, currentFilePath can fall back to the INI-named
// file in the same folder.
QString keepDamagedFile(const QString &path, QString *errorMessage)
{
    const QString kept = asidePath(path, QStringLiteral("damaged"));
    QFile file(path);
    if (!file.rename(kept)) {
        setError(errorMessage, file.errorString());
        return QString();
    }
    return kept;
}

QList<SettingsFileEntry> otherVersionSettingsFiles()
{
    QList<SettingsFileEntry> entries;
    const QDir organisationFolder(AppConstants::userDataFolder() + QDir::separator() + AppConstants::organisationFolderName);
    if (!organisationFolder.exists())
        return entries;
    // absolutePath drops the trailing separator, so that the text can equal the absoluteFilePath
    // of a folder entry below.
    const QString ownFolder = QDir(AppConstants::settingsFolder()).absolutePath();
    const QFileInfoList folders = organisationFolder.entryInfoList({AppConstants::applicationName + QStringLiteral(" *")},
                                                                   QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &folder : folders) {
        if (folder.absoluteFilePath() == ownFolder)
            continue;
        const QDir dir(folder.absoluteFilePath());
        const QString path = settingsFileOf(dir.filePath(AppConstants::settingsFileName), dir.filePath(iniFileName));
        if (path.isEmpty())
            continue;
        const QFileInfo file(path);
        SettingsFileEntry entry;
        entry.filePath = file.absoluteFilePath();
        entry.lastModified = file.lastModified();
        // The rest of the folder name serves as the version, "1.2" for a folder named after the
        // application plus " 1.2", unless the document carries a stamp. A file that cannot be
        // loaded is still listed, under this version.
        entry.version = folder.fileName().mid(AppConstants::applicationName.size()).trimmed();
        QDomDocument document;
        if (loadDocument(entry.filePath, document)) {
            const QString stamped = document.documentElement().attribute(QStringLiteral("IDEVERSION"));
            if (!stamped.isEmpty())
                entry.version = stamped;
        }
        entries.append(entry);
    }
    // Newest first; files with equal times keep the order of the folder listing.
    std::stable_sort(entries.begin(), entries.end(), [](const SettingsFileEntry &a, const SettingsFileEntry &b) {
        return a.lastModified > b.lastModified;
    });
    return entries;
}

} // namespace SettingsStore
