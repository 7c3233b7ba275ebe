#pragma once

#include <QDateTime>
#include <QDomDocument>
#include <QList>
#include <QString>

// One settings file of another installed version, offered for take-over.
struct SettingsFileEntry
{
    QString filePath;
    QString version;
    QDateTime lastModified;
};

// Finding, testing, loading, merging, filtering, stamping and saving settings documents.
// Functions that touch the disk can describe a failure in errorMessage for the caller's log.
namespace SettingsStore {

// Files larger than this are refused unread.
constexpr qint64 maxDocumentSize = 16 * 1024 * 1024;

QString xmlFilePath();
QString iniFilePath();
QString pendingImportFilePath();

bool isSettingsDocument(const QDomDocument &document);
bool loadDocument(const QString &path, QDomDocument &document, QString *errorMessage = nullptr);
// The bytes of a settings file read from path (named in the message); a document that declares
// entities or is nested deeper than any settings file is refused before it is parsed.
bool parseDocument(const QByteArray &content, const QString &path, QDomDocument &document,
                   QString *errorMessage = nullptr);
bool fileHoldsSettings(const QString &path);
QString currentFilePath();
bool hasNoSettingsFile();

QString readLanguage(const QDomDocument &document, const QString &defaultValue);
QString readTheme(const QDomDocument &document, const QString &defaultValue);

QDomDocument newDocument();
void stampVersion(QDomDocument &document);
void mergeDocument(QDomDocument &target, const QDomDocument &source);
void removeUntransferredGroups(QDomDocument &document, bool takeWindowsAndFiles, bool takeConnection);

// Written through a temporary file that replaces the old one only when everything was
// written, so a failed save leaves the previous file as it was.
bool saveDocument(const QString &path, const QDomDocument &document, QString *errorMessage = nullptr);
bool saveAsPendingImport(const QDomDocument &document, QString *errorMessage = nullptr);
// An import that holds no settings is renamed aside (".refused", numbered when taken) and
// reported; the settings file stays as it was.
bool applyPendingImport(QString *errorMessage = nullptr);

// Renames a settings file that cannot serve as one aside as "<name>.damaged" (numbered when
// taken), so that the settings written anew never replace it. The new path; empty when the
// rename failed, with the reason in errorMessage.
QString keepDamagedFile(const QString &path, QString *errorMessage = nullptr);

QList<SettingsFileEntry> otherVersionSettingsFiles();

} // namespace SettingsStore
