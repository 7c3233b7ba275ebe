/*
 * Collects keywords from one or more XML files into one sorted map, which then serves both the
 * keyword list and the lookup.
 */
#include "help/KeywordIndex.h"

#include "help/XmlDocumentFile.h"

#include <QDomElement>

void KeywordIndex::load(const QString &filePath)
{
    QDomDocument document;
    if (!readXmlDocument(filePath, document))
        return;
    for (QDomNode node = document.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (element.isNull() || element.tagName() != QLatin1String("keyword"))
            continue;
        const QString name = element.attribute(QStringLiteral("name"));
        const QString ref = element.attribute(QStringLiteral("ref"));
        if (name.isEmpty() || ref.isEmpty())
            continue;
        // A keyword that is already there takes the newer reference, so the file loaded last wins.
        map.insert(name.toUpper(), ref);
    }
}

QStringList KeywordIndex::keywords() const
{
    return map.keys();
}

// An unknown key gives an empty text.
QString KeywordIndex::reference(const QString &key) const
{
    return map.value(key);
}
