/*
 * Reads an XML file into a tree of help entries by walking its "node" elements recursively from
 * the root element down.
 */
#include "help/ContentsFile.h"

#include "help/XmlDocumentFile.h"

#include <QDomElement>

namespace {

// Deeper entries are dropped so that a hostile file cannot exhaust the stack.
constexpr int maximumDepth = 64;

QList<ContentsNode> readChildren(const QDomNode &parent, int depth)
{
    QList<ContentsNode> nodes;
    // The root's children are depth 0, so depths 0 to 63 are read and a call at 64 returns an
    // empty list.
    if (depth >= maximumDepth)
        return nodes;
    for (QDomNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QDomElement element = child.toElement();
        // Text, comments and other elements are passed over, including any "node" elements inside
        // those others.
        if (element.isNull() || element.tagName() != QLatin1String("node"))
            continue;
        ContentsNode node;
        node.name = element.attribute(QStringLiteral("name"));
        node.ref = element.attribute(QStringLiteral("ref"));
        if (node.name.isEmpty() || node.ref.isEmpty())
            continue;
        node.children = readChildren(element, depth + 1);
        nodes.append(node);
    }
    return nodes;
}

} // namespace

QList<ContentsNode> ContentsFile::read(const QString &filePath)
{
    QDomDocument document;
    if (!readXmlDocument(filePath, document))
        return {};
    return readChildren(document.documentElement(), 0);
}
