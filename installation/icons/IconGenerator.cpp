// Draws the environment's icons at build time: each is a simple glyph on a rounded tile, in a
// colour of its group, at 16 and 24 pixels, plus the three connection faces and the logo. It
// writes the PNG files and the resource list that rcc compiles into the program.
#include "app/theme/PreparedImage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

// Shapes are named after what is drawn, not after a command, so several commands can share one.
// drawGlyph() has no default branch: a value without a case there leaves its tile bare.
enum Glyph {
    Page,
    Folder,
    Disk,
    Disks,
    Cross,
    Printer,
    Door,
    ArrowLeft,
    ArrowRight,
    Scissors,
    Sheets,
    Clipboard,
    Lens,
    Swap,
    Lines,
    Play,
    Pause,
    Stop,
    Step,
    StepOver,
    StepIn,
    Dot,
    Dots,
    Eye,
    Glasses,
    Chip,
    Bars,
    Gear,
    Plug,
    Info,
    Reset,
    Bolt,
    Grid,
    Tree,
    Quote
};

// The name becomes the file name in both size folders, so it must be unique: a second entry of the
// same name would overwrite the first one's files.
struct IconSpec
{
    const char *name;
    Glyph glyph;
    QRgb colour;
};

const QRgb fileColour = qRgb(0x3b, 0x6e, 0xb5);
const QRgb editColour = qRgb(0x5a, 0x5a, 0x5a);
const QRgb viewColour = qRgb(0x2e, 0x8b, 0x57);
const QRgb debugColour = qRgb(0xc0, 0x6a, 0x12);
const QRgb breakColour = qRgb(0xc0, 0x20, 0x20);
const QRgb moduleColour = qRgb(0x6a, 0x3d, 0x9a);

// ActionIcons looks its images up by these names, so an entry renamed here has to be renamed in
// its table too. Shapes used twice differ by colour, as save and saveAs do.
const IconSpec icons[] = {
    {"newFile", Page, fileColour},
    {"openFile", Folder, fileColour},
    {"save", Disk, fileColour},
    {"saveAs", Disk, editColour},
    {"saveAll", Disks, fileColour},
    {"closeFile", Cross, fileColour},
    {"closeAll", Cross, editColour},
    {"print", Printer, fileColour},
    {"exit", Door, editColour},
    {"undo", ArrowLeft, editColour},
    {"redo", ArrowRight, editColour},
    {"cut", Scissors, editColour},
    {"copy", Sheets, editColour},
    {"paste", Clipboard, editColour},
    {"delete", Cross, breakColour},
    {"find", Lens, editColour},
    {"replace", Swap, editColour},
    {"refresh", Reset, fileColour},
    {"infoView", Info, viewColour},
    {"compileLog", Lines, viewColour},
    {"projectView", Tree, viewColour},
    {"codenavigator", Tree, fileColour},
    {"quickWatch", Eye, viewColour},
    {"watch", Glasses, viewColour},
    {"breakpointView", Dots, breakColour},
    {"evaluateFlash", Grid, viewColour},
    {"evaluateString", Quote, viewColour},
    {"searchResultsView", Lens, viewColour},
    {"flashSectorsView", Grid, moduleColour},
    {"startDebugSession", Play, debugColour},
    {"attachToRunningSystem", Plug, debugColour},
    {"stopDebugSession", Stop, debugColour},
    {"run", Play, viewColour},
    {"runToCursor", StepOver, viewColour},
    {"stepInTask", StepIn, debugColour},
    {"stepOver", StepOver, debugColour},
    {"stepEverywhere", Step, debugColour},
    {"pause", Pause, debugColour},
    {"reset", Reset, debugColour},
    {"restart", Play, moduleColour},
    {"toggleBreakpoint", Dot, breakColour},
    {"deleteAllBreakpoints", Cross, breakColour},
    {"enableAllBreakpoints", Dots, viewColour},
    {"disableAllBreakpoints", Dots, editColour},
    {"deleteBreakpoint", Dot, editColour},
    {"showBreakpointInEditor", Dot, fileColour},
    {"showInHex", Grid, editColour},
    {"showInDecimal", Lines, editColour},
    {"orvanStatus", Info, moduleColour},
    {"downloadOvu", Chip, moduleColour},
    {"abortDownload", Stop, moduleColour},
    {"eraseFlash", Bolt, moduleColour},
    {"compile", Gear, moduleColour},
    {"compileWithoutModule", Gear, editColour},
    {"abortCompile", Stop, breakColour},
    {"connect", Plug, moduleColour},
    {"options", Gear, editColour},
    {"about", Info, fileColour},
};

