/*
 * Tests the help set from its source tables to the finished pages. The first tests write small
 * tables, let HelpSetWriter build a set in a temporary folder and look into its files; the last
 * two take the installed set and compare it with the keyword and function tables and with the
 * words the compiler itself knows. verifyConsistent joins them: it reads index and contents
 * through the viewer's own readers and resolves each reference to a file, so a set passes only if
 * the viewer could follow it.
 */
#include "compiler/common/Arena.h"
#include "compiler/common/CommonState.h"
#include "compiler/common/CompilerState.h"
#include "compiler/frontend/FrontendState.h"
#include "compiler/frontend/Scopes.h"
#include "compiler/frontend/SymbolTable.h"
#include "compiler/frontend/TokenCodes.h"
#include "compiler/preprocessor/Preprocessor.h"
#include "help/ContentsFile.h"
#include "help/HelpPageUrl.h"
#include "help/KeywordIndex.h"
#include "help/setwriter/HelpSetSource.h"
#include "help/setwriter/HelpSetWriter.h"
#include "installation/catalog/FunctionCatalog.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString writeText(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return file.fileName();
}

// A file that cannot be opened reads as empty, so a missing page shows up as a failed check on its
// content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Appends the references depth first, a node before its children, and keeps what refs already
// holds.
void collect(const QList<ContentsNode> &nodes, QStringList &refs)
{
    for (const ContentsNode &node : nodes) {
        refs.append(node.ref);
        collect(node.children, refs);
    }
}

// The file a page reference leads to, as the viewer resolves it.
QString pageFile(const QString &programDir, const QString &reference)
{
    // toLocalFile leaves out the fragment, so references to different anchors of one page give the
    // same file.
    return helpPageUrl(programDir, reference).toLocalFile();
}

// Checks that the help set below programDir + "/help" hangs together: every reference of both index
// files and of the contents leads to a file, no two keywords share a page (but for a directive and
// its word without "#"), and every page is reachable from the contents.
void verifyConsistent(const QString &programDir, const QStringList &expectedKeys)
{
    // A failed QVERIFY returns from this helper only: the test counts as failed, but its caller
    // runs on.
    KeywordIndex index;
    index.load(programDir + "/help/orvanidefunctions.xml");
    index.load(programDir + "/help/orvanidedrivers.xml");
    for (const QString &key : expectedKeys)
        QVERIFY2(!index.reference(key).isEmpty(), qPrintable("not in the index: " + key));
    QSet<QString> indexFiles;
    for (const QString &key : index.keywords()) {
        const QString file = pageFile(programDir, index.reference(key));
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(key + ": " + index.reference(key)));
        // Skips the bare word of a directive, so its page is counted once, under the key with "#".
        // With INCLUDE and "#INCLUDE" on one page, the key INCLUDE is skipped here; "#INCLUDE"
        // asks for "##INCLUDE", finds nothing and is recorded.
        if (index.reference("#" + key) == index.reference(key))
            continue;
        QVERIFY2(!indexFiles.contains(file), qPrintable("page shared by another keyword: " + key));
        indexFiles.insert(file);
    }

    QStringList contentsRefs;
    collect(ContentsFile::read(programDir + "/help/orvanidecontents.xml"), contentsRefs);
    QVERIFY(contentsRefs.contains("help/index.html"));
    QStringList contentsFiles;
    for (const QString &ref : contentsRefs) {
        const QString file = pageFile(programDir, ref);
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(ref));
        // Stored relative to the program folder, the same form the walk over the pages below
        // produces; otherwise the two could not be compared as strings.
        contentsFiles.append(QDir(programDir).relativeFilePath(file));
    }
    // Looks from the other side: pages are taken from the disk, so one that was written but never
    // linked is noticed.
    QDirIterator pages(programDir + "/help", {"*.html"}, QDir::Files, QDirIterator::Subdirectories);
    while (pages.hasNext()) {
        const QString page = QDir(programDir).relativeFilePath(pages.next());
        QVERIFY2(contentsFiles.contains(page), qPrintable("not in the contents: " + page));
    }
}

// The words a program writes as the compiler itself knows them: the names of its keyword table,
// the type names it declares in the global scope and the directives of its preprocessor.
// Keyword spellings that are no names (operators, separators, the line end and the frame marks of
// the preprocessor) are left out: help is looked up by word. The TOKEN_ names are the test tokens of
// the grammar, not statements of the language; they go to testTokens instead.
void readCompilerWords(QStringList &words, QStringList &testTokens)
{
    // Compiler state must be reset and an arena set before initCompilerCore fills the tables that
    // are read below.
    Arena arena(32768);
    resetCommonState();
    resetFrontendState();
    setCurrentArena(&arena);
    initCompilerCore();
    for (const SymbolEntry *entry = frontendState().keywordTable->first; entry; entry = entry->orderLink) {
        const QString spelling = QString::fromLatin1(entry->name());
        if (HelpSetSource::isWordName(spelling))
            (spelling.startsWith("TOKEN_") ? testTokens : words).append(spelling);
    }
    for (const SymbolEntry *entry = globalTable()->first; entry; entry = entry->orderLink)
        if (entry->kind == SP_TypeId)
            words.append(QString::fromLatin1(entry->name()));
    // The arena is local and ends with this function, so the compiler must not keep a pointer to
    // it. The collected words are QString copies and outlive it.
    setCurrentArena(nullptr);
    words += Preprocessor(nullptr, 0, QString(), nullptr, 0).directiveKeywords();
}

} // namespace

