/*
 * Prints a range of editor lines with an optional header and footer, inside margins given in
 * millimetres. printArea turns the margins and the printer's own border into a pixel rectangle,
 * and printText takes room for header and footer from it and lets Scintilla lay out the text page
 * by page. Each page starts where the one before ended, so even pages that are not printed must be
 * measured. Margins, page range, order and copy count are read from the printer during the call
 * and so must be set beforehand.
 */
#include "editor/OrvanQsciPrinter.h"

#include "editor/OrvanEditor.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QVector>

OrvanQsciPrinter::OrvanQsciPrinter(PrinterMode mode)
    : QsciPrinter(mode)
{
}

OrvanQsciPrinter::OrvanQsciPrinter(int left, int top, int right, int bottom, PrinterMode mode)
    : QsciPrinter(mode)
    , marginLeft(left)
    , marginTop(top)
    , marginRight(right)
    , marginBottom(bottom)
{
}

void OrvanQsciPrinter::setMargins(int left, int top, int right, int bottom)
{
    marginLeft = left;
    marginTop = top;
    marginRight = right;
    marginBottom = bottom;
}

// On each side the larger of the printer's unprintable border and the wanted margin applies. At 10
// pixels per millimetre, a border of 40 pixels and a left margin of 20 give a left edge of 200.
QRect OrvanQsciPrinter::printArea()
{
    const QPageLayout layout = pageLayout();
    const int dpi = resolution();
    const QRect printable = layout.paintRectPixels(dpi);
    const QRect paper = layout.fullRectPixels(dpi);
    const QSizeF paperMillimetres = layout.fullRect(QPageLayout::Millimeter).size();
    const double perMmX = paper.width() / paperMillimetres.width();
    const double perMmY = paper.height() / paperMillimetres.height();

    int left = printable.left();
    int top = printable.top();
    int right = printable.right();
    int bottom = printable.bottom();
    if (marginLeft * perMmX > left)
        left = static_cast<int>(marginLeft * perMmX);
    // The right-hand side of the test is the border on the right. QRect counts its right edge as
    // inside, hence the final minus 1: on paper 2100 pixels wide a margin of 150 puts the edge at
    // 1949. The bottom works the same way.
    if (marginRight * perMmX > paper.width() - printable.width() - printable.left())
        right = left + (paper.width() - left - static_cast<int>(marginRight * perMmX)) - 1;
    if (marginTop * perMmY > top)
        top = static_cast<int>(marginTop * perMmY);
    if (marginBottom * perMmY > paper.height() - printable.height() - printable.top())
        bottom = top + (paper.height() - top - static_cast<int>(marginBottom * perMmY)) - 1;
    // Painting on the printer starts at the printable rectangle's corner, not the paper's.
    return QRect(QPoint(left, top), QPoint(right, bottom)).translated(-printable.topLeft());
}

QString OrvanQsciPrinter::headerDate(const QLocale &locale, const QDateTime &when)
{
    // German short month names end in a full stop of their own, which the separator would double.
    QString month = locale.monthName(when.date().month(), QLocale::ShortFormat);
    if (month.endsWith(QLatin1Char('.')))
        month.chop(1);
    return locale.toString(when, QStringLiteral("dd.")) + month + locale.toString(when, QStringLiteral(".yyyy hh:mm:ss"));
}

