/*
 * Runs a memory viewer's save command with answers supplied by the test and checks the files,
 * error signals and remembered settings it leaves behind. AnsweredViewer overrides the two
 * question methods, so slotSaveInFile runs without opening a dialog and the test can see in which
 * order the questions and the file access happen. Most results are compared with goldenBlock,
 * either through stored golden files or through decoders written here, so a mistake in the writer
 * is not repeated in the check. All tests write into one temporary folder, so each uses file names
 * of its own. One test leaves the overrides out and operates the real dialogs.
 */
#include "ModalAnswer.h"
#include "ShownText.h"
#include "views/BmpSizeDialog.h"
#include "views/MemoryViewer.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// The save questions answered by the test: the target and filter, then the bitmap's size.
// While the size is asked it notes what the folder holds, to show nothing is written yet.
class AnsweredViewer : public MemoryViewer
{
public:
    // Besides being the answer to askSaveTarget, this path is read by askBitmapSize, so it has to
    // be set before slotSaveInFile is called.
    QString target;
    // A plain int rather than the viewer's enum, so that a test can also answer with a value
    // outside the four formats, such as -1.
    int filter = 0;
    bool acceptTarget = true;
    bool acceptSize = true;
    int width = 0;
    int height = 0;
    // Counts calls to askBitmapSize over the viewer's lifetime: 0 shows that the save ended before
    // the question, 1 that it was not asked again after a refused size.
    int sizeQuestions = 0;
    QByteArray targetDuringSizeQuestion;
    bool targetExistedDuringSizeQuestion = false;

protected:
    // Fills both outputs even when acceptTarget is false. A cancelled test therefore also shows
    // that the viewer ignores the values of a declined question.
    bool askSaveTarget(QString &file, int &filterIndex) override
    {
        file = target;
        filterIndex = filter;
        return acceptTarget;
    }

    // Looks at the target before answering, because this is the one moment when the test runs in
    // the middle of a save. The local QFile is closed on return, so it does not hold the target
    // open while the viewer writes.
    bool askBitmapSize(int &w, int &h) override
    {
        ++sizeQuestions;
        QFile file(target);
        // Existence is noted apart from the contents, since an empty file and a missing one would
        // both leave an empty byte array.
        targetExistedDuringSizeQuestion = file.exists();
        if (file.open(QIODevice::ReadOnly))
            targetDuringSizeQuestion = file.readAll();
        w = width;
        h = height;
        return acceptSize;
    }
};

// A file that cannot be opened gives the same empty result as an empty file. Tests that care about
// the difference check QFileInfo::exists as well.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A block with printable and unprintable bytes in both halves of the code page, two full lines
// and a part, at an address that passes 4 GB within it.
QByteArray goldenBlock()
{
    // The length is given because the block contains a zero byte, at which a plain C string would
    // end. The literal is split after \xae because the D of "Dump" is a hex digit and would
    // otherwise become part of the escape. The pieces hold 16, 16 and 8 bytes, so each piece is
    // one line of a 16-byte dump; change the 40 along with them.
    return QByteArray("Orvan\x00\x01\x1f\x20\x7e\x7f\x80\x9f\xa0\xad\xae"
                      "Dump of flash: \xff"
                      "\xc4\xd6\xdc\xe4\xf6\xfc\xdf\x09",
                      40);
}
// Sixteen bytes below the 32-bit limit, so the second dump line wraps round: the lines start at
// FFFFFFF0, 00000000 and 00000010.
const quint32 goldenStart = 0xFFFFFFF0u;

// Printable as the file's reader sees it: the visible ASCII range and the Latin-1 letters and
// signs, but not the soft hyphen.
bool printable(uchar b)
{
    // The gap from 0x7f to 0x9f holds DEL and the C1 control codes. No upper bound is needed for
    // the second range, as a uchar ends at 0xff, which counts as printable.
    return (b >= 0x20 && b <= 0x7e) || (b >= 0xa0 && b != 0xad);
}

