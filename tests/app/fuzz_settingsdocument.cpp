// Loads arbitrary bytes as a settings file and runs everything start-up and the take-over
// do with a loaded document.
#include "app/SecurityCode.h"
#include "app/SettingsStore.h"
#include "platform/XmlDocumentText.h"
#include "platform/XmlNesting.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath("ide.xml");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QDomDocument document;
    if (!SettingsStore::loadDocument(path, document))
        return 0;
    // Measured on the tree the parser built, apart from the checks that let it through.
    int depth = 0;
    int deepest = 0;
    qint64 characters = 0;
    for (QDomNode node = document.firstChild(); !node.isNull();) {
        characters += node.nodeValue().size();
        const QDomNamedNodeMap attributes = node.attributes();
        for (int i = 0; i < attributes.count(); ++i)
            characters += attributes.item(i).nodeValue().size();
        if (node.isElement())
            deepest = std::max(deepest, ++depth);
        if (node.isElement() && node.hasChildNodes()) {
            node = node.firstChild();
            continue;
        }
        if (node.isElement())
            --depth;
        while (!node.isNull() && node.nextSibling().isNull()) {
            node = node.parentNode();
            if (node.isElement())
                --depth;
        }
        if (!node.isNull())
            node = node.nextSibling();
    }
    if (deepest > XmlNesting::maximumDepth)
        __builtin_trap();
    // No loaded document declares an entity, in whatever encoding and markup it hides one: as
    // another parser reads its characters, its document type declares none.
    QXmlStreamReader reader(XmlDocumentText::decode(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size))));
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
        if (reader.tokenType() == QXmlStreamReader::DTD && !reader.entityDeclarations().isEmpty())
            __builtin_trap();
    }
    // Nor does any text come out larger than the file's bytes decode to.
    if (characters > 2 * qint64(size))
        __builtin_trap();
    SettingsStore::isSettingsDocument(document);
    SettingsStore::readLanguage(document, QStringLiteral("English"));
    SettingsStore::readTheme(document, QStringLiteral("System"));
    SecurityCode::decipher(document.documentElement().firstChildElement(QStringLiteral("Communications")).attribute(QStringLiteral("SECURITYCODE")));
    SettingsStore::removeUntransferredGroups(document, false, true);
    QDomDocument merged = SettingsStore::newDocument();
    SettingsStore::mergeDocument(merged, document);
    SettingsStore::stampVersion(merged);
    SettingsStore::saveDocument(folder.filePath("out.xml"), merged);
    return 0;
}