bool OrvanQsciPrinter::printText(OrvanEditor *editor, int fromLine, int toLine, const QFont &font,
                                 int headerAlignment, int footerAlignment)
{
    if (!editor)
        return false;
    // The locale name goes through tr, so a translation can choose the language of the month name.
    // The last line, a single space, leaves a gap between header and text; the footer begins with
    // one for the same reason.
    const QString header = QFileInfo(editor->fileName()).fileName() + QStringLiteral(" - ")
                           + headerDate(QLocale(tr("en_US")), QDateTime::currentDateTime())
                           + QStringLiteral("\n ");
    const QString footer = QStringLiteral("\n ") + tr("Page %1");

    const QRect area = printArea();
    const QPageLayout layout = pageLayout();
    const QRect paper = layout.fullRectPixels(resolution());
    const QSizeF paperMillimetres = layout.fullRect(QPageLayout::Millimeter).size();
    const double perMmX = paper.width() / paperMillimetres.width();
    const double perMmY = paper.height() / paperMillimetres.height();
    if (area.width() * perMmX < 10 || area.height() * perMmY < 10)
        return false;

    const long textEnd = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // Lines count from 0, and a negative toLine means up to the end of the text.
    const long rangeStart =
        fromLine > 0 ? editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, fromLine) : 0;
    long rangeEnd = textEnd;
    if (toLine >= 0) {
        const long nextLine = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, toLine + 1);
        if (nextLine >= 0 && nextLine - 1 < rangeEnd)
            rangeEnd = nextLine - 1;
    }
    // An empty range is turned away before the painter exists, because starting to paint on a
    // printer starts the print job.
    if (rangeStart >= rangeEnd)
        return false;

    QPainter painter(this);
    if (!painter.isActive())
        return false;
    // A default font means that the painter keeps its own. It has to be set before the header and
    // footer are measured below, since their height depends on it.
    if (font != QFont())
        painter.setFont(font);

    QRect textArea = area;
    const int headerFlags = headerAlignment | Qt::TextWordWrap | Qt::AlignTop;
    const int footerFlags = footerAlignment | Qt::TextWordWrap | Qt::AlignBottom;
    if (headerAlignment != None)
        textArea.setTop(textArea.top() + painter.boundingRect(area, headerFlags, header).height());
    if (footerAlignment != None)
        textArea.setBottom(textArea.bottom() - painter.boundingRect(area, footerFlags, footer).height());

    // Both settings affect how much text fits on a page, so they must reach the editor before the
    // first layout.
    editor->SendScintilla(QsciScintillaBase::SCI_SETPRINTMAGNIFICATION, magnification());
    editor->SendScintilla(QsciScintillaBase::SCI_SETPRINTWRAPMODE, static_cast<long>(wrapMode()));

    // The painter starts on a first page that is already there, so only later ones call newPage.
    // The flag is kept outside the copy loop, so a second copy begins on a fresh page.
    bool newPageNeeded = false;
    // Scintilla draws with the same painter, so pen and font are set again for every page.
    const auto decorate = [&](int pageNumber) {
        painter.setPen(Qt::black);
        if (font != QFont())
            painter.setFont(font);
        if (headerAlignment != None)
            painter.drawText(area, headerFlags, header);
        if (footerAlignment != None)
            painter.drawText(area, footerFlags, footer.arg(pageNumber));
    };
    const auto startPage = [&]() {
        if (newPageNeeded && !newPage())
            return false;
        newPageNeeded = true;
        return true;
    };
    // Lays out (and when drawing, draws) one page from position; answers where the page ends.
    const auto layOut = [&](bool drawing, int pageNumber, long position, long end) {
        // formatPage receives the rectangle by reference and may change it, so each page works on
        // its own copy of textArea.
        QRect pageArea = textArea;
        formatPage(painter, drawing, pageArea, pageNumber);
        return editor->SendScintilla(QsciScintillaBase::SCI_FORMATRANGE, drawing, &painter, pageArea, position, end);
    };

    const bool reverse = pageOrder() == QPrinter::LastPageFirst;
    for (int copy = 0; copy < copyCount(); ++copy) {
        struct Page
        {
            int number;
            long start;
        };
        // Used for reverse order only: the first pass finds where the pages start, and the second
        // draws them from the last to the first.
        QVector<Page> remembered;
        long position = rangeStart;
        for (int pageNumber = 1;; ++pageNumber) {
            // A toPage or fromPage of 0 sets no limit on that side.
            if (toPage() > 0 && toPage() < pageNumber)
                break;
            const bool render = fromPage() == 0 || fromPage() <= pageNumber;
            long next;
            if (render && reverse) {
                remembered.append({pageNumber, position});
                next = layOut(false, pageNumber, position, rangeEnd);
            } else if (render) {
                if (!startPage())
                    return false;
                decorate(pageNumber);
                next = layOut(true, pageNumber, position, rangeEnd);
            } else {
                // Pages before fromPage are laid out without drawing, because only that shows
                // where the next one begins.
                next = layOut(false, pageNumber, position, rangeEnd);
            }
            // A page that takes nothing (an area too small for one line) would never end the loop.
            if (next <= position)
                break;
            position = next;
            if (position >= rangeEnd)
                break;
        }
        for (int i = remembered.size() - 1; i >= 0; --i) {
            if (!startPage())
                return false;
            decorate(remembered.at(i).number);
            // A page ends where the next remembered one starts. With starts at 0, 1800 and 3500,
            // the drawing order is 3500 to rangeEnd, 1800 to 3500, then 0 to 1800.
            const long end = i + 1 < remembered.size() ? remembered.at(i + 1).start : rangeEnd;
            layOut(true, remembered.at(i).number, remembered.at(i).start, end);
        }
    }
    return true;
}
