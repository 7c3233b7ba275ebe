#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Keywords of the help set (upper case) mapped to their page references.
class KeywordIndex
{
public:
    // Adds the entries of one keyword index file; a file that cannot be read adds nothing.
    void load(const QString &filePath);
    QStringList keywords() const;
    // key must already be upper case.
    QString reference(const QString &key) const;

private:
    QMap<QString, QString> map;
};
