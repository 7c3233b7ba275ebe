#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;
struct MakefileOptions;

// The reader's own message texts, in the language of the compile job.
struct MakefileReaderTexts
{
    QString unknownOption;
    QString errorLimit;
    QString unexpectedCharacter;
    QString notOpened;
    QString notRegular;
    QString valueTooLong;
    QString missingSourceName;

    static MakefileReaderTexts forLanguage(int language);
};

// Reads a makefile, one option per line, into the option values and the include paths.
// Messages go to the sink as (text, line, type); the reader counts its own errors.
class MakefileReader
{
public:
    using MessageSink = std::function<void(const QString &text, int line, int type)>;

    static constexpr int errorLimit = 20;
    // Lines longer than this are never valid; their rest is skipped unread.
    static constexpr int maxLineLength = 65536;

    MakefileReader(MakefileOptions &options, QStringList &includePaths, MakefileReaderTexts texts,
                   MessageSink sink);

    // The number of errors found; 0 means the makefile was read completely.
    int read(const QString &path);
    int read(QIODevice &device);

private:
    enum class LineAction {
        Continue,
        Stop
    };

    template <typename Device>
    int readLines(Device &device);
    LineAction applyOption(const QByteArray &line, int lineNumber, bool overlong);
    void error(const QString &text, int lineNumber);
    void storeText(QByteArray &target, int capacity, const QByteArray &value, bool overlong, char letter,
                   int lineNumber);
    void setName(const QByteArray &line, int lineNumber);
    // A generation of 1 to 5 holds for this and later compiles and names its system files;
    // other values change nothing.
    void setGeneration(int generation);
    void setLimit(const QByteArray &line);
    void setIncludePaths(const QByteArray &line);

    MakefileOptions &m_options;
    QStringList &m_includePaths;
    MakefileReaderTexts m_texts;
    MessageSink m_sink;
    int m_errors = 0;
};

// The unsigned decimal number from position start to the end of the line (line feeds left
// out), low 32 bits; anything else reads as 0.
quint32 parseOptionNumber(int start, const QByteArray &line);
