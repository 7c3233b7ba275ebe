#pragma once

#include <QCoreApplication>
#include <Qsci/qsciprinter.h>

class QDateTime;
class QFont;
class QLocale;
class OrvanEditor;

// Prints an editor's text with page margins in millimetres, a header line with the file name
// and the print date and a footer line with the page number.
class OrvanQsciPrinter : public QsciPrinter
{
    Q_DECLARE_TR_FUNCTIONS(OrvanQsciPrinter)

public:
    // Horizontal places of the header and footer; None leaves the line out.
    enum Placement {
        None = 0,
        Left = Qt::AlignLeft,
        Centre = Qt::AlignHCenter,
        Right = Qt::AlignRight
    };

    explicit OrvanQsciPrinter(PrinterMode mode = ScreenResolution);
    OrvanQsciPrinter(int left, int top, int right, int bottom, PrinterMode mode = ScreenResolution);

    // The printer's own setMargins stays callable beside this one.
    using QsciPrinter::setMargins;
    void setMargins(int left, int top, int right, int bottom);
    // Lines fromLine to toLine, both -1 for the whole text; false when nothing could be printed.
    bool printText(OrvanEditor *editor, int fromLine, int toLine, const QFont &font, int headerAlignment,
                   int footerAlignment);
    // The header's date and time, day, month's short name and year parted by full stops.
    static QString headerDate(const QLocale &locale, const QDateTime &when);

private:
    QRect printArea();

    int marginLeft = 13;
    int marginTop = 13;
    int marginRight = 13;
    int marginBottom = 13;
};