class TestHelpSet : public QObject
{
    Q_OBJECT

private slots:
    void writtenSetFromTables();
    void rewriteDropsStalePages();
    void tableErrors_data();
    void tableErrors();
    void installedSetCoversLanguage();
    void installedSetCoversCompilerWords();
};

void TestHelpSet::writtenSetFromTables()
{
    QTemporaryDir dir;
    QList<KeywordEntry> keywords;
    QList<FunctionEntry> functions;
    QString error;
    // Six lines follow the header, but only four become entries: the blank line and the one
    // without a name are skipped.
    QVERIFY(HelpSetSource::readKeywords(
        writeText(dir, "k.csv", "name;group;syntax;summary\r\nFOR;Control flow;FOR v = a TO b || NEXT;Loops & counts <fast>.\r\n"
                                "\r\nPRINT;Devices and drivers;PRINT #d, x;Writes.\r\n;Empty;;\r\n"
                                "#ELSE;Preprocessor directives;#ELSE;Other branch.\r\nELSE;Control flow;ELSE;Other statements.\r\n"),
        keywords, error));
    // The last line ends after its second field and still counts as an entry. Short lines are
    // accepted, while a column missing from the header is an error, as tableErrors checks.
    QVERIFY(FunctionCatalog::readEntries(
        writeText(dir, "f.csv", "name;result;parameters;summary;attribute\n=;COMPARISON;STRING,STRING;Equal.;0\n"
                                "LEFT$;STRING;STRING,WORD;First characters.;0\nLEFT;LONG\n"),
        functions, error));
    QCOMPARE(keywords.size(), 4);
    QCOMPARE(functions.size(), 3);

    const QString programDir = dir.filePath("prog");
    QVERIFY2(HelpSetWriter(keywords, functions, "body {}").write(programDir + "/help", error), qPrintable(error));
    verifyConsistent(programDir, {"FOR", "PRINT", "LEFT$", "LEFT", "#ELSE", "ELSE"});

    KeywordIndex drivers;
    drivers.load(programDir + "/help/orvanidedrivers.xml");
    // PRINT is the one keyword of the group "Devices and drivers". It is listed in the drivers
    // index and, as the next check shows, in the functions index too.
    QCOMPARE(drivers.keywords(), QStringList{"PRINT"});
    KeywordIndex all;
    all.load(programDir + "/help/orvanidefunctions.xml");
    // The function "=" was read as an entry but is no word, so it has no key here.
    QCOMPARE(all.keywords(), (QStringList{"#ELSE", "ELSE", "FOR", "LEFT", "LEFT$", "PRINT"}));
    // The names differ only in "$", which must not be lost when page names are formed, or one page
    // would overwrite the other.
    QVERIFY(all.reference("LEFT$") != all.reference("LEFT"));

    const QByteArray forPage = readAll(programDir + "/" + all.reference("FOR"));
    QVERIFY(forPage.contains("<p>Loops &amp; counts &lt;fast&gt;.</p>"));
    // "||" in the syntax column marks a line break, and the spaces around it are dropped.
    QVERIFY(forPage.contains("<pre>FOR v = a TO b\nNEXT</pre>"));
    const QByteArray leftPage = readAll(programDir + "/" + all.reference("LEFT$"));
    // The table holds only "STRING,WORD"; the writer builds the call from the name and the
    // parameter types.
    QVERIFY(leftPage.contains("<pre>LEFT$(STRING, WORD)</pre>"));
    QCOMPARE(readAll(programDir + "/help/style.css"), QByteArray("body {}"));
}

void TestHelpSet::rewriteDropsStalePages()
{
    QTemporaryDir dir;
    QString error;
    const QList<KeywordEntry> two{{"GOTO", "Control flow", "GOTO l", "Jumps."}, {"IF", "Control flow", "IF c", "Tests."}};
    QVERIFY(HelpSetWriter(two, {{"ABS", "REAL", "REAL", "Absolute."}}, "").write(dir.filePath("help"), error));
    QVERIFY(QFileInfo::exists(dir.filePath("help/keywords/goto.html")));
    // Writes into the same folder again, now with IF alone and no functions. The pages of GOTO and
    // ABS must go, since verifyConsistent would find them unreachable from the contents.
    QVERIFY(HelpSetWriter(two.mid(1), {}, "").write(dir.filePath("help"), error));
    QVERIFY(!QFileInfo::exists(dir.filePath("help/keywords/goto.html")));
    QVERIFY(!QFileInfo::exists(dir.filePath("help/functions/abs.html")));
    verifyConsistent(dir.path(), {"IF"});
}

