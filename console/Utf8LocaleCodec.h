#pragma once

#include <QTextCodec>

// The locale's codec of a console compile in a UTF-8 locale: the conversions of Qt's own UTF-8
// codec, which Qt would otherwise look up by name at its start. That lookup loads the alias
// tables of the Unicode library, about a megabyte of pages that no compile needs.
class Utf8LocaleCodec : public QTextCodec
{
public:
    // Takes the character set of the environment's locale, as the application object does,
    // and makes this codec the locale's when that set is UTF-8. Call it before the
    // application object exists.
    static void installForUtf8Locale();

    // A name of its own: looking up "UTF-8" by name still finds Qt's codec.
    QByteArray name() const override;
    int mibEnum() const override;

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override;
    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override;
};
