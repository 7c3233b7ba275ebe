/*
 * Runs two data-driven checks on the German texts. The first has lupdate extract the texts from
 * the code into a temporary file, reads that and the kept de.ts with the same reader, and joins
 * them by context, source and comment, so that each extracted text becomes a test row with its
 * German version. The second loads built catalogues from the program folder and looks up one known
 * text in each. Both fill their rows in the "_data" slot, which Qt Test runs before the slot of
 * the same name.
 */
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

// The German translation source against the environment's code as it is now, and the
// catalogues the build puts beside the program.
class TestTranslations : public QObject
{
    Q_OBJECT
private:
    struct Message
    {
        QString context;
        QString source;
        QString comment;
        QString translation;
        bool finished = false;
    };

    // The caller passes an empty error and checks it afterwards: an empty result alone does not
    // tell a failed read from a file without messages.
    static QVector<Message> readTs(const QString &path, QString &error)
    {
        QVector<Message> messages;
        QFile file(path);
        QDomDocument document;
        // When the open fails, setContent is never reached and error stays empty, so the reason
        // comes from the file; a parse failure brings its own text.
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file, &error)) {
            error = path + QStringLiteral(": ") + (error.isEmpty() ? file.errorString() : error);
            return messages;
        }
        for (QDomElement context = document.documentElement().firstChildElement(QStringLiteral("context"));
             !context.isNull(); context = context.nextSiblingElement(QStringLiteral("context"))) {
            const QString name = context.firstChildElement(QStringLiteral("name")).text();
            for (QDomElement m = context.firstChildElement(QStringLiteral("message")); !m.isNull();
                 m = m.nextSiblingElement(QStringLiteral("message"))) {
                const QDomElement translation = m.firstChildElement(QStringLiteral("translation"));
                Message message;
                message.context = name;
                message.source = m.firstChildElement(QStringLiteral("source")).text();
                message.comment = m.firstChildElement(QStringLiteral("comment")).text();
                message.translation = translation.text();
                // Any type attribute, such as "unfinished", disqualifies the translation even if
                // it has text; so does a missing or empty element.
                message.finished = !translation.isNull() && !translation.hasAttribute(QStringLiteral("type"))
                                   && !message.translation.isEmpty();
                messages.append(message);
            }
        }
        return messages;
    }

    // The separator keeps the parts apart: context "A" with source "BC" and context "AB" with
    // source "C" would otherwise share a key.
    static QString key(const Message &m) { return m.context + QLatin1Char('\x1f') + m.source + QLatin1Char('\x1f') + m.comment; }

    static QStringList placeholders(const QString &text)
    {
        QStringList found;
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("%L?\\d+")).globalMatch(text);
        while (it.hasNext())
            found << it.next().captured();
        // Word order may differ between languages: "%1 of %2" and "%2 von %1" both give %1, %2.
        // Repeats stay in the list, so a placeholder used twice must appear twice in the German as
        // well.
        found.sort();
        return found;
    }

    // A single "&" before a character marks a keyboard accelerator; "&&" is a literal ampersand.
    static bool hasAccelerator(const QString &text)
    {
        // Works on a copy, since remove changes the string in place. "Save && &close" still holds
        // one "&" afterwards and gives true; "A && B" gives false.
        return QString(text).remove(QStringLiteral("&&")).contains(QLatin1Char('&'));
    }

    static QString sourcePath() { return QStringLiteral(ORVAN_SOURCE_DIR "/installation/translations/de.ts"); }

private slots:
    // Every translatable text the environment's code holds today, extracted afresh: a text added
    // to the code without its German version in the source fails here.
    void everyTextHasGerman_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("german");
        QTest::addColumn<bool>("finished");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString extracted = dir.filePath(QStringLiteral("extracted.ts"));
        QProcess lupdate;
        // The "@" list file is named relative to the source folder, so lupdate has to start there.
        lupdate.setWorkingDirectory(QStringLiteral(ORVAN_SOURCE_DIR));
        lupdate.start(QStringLiteral(ORVAN_LUPDATE),
                      {QStringLiteral("-no-obsolete"), QStringLiteral("-locations"), QStringLiteral("none"),
                       QStringLiteral("@installation/translations/sources.lst"), QStringLiteral("-ts"), extracted});
        QVERIFY2(lupdate.waitForFinished(120000), "lupdate did not finish");
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
                 lupdate.readAllStandardError().constData());

        QString error;
        const QVector<Message> inCode = readTs(extracted, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Without this floor, an extraction that found next to nothing would leave hardly a row to
        // fail.
        QVERIFY2(inCode.size() > 300, "the extraction found too few texts; are the source folders listed?");
        QHash<QString, Message> inSource;
        // error is still empty here, as the check above returns otherwise. A failed read yields no
        // messages, so the loop does nothing and the check after it reports the reason.
        for (const Message &m : readTs(sourcePath(), error))
            inSource.insert(key(m), m);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        for (const Message &m : inCode) {
            // A text missing from de.ts gives a default Message, whose finished is false, so it
            // fails as its own row and the other rows still run.
            const Message german = inSource.value(key(m));
            QTest::addRow("%s: %s", qPrintable(m.context), qPrintable(m.source))
                << m.context << m.source << german.translation << german.finished;
        }
    }
    void everyTextHasGerman()
    {
        QFETCH(QString, source);
        QFETCH(QString, german);
        QFETCH(bool, finished);
        // Comes first so that a missing translation is reported as such and not as a placeholder
        // mismatch against an empty text.
        QVERIFY2(finished, "no finished German text: run tools/update-translations and translate it");
        QCOMPARE(placeholders(german), placeholders(source));
        QCOMPARE(hasAccelerator(german), hasAccelerator(source));
        QCOMPARE(german.count(QLatin1Char('\n')), source.count(QLatin1Char('\n')));
    }

    // The three catalogues the start-up looks for, where it looks for them; the framework's
    // catalogue only loads when the catalogues it pulls in lie beside it.
    void cataloguesBesideTheProgram_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::newRow("framework") << "qt_de"
                                   << "QPlatformTheme"
                                   << "Cancel"
                                   << "Abbrechen";
        QTest::newRow("environment") << "de"
                                     << "OrvanIDE"
                                     << "&File"
                                     << "&Datei";
        QTest::newRow("editor component") << "qscintilla_de"
                                          << "QsciScintilla"
                                          << "&Undo"
                                          << "&Rückgängig";
    }
    void cataloguesBesideTheProgram()
    {
        QFETCH(QString, name);
        QFETCH(QString, context);
        QFETCH(QString, english);
        QFETCH(QString, german);
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(ORVAN_PROGRAM_DIR "/translations/") + name));
        // The translator is asked directly, without being installed. An unknown text gives an
        // empty string, not the English one, so a missing entry cannot pass.
        QCOMPARE(translator.translate(context.toUtf8().constData(), english.toUtf8().constData()), german);
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