// Makes the readable companion that goldenFiles stores beside each golden file when it updates
// them, so that changes to binary files can be followed as text. Each line has an eight-digit
// offset, 16 byte columns and a text column; an empty input gives an empty string.
QString hexDump(const QByteArray &bytes)
{
    QString dump;
    for (int line = 0; line < bytes.size(); line += 16) {
        dump += QStringLiteral("%1 ").arg(line, 8, 16, QLatin1Char('0'));
        // Runs to 16 even on a short last line and fills the missing bytes with three blanks,
        // which keeps the text column aligned.
        for (int i = line; i < line + 16; ++i)
            dump += i < bytes.size() ? QStringLiteral(" %1").arg(uchar(bytes.at(i)), 2, 16, QLatin1Char('0')) : QStringLiteral("   ");
        dump += QLatin1String("  |");
        // Stops at the end of the data, unlike the loop above, because nothing follows the text
        // column that would need alignment. Bytes from 0x7f up become dots, so the dump stays pure
        // ASCII.
        for (int i = line; i < qMin(line + 16, bytes.size()); ++i)
            dump += printable(uchar(bytes.at(i))) && uchar(bytes.at(i)) < 0x7f ? QLatin1Char(bytes.at(i)) : QLatin1Char('.');
        dump += QLatin1String("|\n");
    }
    return dump;
}

// Does no bounds check: the caller must make sure that four bytes exist from the given offset. The
// highest offset used is 58, which ends at byte 62, the minimum size decodeMonochromeBmp asks for
// first.
quint32 le32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// Needs two bytes from the given offset, under the same condition as le32.
quint16 le16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// Reads a 1-bit Windows bitmap from its headers, apart from the code that wrote it: the pixel
// rows as "#" for black and "." for white, top row first.
QStringList decodeMonochromeBmp(const QByteArray &file, QString &problem)
{
    // 62 bytes are the 14-byte file header, the 40-byte info header and two colour table entries
    // of 4 bytes. This test has to come first, since the header reads below rely on that size. On
    // any failure the reason goes into problem and the list is empty; on success problem is left
    // as the caller passed it.
    if (file.size() < 62 || !file.startsWith("BM")) {
        problem = QStringLiteral("no bitmap header");
        return {};
    }
    const quint32 pixelOffset = le32(file, 10);
    const int width = static_cast<int>(le32(file, 18));
    // Read as signed, because a negative height marks a top-down bitmap in this format. The height
    // <= 0 test below turns those away, as the row loop assumes bottom-up order.
    const int height = static_cast<int>(le32(file, 22));
    // In order: the stored file size, the info header size, one colour plane, one bit per pixel
    // and no compression.
    if (le32(file, 2) != quint32(file.size()) || le32(file, 14) != 40 || le16(file, 26) != 1 || le16(file, 28) != 1
        || le32(file, 30) != 0 || width <= 0 || height <= 0) {
        problem = QStringLiteral("not an uncompressed bottom-up 1-bit bitmap");
        return {};
    }
    // The fourth byte of a colour entry is reserved, so it is masked off. Entry 0 must be white
    // and entry 1 black, which makes a set bit a black pixel.
    const quint32 white = le32(file, 54) & 0xffffff;
    const quint32 black = le32(file, 58) & 0xffffff;
    if (white != 0xffffff || black != 0) {
        problem = QStringLiteral("colour table is not white, black");
        return {};
    }
    // Bitmap rows are padded to a multiple of 4 bytes. A width of 20 gives 51 / 32 = 1, so 4
    // bytes; a width of 33 gives 64 / 32 = 2, so 8 bytes.
    const int stride = (width + 31) / 32 * 4;
    if (pixelOffset + quint32(stride * height) > quint32(file.size())) {
        problem = QStringLiteral("pixel rows cut short");
        return {};
    }
    QStringList rows;
    for (int y = 0; y < height; ++y) {
        // The last stored row is the top of the picture. With a height of 8, y = 0 reads stored
        // row 7 and y = 7 reads stored row 0.
        const char *row = file.constData() + pixelOffset + (height - 1 - y) * stride;
        QString text;
        for (int x = 0; x < width; ++x)
            text += (uchar(row[x / 8]) >> (7 - x % 8)) & 1 ? QLatin1Char('#') : QLatin1Char('.');
        rows << text;
    }
    return rows;
}

