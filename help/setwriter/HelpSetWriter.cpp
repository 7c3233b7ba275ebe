/*
 * Builds a linked set of HTML pages and three XML files from the keyword and function tables held
 * since construction. write() drives everything: it empties the page folders, then builds each
 * file in memory and hands it to writeFile(), stopping at the first failure. The pages and the XML
 * files refer to each other by name only, so pageFileName() and groupAnchor() are the single
 * source of file names and anchors. Table order decides the order of entries on the pages and in
 * the XML.
 */
#include "help/setwriter/HelpSetWriter.h"

#include <QDir>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {

// The group whose keywords talk to device drivers; they also go into the drivers index.
const QString deviceGroup = QStringLiteral("Devices and drivers");

// For table texts that go into HTML. The XML files take the raw texts instead, because
// QXmlStreamWriter escapes attribute values itself.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// File name of a page: lower case, "$" and "#" spelt out, so that LEFT$ and LEFT, #ELSE and ELSE
// never collide, and no "#" can cut a reference short as the start of its fragment.
QString pageFileName(const QString &name)
{
    // LEFT$ becomes left_str.html and #ELSE becomes hash_else.html. Names that differ only in
    // letter case share one page.
    QString file = name.toLower();
    file.replace(QLatin1Char('$'), QStringLiteral("_str"));
    file.replace(QLatin1Char('#'), QStringLiteral("hash_"));
    return file + QStringLiteral(".html");
}

// "Devices and drivers" becomes "devices-and-drivers". The heading on the keywords page, the path
// line of a keyword page and the contents file all take the anchor from here, so they agree.
QString groupAnchor(const QString &group)
{
    QString anchor;
    for (const QChar c : group.toLower())
        anchor += c.isLetterOrNumber() ? c : QChar('-');
    return anchor;
}

// Escapes the title only: body must arrive as finished markup with its table texts already
// escaped, and the style sheet path must suit the folder the page lies in.
QByteArray page(const QString &title, const QString &styleSheetPath, const QString &body)
{
    // One arg() call fills all three places in a single pass, so a "%1" inside a title or body
    // stays text. Chained calls would replace it.
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                          "<link rel=\"stylesheet\" href=\"%2\">\n</head>\n<body>\n%3</body>\n</html>\n")
        .arg(escaped(title), styleSheetPath, body)
        .toUtf8();
}

// The keyword table writes the lines of a syntax block separated by " || ".
QString syntaxLines(const QString &syntax)
{
    // Each piece is trimmed, so "A | B || C" gives the two lines "A | B" and "C"; a single bar
    // stays part of the syntax.
    return syntax.split(QStringLiteral("||")).replaceInStrings(QRegExp(QStringLiteral("^\\s+|\\s+$")), QString()).join(QLatin1Char('\n'));
}

// The data file lists the parameter types separated by bare commas.
QString parameterList(const FunctionEntry &function)
{
    // Works on a copy, since replace() changes the string in place and the entry is const.
    return QString(function.parameters).replace(QLatin1Char(','), QStringLiteral(", "));
}

// LEFT$ with the parameters "STRING,WORD" gives "LEFT$(STRING, WORD)"; a function without
// parameters keeps its empty brackets.
QString functionSyntax(const FunctionEntry &function)
{
    return QStringLiteral("%1(%2)").arg(function.name, parameterList(function));
}

} // namespace

HelpSetWriter::HelpSetWriter(const QList<KeywordEntry> &keywords, const QList<FunctionEntry> &allFunctions,
                             const QString &styleSheet)
    : keywords(keywords)
    , styleSheet(styleSheet)
{
    // Operators are dropped here once, so the pages, the index and the contents file need no check
    // of their own. Keywords are kept whatever their names look like.
    for (const FunctionEntry &function : allFunctions)
        if (HelpSetSource::isWordName(function.name))
            functions.append(function);
}

