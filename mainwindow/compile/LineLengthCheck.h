#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <climits>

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
    // includePaths: the stored include folders, "@RootDir" allowed. mostLongLines: the check ends
    // once it found that many, at least one, so that no compile runs past a line it would cut. breakFlag: a byte that another thread may set to stop the check
    // within a piece of a file; null for none.
    LineLengthCheck(QTextCodec *codec, const QStringList &includePaths, int mostLongLines = INT_MAX,
                    const char *breakFlag = nullptr);

    // The too long lines of the source and of the files it includes, in file order (the source
    // first, then its includes depth first) and line order; those found so far when stopped.
    QList<LongLine> checkLineLengths(const QString &sourcePath) const;
    // Adds the path and, depth first, the files it includes; each file once, at most 16 levels
    // below the source.
    void collectIncludes(const QString &path, QStringList &files, int depth) const;
    // The absolute path of an included file: beside the including file, else in the include
    // folders in their order; empty when there is none.
    QString resolveIncludeFile(const QString &name, const QString &includingFile) const;

private:
    // collectIncludes, and with longLines the too long lines of each file collected: every file
    // is read once, in pieces.
    void visitFile(const QString &path, QStringList &files, int depth, QList<LongLine> *longLines) const;

    QTextCodec *m_codec;
    QStringList m_includePaths;
    int m_mostLongLines;
    const char *m_breakFlag;
};
