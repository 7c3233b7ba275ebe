#include "console/Utf8LocaleCodec.h"

namespace {

// A conversion that carries state from call to call is left to Qt's codec: the console
// converts whole names, arguments and texts, so it never pays for the lookup.
QTextCodec *qtUtf8Codec()
{
    return QTextCodec::codecForName("UTF-8");
}

} // namespace

void Utf8LocaleCodec::install()
{
    QTextCodec::setCodecForLocale(new Utf8LocaleCodec);
}

QByteArray Utf8LocaleCodec::name() const
{
    return QByteArrayLiteral("UTF-8 of the locale");
}

int Utf8LocaleCodec::mibEnum() const
{
    // Codecs without a registered number take a negative one.
    return -4106;
}

QString Utf8LocaleCodec::convertToUnicode(const char *in, int length, ConverterState *state) const
{
    if (state)
        return qtUtf8Codec()->toUnicode(in, length, state);
    // As from Qt's codec, no bytes give an empty text, never a null one.
    return QString::fromUtf8(in ? in : "", length);
}

QByteArray Utf8LocaleCodec::convertFromUnicode(const QChar *in, int length, ConverterState *state) const
{
    if (state)
        return qtUtf8Codec()->fromUnicode(in, length, state);
    if (!in)
        return QByteArray("", 0);
    // Qt's codec keeps a surrogate that ends the text without its pair for a next call that
    // never comes.
    if (length > 0 && in[length - 1].isSurrogate()
        && !(length > 1 && in[length - 1].isLowSurrogate() && in[length - 2].isHighSurrogate()))
        --length;
    return QString::fromRawData(in, length).toUtf8();
}