// The "help/" is fixed here while write() takes a folder from its caller, so the references lead
// to the pages only when that folder is the viewer's "help".
QString HelpSetWriter::keywordReference(const QString &name)
{
    return QStringLiteral("help/keywords/") + pageFileName(name);
}

QString HelpSetWriter::functionReference(const QString &name)
{
    return QStringLiteral("help/functions/") + pageFileName(name);
}

// Lists each group once, at its first appearance, so a group whose rows are scattered over the
// table still gets a single section.
QStringList HelpSetWriter::groups() const
{
    QStringList names;
    for (const KeywordEntry &keyword : keywords)
        if (!names.contains(keyword.group))
            names.append(keyword.group);
    return names;
}

bool HelpSetWriter::write(const QString &helpDir, QString &error) const
{
    // Pages of keywords or functions that are gone must not linger.
    for (const QString &folder : {QStringLiteral("keywords"), QStringLiteral("functions")}) {
        QDir(helpDir + QLatin1Char('/') + folder).removeRecursively();
        // mkpath() creates helpDir too when it is absent, which the files written straight into it
        // below rely on.
        if (!QDir().mkpath(helpDir + QLatin1Char('/') + folder)) {
            error = QStringLiteral("cannot create %1/%2").arg(helpDir, folder);
            return false;
        }
    }
    // The first failure ends the chain and leaves its message in error.
    bool ok = writeFile(helpDir + "/style.css", styleSheet.toUtf8(), error)
              && writeFile(helpDir + "/index.html", startPage(), error)
              && writeFile(helpDir + "/keywords.html", keywordsPage(), error)
              && writeFile(helpDir + "/functions.html", functionsPage(), error);
    // Once ok is false the loops run on without writing, so no later file can replace the first
    // message.
    for (const KeywordEntry &keyword : keywords)
        ok = ok && writeFile(helpDir + "/keywords/" + pageFileName(keyword.name), keywordPage(keyword), error);
    for (const FunctionEntry &function : functions)
        ok = ok && writeFile(helpDir + "/functions/" + pageFileName(function.name), functionPage(function), error);
    // The index and contents files come last, when the pages they refer to have been written.
    return ok && writeFile(helpDir + "/orvanidefunctions.xml", indexFile("functions", false), error)
           && writeFile(helpDir + "/orvanidedrivers.xml", indexFile("drivers", true), error)
           && writeFile(helpDir + "/orvanidecontents.xml", contentsFile(), error);
}

