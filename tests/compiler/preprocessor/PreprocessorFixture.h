#pragma once

#include "preprocessor/Preprocessor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Runs the preprocessor on files written into a temporary folder and keeps what it reports.
struct PreprocessorMessage
{
    QString text;
    int number;
    QString file;
    int line;
    int type;
};

class PreprocessorFixture
{
public:
    QTemporaryDir dir;
    QList<PreprocessorMessage> messages;
    int errors = 0;
    int warnings = 0;

    QString path(const QString &relative) const { return dir.filePath(relative); }

    void write(const QString &relative, const QByteArray &bytes)
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    // The temporary files that writers left in the folder.
    QStringList temporaryFiles() const { return QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden); }

    QByteArray read(const QString &relative) const
    {
        QFile in(path(relative));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    void connect(Preprocessor &preprocessor)
    {
        QObject::connect(&preprocessor, &Preprocessor::signalPreprocessorMessage,
                         [this](QString text, int number, QString file, int line, int type) {
                             messages.append({text, number, file, line, type});
                         });
    }

    // Preprocesses source (relative to the folder) and returns the intermediate lines between
    // "?" and "!" (empty when no intermediate file was written, or no text kept in memory).
    QStringList run(const QString &source, int warningLimit = 10, const QStringList &includePaths = {},
                    char *breakFlag = nullptr, int language = 31)
    {
        messages.clear();
        Preprocessor preprocessor(breakFlag, warningLimit, QString(), nullptr, language);
        connect(preprocessor);
        preprocessor.setIncludePaths(includePaths);
        preprocessor.setIntermediateTextInMemory(inMemory);
        errors = preprocessor.preprocess(path(source), warningLimit, &warnings);
        records = preprocessor.exportFileTable();
        const QString oip = QFileInfo(source).path() + "/" + QFileInfo(source).completeBaseName() + ".oip";
        if (inMemory) {
            intermediate = preprocessor.takeIntermediateText();
        } else {
            intermediate = read(oip);
            QFile::remove(path(oip));
        }
        if (intermediate.isEmpty())
            return {};
        QStringList lines = QString::fromLatin1(intermediate).split("\r\n");
        return lines.mid(1, lines.size() - 3);
    }

    QList<PreprocessorMessage> ofType(int type) const
    {
        QList<PreprocessorMessage> found;
        for (const PreprocessorMessage &message : messages) {
            if (message.type == type)
                found.append(message);
        }
        return found;
    }

    std::vector<IncludeFileRecord> records;
    QByteArray intermediate;
    // Whether run keeps the text in memory, as a compile without a kept intermediate file does.
    bool inMemory = false;
};