// Draws in white over a tile that is already painted. The coordinates lie between 3 and 21, so
// with half the pen width added the strokes end at 2 and 22, inside the tile's edges at 1 and 23.
// New shapes have to keep to that range.
void drawGlyph(QPainter &p, Glyph glyph)
{
    // Drawn on a 24-unit square; the painter is scaled to the icon size.
    const QColor white(Qt::white);
    // The width shrinks with the scale: 2 units are 2 pixels at size 24 and about 1.33 at size 16.
    p.setPen(QPen(white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // tile() leaves its colour in the brush, and outlines must not be filled with it: the
    // overlapping squares of Disks and Sheets show through each other only without a fill. Solid
    // shapes set a white brush in their own case.
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Page: p.drawPolygon(QPolygonF({{7, 4}, {14, 4}, {18, 8}, {18, 20}, {7, 20}})); break;
    case Folder: p.drawPolygon(QPolygonF({{4, 7}, {10, 7}, {12, 9}, {20, 9}, {20, 18}, {4, 18}})); break;
    case Disk:
        p.drawRect(QRectF(5, 5, 14, 14));
        p.drawRect(QRectF(9, 5, 6, 5));
        break;
    case Disks:
        p.drawRect(QRectF(4, 7, 12, 12));
        p.drawRect(QRectF(8, 4, 12, 12));
        break;
    case Cross:
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(17, 7), QPointF(7, 17));
        break;
    case Printer:
        p.drawRect(QRectF(5, 10, 14, 7));
        p.drawRect(QRectF(8, 5, 8, 5));
        break;
    case Door:
        p.drawRect(QRectF(7, 4, 10, 16));
        p.drawPoint(QPointF(14, 12));
        break;
    case ArrowLeft:
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
        p.drawPolyline(QPolygonF({{11, 7}, {6, 12}, {11, 17}}));
        break;
    case ArrowRight:
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
        p.drawPolyline(QPolygonF({{13, 7}, {18, 12}, {13, 17}}));
        break;
    case Scissors:
        p.drawEllipse(QPointF(8, 16), 3, 3);
        p.drawEllipse(QPointF(16, 16), 3, 3);
        p.drawLine(QPointF(10, 14), QPointF(17, 5));
        p.drawLine(QPointF(14, 14), QPointF(7, 5));
        break;
    case Sheets:
        p.drawRect(QRectF(5, 8, 9, 11));
        p.drawRect(QRectF(10, 4, 9, 11));
        break;
    case Clipboard:
        p.drawRect(QRectF(6, 6, 12, 14));
        p.drawRect(QRectF(9, 4, 6, 4));
        break;
    case Lens:
        p.drawEllipse(QPointF(10, 10), 5, 5);
        p.drawLine(QPointF(14, 14), QPointF(19, 19));
        break;
    case Swap:
        p.drawPolyline(QPolygonF({{5, 9}, {18, 9}, {15, 6}}));
        p.drawPolyline(QPolygonF({{19, 15}, {6, 15}, {9, 18}}));
        break;
    case Lines:
        for (int y = 7; y <= 17; y += 5)
            p.drawLine(QPointF(6, y), QPointF(18, y));
        break;
    case Play:
        p.setBrush(white);
        p.drawPolygon(QPolygonF({{8, 5}, {18, 12}, {8, 19}}));
        break;
    case Pause:
        p.drawLine(QPointF(9, 6), QPointF(9, 18));
        p.drawLine(QPointF(15, 6), QPointF(15, 18));
        break;
    case Stop:
        p.setBrush(white);
        p.drawRect(QRectF(7, 7, 10, 10));
        break;
    case Step:
        p.drawLine(QPointF(12, 4), QPointF(12, 16));
        p.drawPolyline(QPolygonF({{8, 12}, {12, 16}, {16, 12}}));
        p.drawLine(QPointF(7, 20), QPointF(17, 20));
        break;
    case StepOver: {
        QPainterPath arc;
        arc.moveTo(5, 14);
        // Both control points lie at y 4, but the curve rises only three quarters of the way there
        // from 14: its top is at 14 - 0.75 * 10 = 6.5.
        arc.cubicTo(5, 4, 19, 4, 19, 14);
        p.drawPath(arc);
        p.drawPolyline(QPolygonF({{15, 12}, {19, 15}, {21, 11}}));
        break;
    }
    case StepIn:
        p.drawLine(QPointF(6, 12), QPointF(16, 12));
        p.drawPolyline(QPolygonF({{12, 8}, {16, 12}, {12, 16}}));
        p.drawLine(QPointF(19, 5), QPointF(19, 19));
        break;
    case Dot:
        p.setBrush(white);
        p.drawEllipse(QPointF(12, 12), 5, 5);
        break;
    case Dots:
        p.setBrush(white);
        p.drawEllipse(QPointF(8, 8), 3, 3);
        p.drawEllipse(QPointF(16, 16), 3, 3);
        break;
    case Eye:
        p.drawEllipse(QPointF(12, 12), 7, 4);
        // The outline comes before the brush turns white; filled, it would leave a white pupil on
        // a white eye.
        p.setBrush(white);
        p.drawEllipse(QPointF(12, 12), 2, 2);
        break;
    case Glasses:
        p.drawEllipse(QPointF(8, 13), 3.5, 3.5);
        p.drawEllipse(QPointF(16, 13), 3.5, 3.5);
        p.drawLine(QPointF(11.5, 13), QPointF(12.5, 13));
        break;
    case Chip:
        p.drawRect(QRectF(7, 7, 10, 10));
        for (int i = 9; i <= 15; i += 3) {
            p.drawLine(QPointF(i, 4), QPointF(i, 7));
            p.drawLine(QPointF(i, 17), QPointF(i, 20));
        }
        break;
    case Bars:
        for (int x = 7; x <= 17; x += 5)
            p.drawLine(QPointF(x, 18), QPointF(x, 8 + (x % 3) * 2));
        break;
    case Gear:
        p.drawEllipse(QPointF(12, 12), 4, 4);
        for (int i = 0; i < 8; ++i) {
            // Eight teeth, 45 degrees apart, from radius 6 to radius 8. For i = 2 the angle is 90
            // degrees and the tooth runs from (12, 18) to (12, 20), downwards because y grows
            // down.
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(12 + 6 * std::cos(a), 12 + 6 * std::sin(a)), QPointF(12 + 8 * std::cos(a), 12 + 8 * std::sin(a)));
        }
        break;
    case Plug:
        p.drawRect(QRectF(8, 9, 8, 7));
        p.drawLine(QPointF(10, 5), QPointF(10, 9));
        p.drawLine(QPointF(14, 5), QPointF(14, 9));
        p.drawLine(QPointF(12, 16), QPointF(12, 20));
        break;
    case Info:
        p.drawLine(QPointF(12, 10), QPointF(12, 18));
        p.setBrush(white);
        p.drawEllipse(QPointF(12, 6), 1, 1);
        break;
    case Reset:
        // QPainter counts angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc runs from 60 to 340 degrees and leaves a gap of 80 on the right; the arrow head
        // sits at its starting end, near (15, 6.8).
        p.drawArc(QRectF(6, 6, 12, 12), 60 * 16, 280 * 16);
        p.drawPolyline(QPolygonF({{15, 4}, {16, 7}, {13, 8}}));
        break;
    case Bolt:
        p.setBrush(white);
        p.drawPolygon(QPolygonF({{13, 3}, {7, 13}, {12, 13}, {10, 21}, {17, 10}, {12, 10}}));
        break;
    case Grid:
        for (int i = 6; i <= 18; i += 6) {
            p.drawLine(QPointF(6, i), QPointF(18, i));
            p.drawLine(QPointF(i, 6), QPointF(i, 18));
        }
        break;
    case Tree:
        p.drawLine(QPointF(7, 5), QPointF(7, 18));
        p.drawLine(QPointF(7, 11), QPointF(15, 11));
        p.drawLine(QPointF(7, 18), QPointF(15, 18));
        p.drawRect(QRectF(15, 9, 4, 4));
        p.drawRect(QRectF(15, 16, 4, 4));
        break;
    case Quote:
        p.drawLine(QPointF(8, 6), QPointF(8, 11));
        p.drawLine(QPointF(12, 6), QPointF(12, 11));
        p.drawLine(QPointF(6, 16), QPointF(18, 16));
        break;
    }
}

