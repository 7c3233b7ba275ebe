#include "platform/XmlDocumentText.h"

#include <QRegularExpression>
#include <QTextCodec>
#include <initializer_list>
#include <memory>

namespace XmlDocumentText {

namespace {

// The encoding that a byte order mark or the first character "<" in a wider form names; UTF-8
// when there is neither.
QTextCodec *startingCodec(const QByteArray &document)
{
    const auto startsWith = [&](std::initializer_list<int> bytes) {
        if (document.size() < int(bytes.size()))
            return false;
        int i = 0;
        for (const int byte : bytes) {
            if (uchar(document.at(i++)) != byte)
                return false;
        }
        return true;
    };
    int mib = 106; // UTF-8
    if (startsWith({0x00, 0x00, 0xfe, 0xff}) || startsWith({0xff, 0xfe, 0x00, 0x00}))
        mib = 1017; // UTF-32 with its mark
    else if (startsWith({0x3c, 0x00, 0x00, 0x00}))
        mib = 1019; // UTF-32LE
    else if (startsWith({0x00, 0x00, 0x00, 0x3c}))
        mib = 1018; // UTF-32BE
    else if (startsWith({0xfe, 0xff}) || startsWith({0xff, 0xfe}))
        mib = 1015; // UTF-16 with its mark
    else if (startsWith({0x3c, 0x00}))
        mib = 1014; // UTF-16LE
    else if (startsWith({0x00, 0x3c}))
        mib = 1013; // UTF-16BE
    return QTextCodec::codecForMib(mib);
}

} // namespace

QString decode(const QByteArray &document)
{
    QTextCodec *codec = startingCodec(document);
    // The framework's reader reads 1024 bytes at a time and looks for the declaration's encoding
    // in the first of them only.
    static const QRegularExpression declaration(QStringLiteral("\\A<\\?xml[^>]*?encoding[^'\">]*['\"]([^'\">]*)"));
    const QRegularExpressionMatch declared = declaration.match(codec->toUnicode(document.left(1024)));
    if (declared.hasMatch()) {
        QTextCodec *named = QTextCodec::codecForName(declared.captured(1).toLatin1());
        if (named)
            codec = named;
    }
    // As the reader's decoder, which keeps a sequence cut off at the end for bytes still to come.
    const std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder());
    return decoder->toUnicode(document);
}

} // namespace XmlDocumentText