// What the bytes are meant to show: bit 7 of a byte leftmost, a set bit black.
QStringList expectedPixels(const QByteArray &bytes, int width, int height)
{
    // Rows in the block start on a whole byte but have no 4-byte padding: 20 pixels take 27 / 8 =
    // 3 bytes, and the low 4 bits of the third are not shown. The caller must pass a size the
    // block can fill, that is rowBytes * height bytes at most.
    const int rowBytes = (width + 7) / 8;
    QStringList rows;
    for (int y = 0; y < height; ++y) {
        QString text;
        for (int x = 0; x < width; ++x)
            text += (uchar(bytes.at(y * rowBytes + x / 8)) >> (7 - x % 8)) & 1 ? QLatin1Char('#') : QLatin1Char('.');
        rows << text;
    }
    return rows;
}

// Files larger than the limit cannot be written by this process while the guard lives, the way
// a full disk refuses them.
class FileSizeLimit
{
public:
    // The limit applies to the whole process, so the guard should enclose little more than the
    // save under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error that the viewer can report. It is set before the limit is
        // lowered, so the limit does not apply with the default action in place.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Starts from the old values so that the hard limit stays as it was. An unprivileged
        // process may raise its soft limit again up to the hard one, which the destructor depends
        // on.
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // Undoes the constructor in reverse order: the limit is lifted before the signal gets its
        // old handling back.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

// The four save formats of the memory viewer, byte for byte against golden files and read back
// by readers of their own; the bitmap's size rules, and saves that fail.
class TestMemoryViewerSave : public QObject
{
    Q_OBJECT
private:
    // Shared by all test functions and deleted with its contents when the test object goes. Files
    // from earlier tests and data rows are still there when a later one runs.
    QTemporaryDir m_folder;

    QString golden(const QString &name)
    {
        // ORVAN_SOURCE_DIR has to be defined by the build as a string literal, since it is joined
        // to the path by the compiler.
        return QStringLiteral(ORVAN_SOURCE_DIR "/tests/views/data/") + name;
    }

    // Saves goldenBlock with a fresh viewer and returns what ended up on disk. Width and height
    // matter just for the bitmap, where they answer the size question; the defaults of 0 would be
    // refused there. The target name depends on the filter alone, so repeated calls for one format
    // save over the same file.
    QByteArray saveGolden(int filter, int width = 0, int height = 0)
    {
        AnsweredViewer viewer;
        viewer.setData(goldenBlock(), goldenStart);
        viewer.target = m_folder.filePath(QStringLiteral("saved-%1").arg(filter));
        viewer.filter = filter;
        viewer.width = width;
        viewer.height = height;
        // Errors are printed, not asserted, because QCOMPARE and QVERIFY return from the function
        // they stand in and cannot be used in one that returns a value.
        QSignalSpy errors(&viewer, &MemoryViewer::signalError);
        viewer.slotSaveInFile();
        if (!errors.isEmpty())
            qWarning() << errors;
        return readFile(viewer.target);
    }

private slots:
    void initTestCase()
    {
        // Qt Test runs initTestCase before the other tests and skips them if it fails, so none of
        // them works without a folder.
        QVERIFY(m_folder.isValid());
    }

    void goldenFiles_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("name");
        QTest::newRow("Binary") << int(MemoryViewer::FilterBinary) << "memory-block.bin";
        QTest::newRow("Hex") << int(MemoryViewer::FilterHex) << "memory-block-hex.txt";
        QTest::newRow("ASCII/Hex") << int(MemoryViewer::FilterAsciiHex) << "memory-block-asciihex.txt";
        QTest::newRow("Bitmap") << int(MemoryViewer::FilterBitmap) << "memory-block.bmp";
    }

