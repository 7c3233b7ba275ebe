// Writes our default help set from the keyword table, the data file of the built-in
// functions and the style sheet: orvanhelpsetwriter KEYWORDS FUNCTIONS STYLESHEET HELPDIR
#include "help/setwriter/HelpSetSource.h"
#include "help/setwriter/HelpSetWriter.h"
#include "installation/catalog/FunctionCatalog.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    QTextStream errors(stderr);
    if (arguments.size() != 5) {
        errors << "usage: orvanhelpsetwriter KEYWORDS FUNCTIONS STYLESHEET HELPDIR\n";
        return 2;
    }
    QList<KeywordEntry> keywords;
    QList<FunctionEntry> functions;
    QString error;
    QFile styleSheet(arguments.at(3));
    if (!HelpSetSource::readKeywords(arguments.at(1), keywords, error)
        || !FunctionCatalog::readEntries(arguments.at(2), functions, error)) {
        errors << error << '\n';
        return 1;
    }
    if (!styleSheet.open(QIODevice::ReadOnly)) {
        errors << "cannot read " << arguments.at(3) << '\n';
        return 1;
    }
    const HelpSetWriter writer(keywords, functions, QString::fromUtf8(styleSheet.readAll()));
    if (!writer.write(arguments.at(4), error)) {
        errors << error << '\n';
        return 1;
    }
    return 0;
}
