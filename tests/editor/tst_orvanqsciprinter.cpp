/*
 * Prints numbered rows from one shared editor through OrvanQsciPrinter and compares pages,
 * headers, footers and refusals. initTestCase first measures how many rows fit on a page and then
 * cuts the text so that it fills five pages; pagesTwoToThree depends on that count. A full print
 * serves as the reference for partial, reversed and repeated ones. The pdftotext program must be
 * installed.
 */
#include "app/theme/Theme.h"
#include "editor/OrvanEditor.h"
#include "editor/OrvanQsciPrinter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Prints to PDF files and reads their text back with pdftotext; pages end with a form feed.
class TestOrvanQsciPrinter : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir;
    std::unique_ptr<OrvanEditor> editor;
    // Gives each print a file name of its own, print1.pdf, print2.pdf and so on, so no test reads
    // the pages of an earlier print.
    int printCount = 0;

    // Returns no pages when the printer refuses; printed, if given, tells a refusal from an empty
    // output. setUp runs after the output settings and just before the print, so it can change
    // them.
    QStringList printPages(int fromLine, int toLine, int header, int footer,
                           std::function<void(OrvanQsciPrinter &)> setUp = {}, bool *printed = nullptr)
    {
        const QString pdf = dir.filePath(QStringLiteral("print%1.pdf").arg(++printCount));
        {
            // The inner scope destroys the printer before pdftotext opens the file.
            OrvanQsciPrinter printer(10, 10, 10, 10);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageSize(QPageSize(QPageSize::A5));
            if (setUp)
                setUp(printer);
            const bool ok = printer.printText(editor.get(), fromLine, toLine, QFont(QStringLiteral("Monospace"), 10),
                                              header, footer);
            if (printed)
                *printed = ok;
            if (!ok)
                return {};
        }
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // A missing program, a timeout and a failing exit code all end here. qFatal stops the
        // whole run, since no test could compare anything without the text.
        if (!text.waitForFinished(60000) || text.exitCode() != 0)
            qFatal("pdftotext failed; tools/install-packages installs poppler-utils");
        QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
        // The form feed after the last page leaves an empty piece: "a\fb\f" splits into "a", "b"
        // and "". Only that last piece is dropped, so a blank page in the middle still counts.
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }

    // Skips the header, which does not begin with "row"; a page without rows gives a null string.
    static QString firstTextLine(const QString &page)
    {
        for (const QString &line : page.split(QLatin1Char('\n')))
            if (line.trimmed().startsWith(QLatin1String("row")))
                return line.trimmed();
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        editor = std::make_unique<OrvanEditor>(nullptr, QFont(QStringLiteral("Monospace"), 10), false, false,
                                               Theme::defaultSyntaxStyles(0), QStringLiteral("#00ff00"), true, true);
        editor->setFileName(QStringLiteral("/home/user/Projects/blink.bas"));
        QStringList rows;
        // The padding to three digits keeps the number at a fixed place: row 7 is row007, and
        // mid(3, 3) below reads 007.
        for (int i = 1; i <= 200; ++i)
            rows << QStringLiteral("row%1 PRINT \"value\"").arg(i, 3, 10, QLatin1Char('0'));
        editor->setText(rows.join(QLatin1Char('\n')));
        // Cut the text to five pages, whatever the font's height on this machine.
        const QStringList all = printPages(-1, -1, OrvanQsciPrinter::Left, OrvanQsciPrinter::Centre);
        QVERIFY(all.size() >= 2);
        // The first row of the second page less one. If that page begins with row041, 40 rows fit.
        const int perPage = firstTextLine(all.at(1)).mid(3, 3).toInt() - 1;
        QVERIFY(perPage > 0);
        // With 40 rows a page this keeps 162: four full pages and two rows on the fifth. The 200
        // rows are enough for up to 49 rows a page.
        editor->setText(rows.mid(0, perPage * 4 + 2).join(QLatin1Char('\n')));
    }

    void pagesTwoToThree()
    {
        const QStringList whole = printPages(-1, -1, OrvanQsciPrinter::Left, OrvanQsciPrinter::Centre);
        QCOMPARE(whole.size(), 5);
        const QStringList pages = printPages(-1, -1, OrvanQsciPrinter::Left, OrvanQsciPrinter::Centre,
                                             [](OrvanQsciPrinter &p) { p.setFromTo(2, 3); });
        QCOMPARE(pages.size(), 2);
        const QString today = QLocale(QStringLiteral("en_US")).toString(QDate::currentDate(), QStringLiteral("dd.MMM.yyyy"));
        for (int i = 0; i < 2; ++i) {
            // Only the date is compared; the time after it moves on between printing and checking.
            QVERIFY2(pages[i].trimmed().startsWith(QStringLiteral("blink.bas - ") + today), qPrintable(pages[i]));
            // A partial print keeps the page numbers of the whole: the first page printed here is
            // Page 2.
            QCOMPARE(pages[i].trimmed().split(QLatin1Char('\n')).last().trimmed(), QStringLiteral("Page %1").arg(i + 2));
            QCOMPARE(firstTextLine(pages[i]), firstTextLine(whole[i + 1]));
        }
        const QStringList reversed = printPages(-1, -1, OrvanQsciPrinter::Right, OrvanQsciPrinter::Right, [](OrvanQsciPrinter &p) {
            p.setFromTo(2, 3);
            p.setPageOrder(QPrinter::LastPageFirst);
        });
        QCOMPARE(reversed.size(), 2);
        // The range is still 2 to 3, only its order turns round.
        QVERIFY(reversed[0].contains(QStringLiteral("Page 3")));
        QCOMPARE(firstTextLine(reversed[0]), firstTextLine(whole[2]));
        QCOMPARE(firstTextLine(reversed[1]), firstTextLine(whole[1]));
        const QStringList twice = printPages(-1, -1, OrvanQsciPrinter::Left, OrvanQsciPrinter::Left,
                                             [](OrvanQsciPrinter &p) { p.setCopyCount(2); });
        QCOMPARE(twice.size(), 10);
        // Two copies of five pages: index 5 is Page 1 again, so the whole text is printed once
        // before it is repeated.
        QVERIFY(twice[5].contains(QStringLiteral("Page 1")));
    }

    void headerDate_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        const QTime time(14, 13, 1);
        QTest::newRow("English") << "en_US" << QDateTime(QDate(2026, 12, 15), time) << "15.Dec.2026 14:13:01";
        // The German short name "Dez." brings its own full stop, which must not be doubled; "März"
        // has none, so there the stop has to come from the date pattern.
        QTest::newRow("German month with its own full stop") << "de_DE" << QDateTime(QDate(2026, 12, 15), time)
                                                             << "15.Dez.2026 14:13:01";
        QTest::newRow("German month without one") << "de_DE" << QDateTime(QDate(2026, 3, 5), time)
                                                  << QString::fromUtf8("05.März.2026 14:13:01");
    }

    void headerDate()
    {
        QFETCH(QString, locale);
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        QCOMPARE(OrvanQsciPrinter::headerDate(QLocale(locale), when), text);
    }

    void linesWithoutHeaderAndFooter()
    {
        // Lines count from zero and both ends are included: 3 to 5 prints row004 to row006.
        const QStringList pages = printPages(3, 5, OrvanQsciPrinter::None, OrvanQsciPrinter::None);
        QCOMPARE(pages.size(), 1);
        QStringList lines = pages[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString &line : lines)
            line = line.trimmed();
        // Lines of blanks only pass SkipEmptyParts and become empty in the trimming above.
        lines.removeAll(QString());
        QCOMPARE(lines, (QStringList{"row004 PRINT \"value\"", "row005 PRINT \"value\"", "row006 PRINT \"value\""}));
    }

    void refusals()
    {
        // Starts as true, so only a false written by the print lets the check pass.
        bool printed = true;
        printPages(5, 4, OrvanQsciPrinter::Left, OrvanQsciPrinter::Left, {}, &printed);
        QVERIFY(!printed);
        printed = true;
        // Two margins of 80 are too much for the A5 page that printPages sets, and the print is
        // refused.
        printPages(
            -1, -1, OrvanQsciPrinter::Left, OrvanQsciPrinter::Left,
            [](OrvanQsciPrinter &p) { p.setMargins(80, 10, 80, 10); }, &printed);
        QVERIFY(!printed);
        OrvanQsciPrinter printer;
        QVERIFY(!printer.printText(nullptr, -1, -1, QFont(), 1, 1));
    }
};

QTEST_MAIN(TestOrvanQsciPrinter)
#include "tst_orvanqsciprinter.moc"