// Makes one square icon. The painter is scaled once, so the same 24-unit drawing serves both
// sizes: the factor is 1 for 24 pixels and 2/3 for 16.
QImage tile(int size, QRgb colour, Glyph glyph)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage holds arbitrary pixels, which would otherwise show in the corners outside the
    // rounded tile.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    // Without a pen the tile keeps its exact 22 by 22 units. The glyph has to follow the tile,
    // which would cover it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(colour));
    p.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
    drawGlyph(p, glyph);
    return image;
}

// Connection faces: a round face with a mouth that smiles online, frowns offline and is flat
// while busy.
QImage face(QRgb colour, int mouth)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(colour));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(5.5, 6), 1, 1);
    p.drawEllipse(QPointF(10.5, 6), 1, 1);
    // Filling a path closes it with a straight line, so the black left from the eyes would make
    // the mouth a solid shape.
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(4.5, 10.5);
    // mouth is 1, 0 or -1 and puts the control point at y 13, 10.5 or 8. As y grows downwards, 13
    // pulls the middle of the line down and 8 pulls it up.
    path.quadTo(8, 10.5 + mouth * 2.5, 11.5, 10.5);
    p.drawPath(path);
    return image;
}

// The warning sign of the download-speed tooltips: a yellow triangle with an exclamation mark.
QImage warningSign()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0xf0, 0xc0, 0x20));
    p.drawPolygon(QPolygonF({{8, 1.5}, {15, 14.5}, {1, 14.5}}));
    p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 6), QPointF(8, 10));
    p.drawPoint(QPointF(8, 12.5));
    return image;
}

