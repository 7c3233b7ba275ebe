#include "Utf8LocaleCodec.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>

namespace {

// A conversion that carries state from call to call is left to Qt's codec: the console
// converts whole names, arguments and texts, so it never pays for the lookup. The lookup goes
// by name, since one by number finds this codec first.
QTextCodec *qtUtf8Codec()
{
    return QTextCodec::codecForName("UTF-8");
}

} // namespace

void Utf8LocaleCodec::installForUtf8Locale()
{
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        QTextCodec::setCodecForLocale(new Utf8LocaleCodec);
}

QByteArray Utf8LocaleCodec::name() const
{
    return QByteArrayLiteral("UTF-8 of the locale");
}

int Utf8LocaleCodec::mibEnum() const
{
    return 106;
}

QString Utf8LocaleCodec::convertToUnicode(const char *in, int length, ConverterState *state) const
{
    if (state)
        return qtUtf8Codec()->toUnicode(in, length, state);
    return QString::fromUtf8(in, length);
}

QByteArray Utf8LocaleCodec::convertFromUnicode(const QChar *in, int length, ConverterState *state) const
{
    if (state)
        return qtUtf8Codec()->fromUnicode(in, length, state);
    // Qt's codec keeps a surrogate that ends the text without its pair for a next call that
    // never comes.
    if (length > 0 && in[length - 1].isSurrogate()
        && !(length > 1 && in[length - 1].isLowSurrogate() && in[length - 2].isHighSurrogate()))
        --length;
    return QString::fromRawData(in, length).toUtf8();
}