    void goldenFiles()
    {
        QFETCH(int, filter);
        QFETCH(QString, name);
        // 20 x 8 pixels use 3 * 8 = 24 of the 40 bytes and give rows that end within a byte, so
        // the golden bitmap covers padding too.
        const QByteArray written = saveGolden(filter, 20, 8);
        QVERIFY(!written.isEmpty());
        // With this variable set, the current output replaces the golden files and the comparison
        // below then reads what was just written. Such a run records the output instead of testing
        // it, so the changed hexdump files need to be looked at.
        if (qEnvironmentVariableIsSet("ORVAN_UPDATE_GOLDEN")) {
            QFile file(golden(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(written);
            QFile dump(golden(name + QStringLiteral(".hexdump")));
            QVERIFY(dump.open(QIODevice::WriteOnly));
            // Both files are closed at the end of this block, which flushes them before the golden
            // file is read again.
            dump.write(hexDump(written).toLatin1());
        }
        QCOMPARE(written, readFile(golden(name)));
    }

    void binaryIsTheBlock()
    {
        QCOMPARE(saveGolden(MemoryViewer::FilterBinary), goldenBlock());
    }

    // Read back digit by digit: every byte in order, 16 a line, each line closed by CR LF.
    void hexTextReadsBack()
    {
        const QByteArray text = saveGolden(MemoryViewer::FilterHex);
        QVERIFY(text.endsWith("\r\n"));
        QList<QByteArray> lines = text.split('\n');
        // The text ends with a line feed, so split leaves an empty last piece. Taking it off keeps
        // it from being counted as a line.
        QCOMPARE(lines.takeLast(), QByteArray());
        QByteArray bytes;
        for (int i = 0; i < lines.size(); ++i) {
            QByteArray line = lines.at(i);
            QVERIFY2(line.endsWith('\r'), "CR LF line ends");
            line.chop(1);
            // Each byte takes three characters, two digits and a blank, and the blank is there
            // after the last byte as well. A full line has 48 characters.
            QCOMPARE(line.size() % 3, 0);
            // The last line holds 40 % 16 = 8 bytes. This expectation needs a block that does not
            // end on a full line, as the remainder would then be 0.
            QCOMPARE(line.size() / 3, i + 1 < lines.size() ? 16 : goldenBlock().size() % 16);
            for (int at = 0; at < line.size(); at += 3) {
                QCOMPARE(line.at(at + 2), ' ');
                const QByteArray digits = line.mid(at, 2);
                QCOMPARE(digits, digits.toUpper());
                bool ok = false;
                bytes += char(digits.toUInt(&ok, 16));
                QVERIFY(ok);
            }
        }
        QCOMPARE(bytes, goldenBlock());
    }

    // Read back column by column: the address of each line (passing 4 GB), the bytes, and the
    // characters in the 8-bit code page, one byte each, full lines 77 characters long.
    void asciiHexReadsBack()
    {
        const QByteArray text = saveGolden(MemoryViewer::FilterAsciiHex);
        QList<QByteArray> lines = text.split('\n');
        QCOMPARE(lines.takeLast(), QByteArray());
        const QByteArray block = goldenBlock();
        // 40 bytes at 16 a line make two full lines and one of 8 bytes.
        QCOMPARE(lines.size(), 3);
        for (int i = 0; i < lines.size(); ++i) {
            QByteArray line = lines.at(i);
            QVERIFY(line.endsWith('\r'));
            line.chop(1);
            const QByteArray part = block.mid(16 * i, 16);
            // The characters start at column 61: 2 for 0X, 8 for the address, 2 blanks, 16 cells
            // of 3 and 1 blank. Full lines have 61 + 16 = 77 characters, the last one 61 + 8 = 69.
            QCOMPARE(line.size(), 61 + part.size());
            QVERIFY(line.startsWith("0X"));
            bool ok = false;
            // The sum is meant to overflow in 32 bits: for i = 1, FFFFFFF0 + 10 gives 0.
            QCOMPARE(line.mid(2, 8).toUInt(&ok, 16), quint32(goldenStart + 16u * quint32(i)));
            QVERIFY(ok);
            QCOMPARE(line.mid(2, 8), line.mid(2, 8).toUpper());
            QCOMPARE(line.mid(10, 2), QByteArray("  "));
            // Goes through all 16 cells on the short line too, where the missing bytes must be
            // blanks so that the characters stay in their column.
            for (int c = 0; c < 16; ++c) {
                const QByteArray cell = line.mid(12 + 3 * c, 3);
                if (c < part.size())
                    QCOMPARE(cell, part.mid(c, 1).toHex().toUpper() + ' ');
                else
                    QCOMPARE(cell, QByteArray("   "));
            }
            QCOMPARE(line.at(60), ' ');
            QByteArray characters;
            for (const char b : part)
                characters += printable(uchar(b)) ? b : '.';
            QCOMPARE(line.mid(61), characters);
        }
        // One more than 77, since the lines in the list still have their carriage return; it was
        // chopped from a copy.
        QCOMPARE(lines.first().size(), 78);
    }

    // The picture as its headers and rows say, and as the toolkit reads it.
    void bitmapReadsBack_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("whole bytes") << 16 << 2;
        QTest::newRow("part of a byte per row") << 20 << 8;
        QTest::newRow("one pixel") << 1 << 1;
        // 320 pixels are 40 bytes, the entire block in a single row.
        QTest::newRow("whole block") << 320 << 1;
    }

    void bitmapReadsBack()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const QByteArray file = saveGolden(MemoryViewer::FilterBitmap, width, height);
        QString problem;
        const QStringList rows = decodeMonochromeBmp(file, problem);
        // Checked before the rows are compared, so that a bad header is reported by its reason and
        // not as an empty list.
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QStringList expected = expectedPixels(goldenBlock(), width, height);
        QCOMPARE(rows, expected);

        QImage image;
        QVERIFY(image.loadFromData(file, "BMP"));
        QCOMPARE(image.size(), QSize(width, height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // QImage::pixel puts an alpha value in the top byte, which has to go before the
                // colour is compared.
                const QRgb pixel = image.pixel(x, y) & 0xffffff;
                QCOMPARE(pixel, expected.at(y).at(x) == QLatin1Char('#') ? 0u : 0xffffffu);
            }
        }
    }

