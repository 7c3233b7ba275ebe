#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTextCodec;

// The lines of a source and its include files that the compiler would cut: it reads at most 255
// bytes of a line and drops the rest without a word.
class LineLengthCheck
{
public:
    static constexpr int maxLineLength = 255;

    struct LongLine
    {
        QString file;
        int line = 0;
        int length = 0;
        bool hasQuote = false;
    };

    // codec: how the sources are read and how many bytes a line takes; null counts characters.
    // includePaths: the stored include folders, "@RootDir" allowed.
    LineLengthCheck(QTextCodec *codec, const QStringList &includePaths);

    // The too long lines of the source and of the files it includes, in file order (the source
    // first, then its includes depth first) and line order.
    QList<LongLine> checkLineLengths(const QString &sourcePath) const;
    // Adds the path and, depth first, the files it includes; each file once, at most 16 levels
    // below the source.
    void collectIncludes(const QString &path, QStringList &files, int depth) const;
    // The absolute path of an included file: beside the including file, else in the include
    // folders in their order; empty when there is none.
    QString resolveIncludeFile(const QString &name, const QString &includingFile) const;

private:
    // The file's lines as the compiler counts them, split at LF, CR LF and CR; empty when the
    // path is no regular file or cannot be read.
    static QList<QByteArray> readLines(const QString &path, bool &readable);

    QTextCodec *m_codec;
    QStringList m_includePaths;
};