bool HelpSetWriter::writeFile(const QString &path, const QByteArray &content, QString &error) const
{
    // QSaveFile writes to a temporary file and puts it in place only on commit(), so a failed or
    // short write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QByteArray HelpSetWriter::startPage() const
{
    return page(QStringLiteral("Orvan-BASIC help"), QStringLiteral("style.css"),
                QStringLiteral(
                    "<h1>Orvan-BASIC help</h1>\n"
                    "<p>Orvan-BASIC is the language of the Orvan multitasking microcontroller modules. A program is a set "
                    "of tasks and subroutines; the task MAIN starts when the program runs, and further tasks are started "
                    "with RUN_TASK and share the processor by task switching.</p>\n"
                    "<p>Choose a page in the Contents tab, type a keyword in the Index tab, or look for a topic in the "
                    "Search tab. Pressing the help key on a word in the editor opens its page here.</p>\n"
                    "<ul>\n<li><a href=\"keywords.html\">Language keywords</a>: the statements, declarations, operators and "
                    "compiler settings of the language, by topic.</li>\n"
                    "<li><a href=\"functions.html\">Built-in functions</a>: the numeric and string functions that every "
                    "program can call.</li>\n</ul>\n"
                    "<p>Keywords and function names may be written in any letter case.</p>\n"));
}

QByteArray HelpSetWriter::keywordsPage() const
{
    QString body = QStringLiteral("<h1>Language keywords</h1>\n<p><a href=\"index.html\">Start page</a></p>\n");
    // Goes through the whole keyword table once per group, which gathers scattered rows and keeps
    // their table order within the section.
    for (const QString &group : groups()) {
        body += QStringLiteral("<h2 id=\"%1\">%2</h2>\n<table>\n").arg(groupAnchor(group), escaped(group));
        for (const KeywordEntry &keyword : keywords)
            if (keyword.group == group)
                body += QStringLiteral("<tr><td><a href=\"keywords/%1\">%2</a></td><td>%3</td></tr>\n")
                            .arg(pageFileName(keyword.name), escaped(keyword.name), escaped(keyword.summary));
        body += QStringLiteral("</table>\n");
    }
    return page(QStringLiteral("Language keywords"), QStringLiteral("style.css"), body);
}

QByteArray HelpSetWriter::functionsPage() const
{
    QString body = QStringLiteral("<h1>Built-in functions</h1>\n<p><a href=\"index.html\">Start page</a></p>\n");
    // Also true when the data file lists nothing but operators, as the constructor has left those
    // out.
    if (functions.isEmpty()) {
        body += QStringLiteral("<p>This installation lists no built-in functions.</p>\n");
    } else {
        body += QStringLiteral("<table>\n<tr><th>Function</th><th>Result</th><th>Description</th></tr>\n");
        for (const FunctionEntry &function : functions)
            body += QStringLiteral("<tr><td><a href=\"functions/%1\">%2</a></td><td>%3</td><td>%4</td></tr>\n")
                        .arg(pageFileName(function.name), escaped(function.name), escaped(function.result),
                             escaped(function.summary));
        body += QStringLiteral("</table>\n");
    }
    return page(QStringLiteral("Built-in functions"), QStringLiteral("style.css"), body);
}

// The page lies one folder below the start page, hence the "../" in its links; other keyword pages
// are its neighbours and are linked by bare file name.
QByteArray HelpSetWriter::keywordPage(const KeywordEntry &keyword) const
{
    QString body = QStringLiteral("<p class=\"path\"><a href=\"../index.html\">Start page</a> &gt; "
                                  "<a href=\"../keywords.html#%1\">%2</a></p>\n<h1>%3</h1>\n<p>%4</p>\n")
                       .arg(groupAnchor(keyword.group), escaped(keyword.group), escaped(keyword.name),
                            escaped(keyword.summary));
    // The line breaks are made before escaping. A keyword without syntax gets no heading over an
    // empty block.
    if (!keyword.syntax.isEmpty())
        body += QStringLiteral("<h2>Syntax</h2>\n<pre>%1</pre>\n").arg(escaped(syntaxLines(keyword.syntax)));
    QStringList related;
    // Compares names rather than positions, so a second row of the same name does not make the
    // page refer to itself. The only keyword of a group gets no "See also".
    for (const KeywordEntry &other : keywords)
        if (other.group == keyword.group && other.name != keyword.name)
            related.append(QStringLiteral("<a href=\"%1\">%2</a>").arg(pageFileName(other.name), escaped(other.name)));
    if (!related.isEmpty())
        body += QStringLiteral("<h2>See also</h2>\n<p>%1</p>\n").arg(related.join(QStringLiteral(", ")));
    return page(keyword.name, QStringLiteral("../style.css"), body);
}

QByteArray HelpSetWriter::functionPage(const FunctionEntry &function) const
{
    QString body = QStringLiteral("<p class=\"path\"><a href=\"../index.html\">Start page</a> &gt; "
                                  "<a href=\"../functions.html\">Built-in functions</a></p>\n<h1>%1</h1>\n<p>%2</p>\n"
                                  "<h2>Syntax</h2>\n<pre>%3</pre>\n")
                       .arg(escaped(function.name), escaped(function.summary), escaped(functionSyntax(function)));
    // Empty fields show as "none", so both rows of the table are there for every function.
    body += QStringLiteral("<table>\n<tr><th>Result</th><td>%1</td></tr>\n<tr><th>Parameters</th><td>%2</td></tr>\n</table>\n")
                .arg(escaped(function.result.isEmpty() ? QStringLiteral("none") : function.result),
                     escaped(function.parameters.isEmpty() ? QStringLiteral("none") : parameterList(function)));
    return page(function.name, QStringLiteral("../style.css"), body);
}

// Looks through the word-named functions only, since the operators never reached the list.
bool HelpSetWriter::isWordOfLanguage(const QString &name) const
{
    for (const KeywordEntry &keyword : keywords)
        if (keyword.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    for (const FunctionEntry &function : functions)
        if (function.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Both index files have the same form and differ in root element and choice of entries. The full
// one lists keywords, then functions, then the bare words of directives.
QByteArray HelpSetWriter::indexFile(const QString &rootName, bool driversOnly) const
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(rootName);
    for (const KeywordEntry &keyword : keywords) {
        // The group is compared letter for letter, so renaming it in the keyword table without
        // changing deviceGroup would leave the drivers index empty.
        if (driversOnly && keyword.group != deviceGroup)
            continue;
        writer.writeEmptyElement(QStringLiteral("keyword"));
        writer.writeAttribute(QStringLiteral("name"), keyword.name);
        writer.writeAttribute(QStringLiteral("ref"), keywordReference(keyword.name));
    }
    if (!driversOnly) {
        for (const FunctionEntry &function : functions) {
            writer.writeEmptyElement(QStringLiteral("keyword"));
            writer.writeAttribute(QStringLiteral("name"), function.name);
            writer.writeAttribute(QStringLiteral("ref"), functionReference(function.name));
        }
        // The editor's word at the cursor never holds the "#" of a directive, so the help key on
        // a directive sends its bare word; that word leads to the directive's page too, unless it
        // is a word of the language itself.
        for (const KeywordEntry &keyword : keywords) {
            const QString word = keyword.name.mid(1);
            // If the table has both #ELSE and ELSE, the word ELSE is left to its own page; without
            // ELSE it leads to hash_else.html. A name that is just "#" leaves no word and is
            // skipped.
            if (!keyword.name.startsWith(QLatin1Char('#')) || word.isEmpty() || isWordOfLanguage(word))
                continue;
            writer.writeEmptyElement(QStringLiteral("keyword"));
            writer.writeAttribute(QStringLiteral("name"), word);
            writer.writeAttribute(QStringLiteral("ref"), keywordReference(keyword.name));
        }
    }
    writer.writeEndDocument();
    return xml;
}

// The nesting of the elements is the tree: the start page holds the keywords node with its groups
// and the functions node.
QByteArray HelpSetWriter::contentsFile() const
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("contents"));
    // Opens a node and leaves it open, so that nodes written next become its children. The caller
    // has to close it at the right place.
    auto node = [&writer](const QString &name, const QString &ref) {
        writer.writeStartElement(QStringLiteral("node"));
        writer.writeAttribute(QStringLiteral("name"), name);
        writer.writeAttribute(QStringLiteral("ref"), ref);
    };
    node(QStringLiteral("Orvan-BASIC help"), QStringLiteral("help/index.html"));
    node(QStringLiteral("Language keywords"), QStringLiteral("help/keywords.html"));
    for (const QString &group : groups()) {
        node(group, QStringLiteral("help/keywords.html#") + groupAnchor(group));
        for (const KeywordEntry &keyword : keywords) {
            if (keyword.group != group)
                continue;
            node(keyword.name, keywordReference(keyword.name));
            // Closes the keyword at once, as it has no children; the group stays open until its
            // last keyword is written.
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    // Closes "Language keywords", which makes "Built-in functions" its neighbour instead of its
    // child.
    writer.writeEndElement();
    node(QStringLiteral("Built-in functions"), QStringLiteral("help/functions.html"));
    for (const FunctionEntry &function : functions) {
        node(function.name, functionReference(function.name));
        writer.writeEndElement();
    }
    // Also closes the elements still open: the functions node, the start page node and the root.
    writer.writeEndDocument();
    return xml;
}
