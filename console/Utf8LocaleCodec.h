#pragma once

#include <QTextCodec>

// The locale's codec of the console compiler. Qt, with the Unicode library it is built with
// on Linux, takes UTF-8 for the locale's text whatever the locale says, but looks its UTF-8
// codec up by name to do so, which loads the library's alias tables: about a megabyte of
// pages that no compile needs. This codec converts as Qt's does, without the lookup.
class Utf8LocaleCodec : public QTextCodec
{
public:
    // Makes the codec the locale's; call it before the application object exists.
    static void install();

    // A name and number of its own: lookups of UTF-8 by name or by number, as XML streams
    // make them, still find Qt's codec, whose name they write into documents.
    QByteArray name() const override;
    int mibEnum() const override;

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override;
    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override;
};
