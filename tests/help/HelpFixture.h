/*
 * Writes the pages and XML lists of a miniature help set to disk and ends the program if a file
 * cannot be written. One function names the files and their links, another builds the HTML of a
 * page, and a third creates the folder and stores the bytes. Links in the lists begin with
 * "help/", so they are relative to programDir and not to the help folder.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

// A small help set below programDir + "/help": every page logs its address to the
// JavaScript console, so a viewer running as a child process shows what it loaded.
inline void writeHelpFixtureFile(const QString &path, const QByteArray &content)
{
    // Cuts off the file name: "/t/help/drv/get.html" gives "/t/help/drv". A folder that could not
    // be made shows up when the file is opened.
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write fixture %s", qPrintable(path));
}

// The title and body go in unescaped, so they must be valid HTML already.
inline QByteArray helpFixturePage(const QByteArray &title, const QByteArray &body = QByteArray())
{
    return "<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h1>" + title + "</h1>" + body
           + "<script>console.log('loaded:' + location.href)</script></body></html>";
}

inline void writeHelpFixture(const QString &programDir)
{
    const QString help = programDir + QStringLiteral("/help/");
    writeHelpFixtureFile(help + "index.html", helpFixturePage("Start"));
    writeHelpFixtureFile(help + "print.html", helpFixturePage("Print"));
    writeHelpFixtureFile(help + "pront.html", helpFixturePage("Pront"));
    // The blocks of 5000 pixels before and after the anchor keep it away from both ends of the
    // page, so a jump to "#bottom" has to scroll.
    writeHelpFixtureFile(help + "get.html",
                         helpFixturePage("Get", "<div style=\"height:5000px\"></div><a id=\"bottom\">bottom</a>"
                                                "<div style=\"height:5000px\"></div>"));
    // Shares its file name with the page above, so only the folder tells them apart.
    writeHelpFixtureFile(help + "drv/get.html", helpFixturePage("Driver get"));
    // The blank in this name is written as %20 in the list, so a link must be decoded to reach the
    // file.
    writeHelpFixtureFile(help + "a b.html", helpFixturePage("Percent"));
    // Holds a mixed-case name, two names for one page, a link with an anchor and one to a page
    // that is never written.
    writeHelpFixtureFile(help + "orvanidefunctions.xml",
                         "<functions>"
                         "<keyword name=\"Print\" ref=\"help/print.html\"/>"
                         "<keyword name=\"PRINTSPECIAL\" ref=\"help/print.html\"/>"
                         "<keyword name=\"PRONT\" ref=\"help/pront.html\"/>"
                         "<keyword name=\"GET\" ref=\"help/get.html\"/>"
                         "<keyword name=\"BOTTOM\" ref=\"help/get.html#bottom\"/>"
                         "<keyword name=\"PCT\" ref=\"help/a%20b.html\"/>"
                         "<keyword name=\"MISSING\" ref=\"help/nothere.html\"/>"
                         "</functions>");
    writeHelpFixtureFile(help + "orvanidedrivers.xml",
                         "<drivers><keyword name=\"PUT\" ref=\"help/drv/get.html\"/></drivers>");
    // "Same" occurs twice with different targets, and "Hidden" has a child but no link of its own.
    writeHelpFixtureFile(help + "orvanidecontents.xml",
                         "<contents><node name=\"Start\" ref=\"help/index.html\">"
                         "<node name=\"Print\" ref=\"help/print.html\"/>"
                         "<node name=\"Same\" ref=\"help/pront.html\"/>"
                         "<node name=\"Hidden\"><node name=\"Lost\" ref=\"help/get.html\"/></node>"
                         "</node><node name=\"Same\" ref=\"help/get.html#bottom\"/></contents>");
}