// Smaller discs are painted over larger ones, so the order counts: diameters 60, 32 and 16 leave
// bands 14 and 8 pixels wide round a core of 16.
QImage logo()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(moduleColour));
    p.drawEllipse(QRectF(2, 2, 60, 60));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(16, 16, 32, 32));
    p.setBrush(QColor(moduleColour));
    p.drawEllipse(QRectF(24, 24, 16, 16));
    return image;
}

// Writes the PNG and its prepared pixels and adds both names to files only when both are written,
// so the resource list gets no entry for an image that failed. A folder that cannot be made shows
// up as a failed save.
bool save(const QImage &image, const QString &folder, const QString &relative, QStringList &files)
{
    const QString path = folder + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    // Beside the file, the pixels exactly as the program's image reader gives them back.
    QImageReader reader(path, "png");
    const QImage read = reader.read();
    QFile pixels(PreparedImage::resourceOf(path));
    // The pixels come from the image read back, not from the one just drawn, since the reader may
    // choose another pixel format. Writing is buffered, so a full disk may show up only in
    // flush().
    if (read.isNull() || !pixels.open(QIODevice::WriteOnly) || pixels.write(PreparedImage::encode(read)) < 0
        || !pixels.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(pixels.fileName()));
        return false;
    }
    // The list lies in the output folder and needs relative names. resourceOf() has to change the
    // full and the relative path alike, or the entry would miss the file.
    files << relative << PreparedImage::resourceOf(relative);
    return true;
}

} // namespace

// Goes on drawing after a failure, so that one run reports each image that could not be written;
// the exit code is then 1. A wrong argument count ends with 2 before anything is written.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output-folder\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QStringList files;
    bool ok = true;
    for (const IconSpec &icon : icons) {
        for (int size : {16, 24}) {
            // The one size argument replaces both %1 marks: size 16 and the name save give
            // icons/16x16/save.png.
            const QString relative = QStringLiteral("icons/%1x%1/%2.png").arg(size).arg(QLatin1String(icon.name));
            // save() stands before && so that it runs even when ok is already false; the other way
            // round the first failure would skip the remaining files.
            ok = save(tile(size, icon.colour, icon.glyph), folder, relative, files) && ok;
        }
    }
    ok = save(face(qRgb(0x40, 0xc0, 0x40), 1), folder, QStringLiteral("on_smile.png"), files) && ok;
    ok = save(face(qRgb(0xd0, 0x40, 0x40), -1), folder, QStringLiteral("off_smile.png"), files) && ok;
    ok = save(face(qRgb(0xe0, 0xc0, 0x30), 0), folder, QStringLiteral("busy_smile.png"), files) && ok;
    ok = save(logo(), folder, QStringLiteral("dunvik_logo.png"), files) && ok;
    ok = save(warningSign(), folder, QStringLiteral("icons/warning_16px.png"), files) && ok;

    // The list comes last, as it needs the names collected by save() and the folder made there. It
    // is written even when some images failed, without those.
    QFile list(folder + QStringLiteral("/orvanide.qrc"));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream out(&list);
    out << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const QString &file : files)
        out << "  <file>" << file << "</file>\n";
    out << "</qresource>\n</RCC>\n";
    return ok ? 0 : 1;
}