    // Sizes that the block cannot fill, or that are no size at all, are refused with a message;
    // nothing is written and an earlier file stays.
    void bitmapSizeRules_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("error");
        // 64 pixels are 8 bytes a row, and 5 rows use exactly the 40 bytes. An empty error text
        // marks a size that must be accepted.
        QTest::newRow("fits exactly") << 64 << 5 << QString();
        QTest::newRow("one row too many") << 64 << 6
                                          << "A bitmap of 64 x 6 pixels needs 48 bytes, but the block holds only 40 bytes.";
        // The single extra pixel starts a new byte: (321 + 7) / 8 = 41.
        QTest::newRow("one pixel too wide") << 321 << 1
                                            << "A bitmap of 321 x 1 pixels needs 41 bytes, but the block holds only 40 bytes.";
        // (2147483647 + 7) / 8 is 268435456 bytes a row, and that times 2147483647 rows gives the
        // number in the message. Both the rounding up and the product go beyond a 32-bit int, so
        // this row fails if the size is worked out in one.
        QTest::newRow("huge") << 2147483647 << 2147483647
                              << "A bitmap of 2147483647 x 2147483647 pixels needs 576460752034988032 bytes, but the block holds only 40 bytes.";
        QTest::newRow("no width") << 0 << 5 << "The bitmap needs a width and a height greater than 0.";
        QTest::newRow("negative height") << 8 << -1 << "The bitmap needs a width and a height greater than 0.";
    }

    void bitmapSizeRules()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, error);
        AnsweredViewer viewer;
        viewer.setData(goldenBlock(), 0);
        viewer.target = m_folder.filePath(QStringLiteral("rules.bmp"));
        // The name is the same for each data row, so a picture saved by an earlier row is cleared
        // away first.
        QFile::remove(viewer.target);
        {
            QFile earlier(viewer.target);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            // The inner block closes the file, so this text is on disk before the viewer starts to
            // save.
            earlier.write("earlier picture");
        }
        viewer.filter = MemoryViewer::FilterBitmap;
        viewer.width = width;
        viewer.height = height;
        QSignalSpy errors(&viewer, &MemoryViewer::signalError);
        viewer.slotSaveInFile();
        QCOMPARE(viewer.sizeQuestions, 1);
        if (error.isEmpty()) {
            QVERIFY(errors.isEmpty());
            QString problem;
            QCOMPARE(decodeMonochromeBmp(readFile(viewer.target), problem), expectedPixels(goldenBlock(), width, height));
        } else {
            QCOMPARE(errors.size(), 1);
            QCOMPARE(errors.first().first().toString(), error);
            QCOMPARE(readFile(viewer.target), QByteArray("earlier picture"));
        }
        // Looks for any file with "rules" in its name, so a partial or temporary file left beside
        // the target would show up here.
        QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files).filter(QStringLiteral("rules")),
                 QStringList{QStringLiteral("rules.bmp")});
    }

    // The size is asked before the target is touched: a cancelled question leaves no empty
    // file, and a new file appears only once the size is confirmed.
    void bitmapTargetWrittenOnlyAfterTheSize()
    {
        AnsweredViewer viewer;
        viewer.setData(goldenBlock(), 0);
        viewer.target = m_folder.filePath(QStringLiteral("later.bmp"));
        viewer.filter = MemoryViewer::FilterBitmap;
        viewer.width = 8;
        viewer.height = 4;
        // First pass: the target is accepted but the size question is cancelled. The same viewer
        // and target are used again below, so the second pass also starts without a file.
        viewer.acceptSize = false;
        viewer.slotSaveInFile();
        QCOMPARE(viewer.sizeQuestions, 1);
        QVERIFY(!QFileInfo::exists(viewer.target));
        QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files).filter(QStringLiteral("later")), QStringList());

        viewer.acceptSize = true;
        viewer.slotSaveInFile();
        QVERIFY(!viewer.targetExistedDuringSizeQuestion);
        QVERIFY(QFileInfo::exists(viewer.target));

        // Over an earlier file: it is still the old one while the size is asked.
        viewer.width = 16;
        viewer.slotSaveInFile();
        QVERIFY(viewer.targetExistedDuringSizeQuestion);
        QString problem;
        // The second save made a picture 8 wide and 4 high. Finding it during the third question,
        // with 16 set as the new width, shows that the old contents were still in place.
        QCOMPARE(decodeMonochromeBmp(viewer.targetDuringSizeQuestion, problem).size(), 4);
        QCOMPARE(decodeMonochromeBmp(viewer.targetDuringSizeQuestion, problem).first().size(), 8);
        QCOMPARE(decodeMonochromeBmp(readFile(viewer.target), problem).first().size(), 16);
    }

    // A write that fails half way (the disk refuses more bytes) is reported, and the earlier
    // file under that name is kept as it was, for every format.
    void failedWriteKeepsTheEarlierFile_data()
    {
        QTest::addColumn<int>("filter");
        QTest::newRow("Binary") << int(MemoryViewer::FilterBinary);
        QTest::newRow("Hex") << int(MemoryViewer::FilterHex);
        QTest::newRow("ASCII/Hex") << int(MemoryViewer::FilterAsciiHex);
        QTest::newRow("Bitmap") << int(MemoryViewer::FilterBitmap);
    }

    void failedWriteKeepsTheEarlierFile()
    {
        QFETCH(int, filter);
        AnsweredViewer viewer;
        // Large enough that each format goes far beyond the 4096-byte limit set below; the binary
        // file alone is 200000 bytes.
        viewer.setData(QByteArray(200000, '\x5a'), 0);
        viewer.target = m_folder.filePath(QStringLiteral("full-disk"));
        {
            QFile earlier(viewer.target);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("the earlier dump");
        }
        viewer.filter = filter;
        // 1600 pixels are 200 bytes a row, and 1000 rows need exactly the 200000 bytes. The size
        // is therefore accepted and the bitmap fails in writing, not in the size check.
        viewer.width = 1600;
        viewer.height = 1000;
        QSignalSpy errors(&viewer, &MemoryViewer::signalError);
        {
            // The scope ends right after the save, so the limit is gone before the checks and any
            // output of the test itself.
            FileSizeLimit limit(4096);
            viewer.slotSaveInFile();
        }
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("Cannot write file %1").arg(viewer.target));
        QCOMPARE(readFile(viewer.target), QByteArray("the earlier dump"));
        QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files).filter(QStringLiteral("full-disk")),
                 QStringList{QStringLiteral("full-disk")});
    }

    // The error names the target as written, also one that looks like markup; the log reads
    // its lines as markup.
    void targetThatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain name") << "missing";
        QTest::newRow("name like markup") << "<font size=7 color=red>FLASH ERASED<font size=1>";
    }
    void targetThatCannotBeOpened()
    {
        QFETCH(QString, folder);
        AnsweredViewer viewer;
        viewer.setData(goldenBlock(), 0);
        const QString missingFolder = m_folder.filePath(folder);
        viewer.target = missingFolder + QStringLiteral("/dump.bin");
        // The bitmap format is chosen because it has a second question. The count of 0 below shows
        // that an unusable target is reported before the size is asked, while
        // bitmapTargetWrittenOnlyAfterTheSize requires that this early attempt leaves no file
        // behind.
        viewer.filter = MemoryViewer::FilterBitmap;
        QSignalSpy errors(&viewer, &MemoryViewer::signalError);
        viewer.slotSaveInFile();
        QCOMPARE(errors.size(), 1);
        // The message is compared after being read as rich text, so a folder name with tags in it
        // has to come out character for character. A name put in unescaped would lose its tags
        // here.
        QCOMPARE(shownText(errors.first().first().toString(), Qt::RichText),
                 QStringLiteral("Cannot open file %1").arg(viewer.target));
        QCOMPARE(viewer.sizeQuestions, 0);
        QVERIFY(!QFileInfo::exists(missingFolder));
        // The folder is remembered all the same, and the filter that was chosen.
        QCOMPARE(viewer.saveDirectory(), missingFolder);
        QCOMPARE(viewer.fileFilterIndex(), int(MemoryViewer::FilterBitmap));
    }

    void cancelledOrUnknownChoiceWritesNothing()
    {
        AnsweredViewer viewer;
        viewer.setData(goldenBlock(), 0);
        // Values unlike anything the save would set, so that a change made by the cancelled save
        // would be noticed.
        viewer.setSaveDirectory(QStringLiteral("/kept"));
        viewer.setFileFilterIndex(2);
        viewer.target = m_folder.filePath(QStringLiteral("never"));
        viewer.acceptTarget = false;
        viewer.slotSaveInFile();
        QVERIFY(!QFileInfo::exists(viewer.target));
        QCOMPARE(viewer.saveDirectory(), QStringLiteral("/kept"));
        QCOMPARE(viewer.fileFilterIndex(), 2);

        viewer.acceptTarget = true;
        // An accepted target with an unknown filter writes nothing, yet the filter and the folder
        // are remembered, in contrast to the cancelled question above.
        viewer.filter = -1;
        viewer.slotSaveInFile();
        QVERIFY(!QFileInfo::exists(viewer.target));
        QCOMPARE(viewer.fileFilterIndex(), -1);
        QCOMPARE(viewer.saveDirectory(), m_folder.path());

        viewer.filter = MemoryViewer::FilterBinary;
        // With an empty block even a valid target and format leave no file.
        viewer.setData(QByteArray(), 0);
        viewer.slotSaveInFile();
        QVERIFY(!QFileInfo::exists(viewer.target));
    }

    // The real dialogs, answered from a timer: the file dialog offers the four formats with the
    // remembered one chosen and starts in the remembered folder; the size dialog takes numbers.
    void realDialogs()
    {
        MemoryViewer viewer;
        viewer.setData(goldenBlock(), goldenStart);
        viewer.setSaveDirectory(m_folder.path());
        viewer.setFileFilterIndex(MemoryViewer::FilterAsciiHex);
        const QString target = m_folder.filePath(QStringLiteral("through-dialogs.bmp"));
        QStringList offered;
        QString preselected;
        QString startFolder;
        bool saving = false;
        // Both answers are prepared before slotSaveInFile, which does not return until its dialogs
        // are closed. The lambdas write to local variables by reference, so those must live until
        // the save is over.
        answerNextModal<QFileDialog>([&](QFileDialog *dialog) {
            offered = dialog->nameFilters();
            preselected = dialog->selectedNameFilter();
            startFolder = dialog->directory().absolutePath();
            saving = dialog->acceptMode() == QFileDialog::AcceptSave;
            // The filter constants serve as positions in the dialog's list of name filters, so the
            // enum and that list have to stay in the same order.
            dialog->selectNameFilter(offered.value(MemoryViewer::FilterBitmap));
            dialog->selectFile(target);
            // QFileDialog::accept is protected, but as a slot it can be called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QString title;
        answerNextModal<BmpSizeDialog>([&](BmpSizeDialog *dialog) {
            title = dialog->windowTitle();
            // The fields are found by object name, so renaming them in the dialog breaks this test
            // and sizeDialogReadsItsFields.
            QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("widthLineEdit")), QStringLiteral("16"));
            // The x is typed on purpose: the field refuses it, and the height stays 2.
            QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("heightLineEdit")), QStringLiteral("2x"));
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        viewer.slotSaveInFile();
        QCOMPARE(offered, QStringList({"Binary (*.bin)", "Hex (*.txt)", "ASCII/Hex (*.txt)", "Bitmap (*.bmp)"}));
        QCOMPARE(preselected, QStringLiteral("ASCII/Hex (*.txt)"));
        QCOMPARE(startFolder, QDir(m_folder.path()).absolutePath());
        QVERIFY(saving);
        QCOMPARE(title, QStringLiteral("Bitmap dimensions"));
        QString problem;
        QCOMPARE(decodeMonochromeBmp(readFile(target), problem), expectedPixels(goldenBlock(), 16, 2));
        QCOMPARE(viewer.fileFilterIndex(), int(MemoryViewer::FilterBitmap));
    }

    void sizeDialogReadsItsFields_data()
    {
        QTest::addColumn<QString>("typedWidth");
        QTest::addColumn<QString>("typedHeight");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("numbers") << "640"
                                 << "480" << 640 << 480;
        QTest::newRow("empty") << ""
                               << "" << 0 << 0;
        QTest::newRow("letters refused") << "1a2"
                                         << "x" << 12 << 0;
        // A lone minus is accepted while typing but is not a number, so it reads as 0. Negative
        // numbers do get through the dialog; it is the viewer's size rule that refuses them, as
        // the "negative height" row of bitmapSizeRules shows.
        QTest::newRow("minus alone") << "-"
                                     << "-7" << 0 << -7;
    }

    void sizeDialogReadsItsFields()
    {
        QFETCH(QString, typedWidth);
        QFETCH(QString, typedHeight);
        QFETCH(int, width);
        QFETCH(int, height);
        BmpSizeDialog dialog;
        // Checked without showing the dialog, so this is the size it has straight after
        // construction.
        QCOMPARE(dialog.size(), QSize(277, 110));
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("widthLineEdit")), typedWidth);
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("heightLineEdit")), typedHeight);
        QCOMPARE(dialog.bitmapWidth(), width);
        QCOMPARE(dialog.bitmapHeight(), height);
    }
};

// Supplies main with the application object that widgets need. The moc output is included after it
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMemoryViewerSave)
#include "tst_memoryviewersave.moc"
