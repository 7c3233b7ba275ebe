#pragma once

#include "help/setwriter/HelpSetSource.h"
#include "installation/catalog/FunctionCatalog.h"

#include <QString>

// Writes the help set below helpDir ("help/" beside the viewer): the start page, the overview
// pages, one page per keyword and per word-named function, the style sheet, both keyword index
// files and the contents file. References are relative to the viewer's folder ("help/...").
class HelpSetWriter
{
public:
    HelpSetWriter(const QList<KeywordEntry> &keywords, const QList<FunctionEntry> &functions, const QString &styleSheet);

    bool write(const QString &helpDir, QString &error) const;

    // Page of a keyword or function, relative to the viewer's folder.
    static QString keywordReference(const QString &name);
    static QString functionReference(const QString &name);

private:
    bool writeFile(const QString &path, const QByteArray &content, QString &error) const;
    QByteArray startPage() const;
    QByteArray keywordsPage() const;
    QByteArray functionsPage() const;
    QByteArray keywordPage(const KeywordEntry &keyword) const;
    QByteArray functionPage(const FunctionEntry &function) const;
    QByteArray indexFile(const QString &rootName, bool driversOnly) const;
    QByteArray contentsFile() const;
    QStringList groups() const;
    // Whether a keyword or a function of the tables has the name, in any letter case.
    bool isWordOfLanguage(const QString &name) const;

    QList<KeywordEntry> keywords;
    QList<FunctionEntry> functions;
    QString styleSheet;
};