void TestHelpSet::tableErrors_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QByteArray() << "cannot read";
    QTest::newRow("empty file") << QByteArray("") << "has no header line";
    QTest::newRow("missing column") << QByteArray("name;result;summary\nABS;REAL;x\n") << "has no column \"parameters\"";
}

void TestHelpSet::tableErrors()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // The null row gets a path where no file was created; the empty row gets a real file of zero
    // bytes. The two must give different messages.
    const QString path = content.isNull() ? dir.filePath("none.csv") : writeText(dir, "f.csv", content);
    QList<FunctionEntry> functions;
    QString error;
    QVERIFY(!FunctionCatalog::readEntries(path, functions, error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestHelpSet::installedSetCoversLanguage()
{
    QList<KeywordEntry> keywords;
    QList<FunctionEntry> functions;
    QString error;
    QVERIFY(HelpSetSource::readKeywords(ORVAN_SOURCE_DIR "/help/set/keywords.csv", keywords, error));
    QVERIFY(FunctionCatalog::readEntries(ORVAN_SOURCE_DIR "/installation/data/functions.csv", functions, error));
    QStringList expected;
    for (const KeywordEntry &keyword : keywords) {
        QVERIFY2(!keyword.summary.isEmpty() && !keyword.group.isEmpty(), qPrintable(keyword.name));
        expected.append(keyword.name);
    }
    for (const FunctionEntry &function : functions)
        if (HelpSetSource::isWordName(function.name))
            expected.append(function.name);
    // The loops above pass on an empty or shortened table, so a lower bound on its size is checked
    // as well.
    QVERIFY(keywords.size() >= 138);
    // The program folder is itself called help here, so the set is read from "help/help" below
    // ORVAN_PROGRAM_DIR.
    verifyConsistent(ORVAN_PROGRAM_DIR "/help", expected);
}

void TestHelpSet::installedSetCoversCompilerWords()
{
    QStringList words;
    QStringList testTokens;
    readCompilerWords(words, testTokens);
    // Compared as a whole list, in table order: a further TOKEN_ name fails here instead of going
    // unnoticed without a help page.
    QCOMPARE(testTokens, (QStringList{"TOKEN_C0", "TOKEN_C1", "TOKEN_FE", "TOKEN_FF"}));
    // Samples that show the lists were really filled; with no words read, the consistency check
    // below would have nothing to look for.
    for (const char *word : {"FOR", "DOWNTO", "CONST", "BYTE", "STRINGS", "#INCLUDE", "#CM", "#PROJECT_MODEL"})
        QVERIFY2(words.contains(word), qPrintable("not read from the compiler: " + QString(word)));

    QList<FunctionEntry> functions;
    QString error;
    QVERIFY(FunctionCatalog::readEntries(ORVAN_SOURCE_DIR "/installation/data/functions.csv", functions, error));
    for (const FunctionEntry &function : functions)
        if (function.result != "COMPARISON") // the string comparisons are operators, without a page
            words.append(function.name);
    verifyConsistent(ORVAN_PROGRAM_DIR "/help", words);

    // A directive's page is found although "#" starts the fragment of a page address.
    KeywordIndex index;
    index.load(ORVAN_PROGRAM_DIR "/help/help/orvanidefunctions.xml");
    const QUrl url = helpPageUrl(ORVAN_PROGRAM_DIR "/help", index.reference("#INCLUDE"));
    // Had the "#" of the name come through unescaped, the rest of the page name would be a
    // fragment and the file would not be found.
    QVERIFY(!url.hasFragment());
    QFile page(url.toLocalFile());
    QVERIFY(page.open(QIODevice::ReadOnly));
    QVERIFY(page.readAll().contains("<h1>#INCLUDE</h1>"));

    // The help key in the editor sends the word at the cursor, which never holds the "#" of a
    // directive: the word alone leads to the directive's page unless it is a word of its own.
    const QStringList directives = Preprocessor(nullptr, 0, QString(), nullptr, 0).directiveKeywords();
    QStringList reachedByWord;
    for (const QString &directive : directives) {
        // Directive names carry their "#", so "#INCLUDE" gives INCLUDE.
        const QString word = directive.mid(1);
        if (words.contains(word))
            continue;
        QCOMPARE(index.reference(word), index.reference(directive));
        reachedByWord << word;
    }
    // Shows that the loop compared something: if each directive had been skipped as a word of its
    // own, the comparisons above would never have run.
    QVERIFY2(reachedByWord.contains("INCLUDE") && reachedByWord.contains("PROJECT_PATH_DYN"), qPrintable(reachedByWord.join(' ')));
}

QTEST_GUILESS_MAIN(TestHelpSet)
#include "tst_helpset.moc"
