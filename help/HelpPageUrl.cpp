/*
 * Turns page references into local file addresses. Fragment and query are cut off first and only
 * the remaining path is decoded, so an escaped "%23" stays part of the file name.
 */
#include "help/HelpPageUrl.h"

namespace {

// Gives -1 for anything that is not a hex digit.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Only well-formed escapes are decoded; a lone percent sign stays part of the name.
QString decodePercentEscapes(const QString &text)
{
    // An escape stands for one byte, so "%C3%A4" must become two bytes before they are read as one
    // "ä".
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (int i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '%' && i + 2 < bytes.size() && hexValue(bytes[i + 1]) >= 0 && hexValue(bytes[i + 2]) >= 0) {
            decoded.append(static_cast<char>(hexValue(bytes[i + 1]) * 16 + hexValue(bytes[i + 2])));
            // Skips the two digits, so "%2541" ends as "%41" and is not decoded again.
            i += 2;
        } else {
            decoded.append(bytes[i]);
        }
    }
    return QString::fromUtf8(decoded);
}

} // namespace

QUrl helpPageUrl(const QString &programDir, const QString &reference)
{
    QString path = reference;
    QString fragment;
    QString query;
    // The number sign goes first: in "a.html#x?y" the question mark belongs to the fragment.
    const int hash = path.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        fragment = path.mid(hash + 1);
        path.truncate(hash);
    }
    const int question = path.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        query = path.mid(question + 1);
        path.truncate(question);
    }
    QUrl url = QUrl::fromLocalFile(programDir + QLatin1Char('/') + decodePercentEscapes(path));
    if (question >= 0)
        url.setQuery(query, QUrl::TolerantMode);
    if (hash >= 0)
        url.setFragment(fragment, QUrl::TolerantMode);
    return url;
}

QUrl helpStartPageUrl(const QString &programDir)
{
    return QUrl::fromLocalFile(programDir + QStringLiteral("/help/index.html"));
}
