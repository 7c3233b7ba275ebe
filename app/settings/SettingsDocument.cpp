/*
 * Turns the settings and the workspace state into one XML document and back. build appends the
 * sections one after another under the root; read looks them up by name and hands the larger ones
 * to a reader that mirrors its writer, so tag and attribute names have to change in pairs. A
 * missing section leaves the caller's values alone, so both structures need their defaults before
 * read is called. Numbers and flags go through a few shared parsers, with the line of a breakpoint
 * as the exception, and validateSettings runs last, once the fields of the settings are filled.
 */
#include "app/settings/SettingsDocument.h"

#include "app/SecurityCode.h"
#include "app/SettingsStore.h"
#include "app/settings/ConfiguredPaths.h"

#include <QRegularExpression>
#include <limits>

namespace SettingsDocument {

namespace {

// A decimal number with a sign that toLongLong cannot hold is out of range, not garbage.
bool isDecimal(const QString &text)
{
    // Blanks around the digits are allowed, as toLongLong allows them too. "99999999999999999999"
    // matches although it does not fit 64 bits; "12abc" and an empty text do not match. Being
    // static, the pattern is compiled once.
    static const QRegularExpression digits(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    return digits.match(text).hasMatch();
}

// Text has three outcomes: a number within low to high is returned, a number outside it gives the
// fall-back, and text that is no decimal number gives 0. With the range of int and a fall-back of
// 4, "8" gives 8, "3000000000" gives 4, and "abc" or an empty text gives 0. That 0 is not checked
// against low and high, so a range without 0 would need a check of its own.
qint64 number(const QString &text, qint64 low, qint64 high, qint64 fallback)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (ok)
        return value >= low && value <= high ? value : fallback;
    // Reached when toLongLong failed: either the digits exceed 64 bits, which counts as out of
    // range, or the text is no number at all.
    return isDecimal(text) ? fallback : 0;
}

// The cast cannot lose anything, because number lets through only what int holds, the fall-back
// (itself an int) or 0.
int toInt(const QString &text, int fallback)
{
    return int(number(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), fallback));
}

// A negative number is out of range here and gives the fall-back; a plain cast would turn "-1"
// into 4294967295.
quint32 toUnsigned(const QString &text, quint32 fallback)
{
    return quint32(number(text, 0, std::numeric_limits<quint32>::max(), fallback));
}

// Any number other than 0 that fits int means on, so "2" and "-1" are on as well. Words are no
// numbers and count as 0: "true" reads as off, whatever the fall-back says. The fall-back matters
// only for numbers too large or too small for int.
bool toFlag(const QString &text, bool fallback)
{
    return toInt(text, fallback ? 1 : 0) != 0;
}

// Attribute readers: a missing attribute gives the fall-back.
int intAttr(const QDomElement &e, const QString &key, int fallback)
{
    // Only a missing attribute or a number out of range gives the fall-back; one that is present
    // but empty gives 0. A null element has no attributes, so callers may pass the result of a
    // failed child lookup and get the fall-back.
    return e.hasAttribute(key) ? toInt(e.attribute(key), fallback) : fallback;
}

quint32 unsignedAttr(const QDomElement &e, const QString &key, quint32 fallback)
{
    return e.hasAttribute(key) ? toUnsigned(e.attribute(key), fallback) : fallback;
}

bool flagAttr(const QDomElement &e, const QString &key, bool fallback)
{
    return e.hasAttribute(key) ? toFlag(e.attribute(key), fallback) : fallback;
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// QDomElement is a handle on a shared node, so attributes and children given to the returned copy
// end up in the document. That is why callers can chain setAttribute on the temporary.
QDomElement appendSection(QDomDocument &document, QDomElement &parent, const QString &name)
{
    QDomElement section = document.createElement(name);
    parent.appendChild(section);
    return section;
}

// Children are named by prefix and index, such as WORD0 and WORD1. The section is written even for
// an empty list, which lets readList tell an emptied list from one that was not stored.
void writeList(QDomDocument &document, QDomElement &parent, const QString &section, const QString &prefix,
               const QString &attribute, const QStringList &entries)
{
    QDomElement list = appendSection(document, parent, section);
    for (int i = 0; i < entries.size(); ++i)
        appendSection(document, list, prefix + QString::number(i)).setAttribute(attribute, entries.at(i));
}

// At most limit entries (-1: all), the first ones.
void readList(const QDomElement &parent, const QString &section, const QString &attribute, QStringList &entries,
              int limit = -1)
{
    // A missing section keeps the entries the caller already has; a present one replaces them,
    // even with nothing. Entries are taken in document order whatever their tag names, so the
    // numbers writeList gives them play no part here.
    const QDomElement list = parent.firstChildElement(section);
    if (list.isNull())
        return;
    entries.clear();
    // The size is compared for equality, which is how -1 comes to mean no limit: a size never
    // equals it. With a limit of 3, the loop ends before a fourth entry is taken.
    for (QDomElement e = list.firstChildElement(); !e.isNull() && entries.size() != limit; e = e.nextSiblingElement())
        entries << e.attribute(attribute);
}

void writeGeometry(QDomDocument &d, QDomElement &root, const WindowGeometry &g)
{
    QDomElement e = appendSection(d, root, QStringLiteral("Geometry"));
    e.setAttribute(QStringLiteral("XPOS"), g.x);
    e.setAttribute(QStringLiteral("YPOS"), g.y);
    e.setAttribute(QStringLiteral("WIDTH"), g.width);
    e.setAttribute(QStringLiteral("HEIGHT"), g.height);
    e.setAttribute(QStringLiteral("MAXIMIZED"), flag(g.maximized));
}

// Once the section exists, a missing attribute takes the fixed number given here, not what g held
// before: a section without WIDTH gives 500.
void readGeometry(const QDomElement &e, WindowGeometry &g)
{
    g.x = intAttr(e, QStringLiteral("XPOS"), 0);
    g.y = intAttr(e, QStringLiteral("YPOS"), 0);
    g.width = intAttr(e, QStringLiteral("WIDTH"), 500);
    g.height = intAttr(e, QStringLiteral("HEIGHT"), 500);
    g.maximized = flagAttr(e, QStringLiteral("MAXIMIZED"), false);
}

// Plain options become child elements with text, while the font and the marker colours use
// attributes. readEditorOptions follows the same split, so moving an option from one form to the
// other has to be done in both.
void writeEditorOptions(QDomDocument &d, QDomElement &root, const IdeSettings &s)
{
    QDomElement e = appendSection(d, root, QStringLiteral("EditorOptions"));
    appendTextElement(d, e, QStringLiteral("tabsize"), QString::number(s.tabSize));
    appendTextElement(d, e, QStringLiteral("inserttab"), flag(s.insertTab));
    appendTextElement(d, e, QStringLiteral("syntaxhighlighting"), flag(s.syntaxHighlighting));
    appendTextElement(d, e, QStringLiteral("showlinenumbers"), flag(s.showLineNumbers));
    appendTextElement(d, e, QStringLiteral("showlinebreakcharacters"), flag(s.showLineBreakCharacters));
    appendTextElement(d, e, QStringLiteral("encoding"), s.encoding);
    appendTextElement(d, e, QStringLiteral("autoindent"), flag(s.autoIndent));
    appendTextElement(d, e, QStringLiteral("autoremovetrailingspaces"), flag(s.autoRemoveTrailingSpaces));
    // Some tags differ from their fields: "whitespacesnumber" carries indentWidth, and
    // "indentpreprocessorcomments" further down carries indentPreprocessor. The reader compares
    // with these exact spellings, so renaming a tag makes it skip the value in files already
    // stored.
    appendTextElement(d, e, QStringLiteral("whitespacesnumber"), QString::number(s.indentWidth));
    appendTextElement(d, e, QStringLiteral("indentlinecomments"), flag(s.indentLineComments));
    appendTextElement(d, e, QStringLiteral("indentblockcomments"), flag(s.indentBlockComments));
    appendTextElement(d, e, QStringLiteral("indentpreprocessorcomments"), flag(s.indentPreprocessor));

    QDomElement font = appendSection(d, e, QStringLiteral("EditorFont"));
    // pointSize() is -1 for a font whose size was set in pixels; the reader turns such a stored
    // size into 1.
    font.setAttribute(QStringLiteral("FONTSIZE"), s.editorFont.pointSize());
    font.setAttribute(QStringLiteral("FONTNAME"), s.editorFont.family());
    writeKeywordStyles(d, e, QStringLiteral("EditorKeywords"), s.syntaxStyles);
    writeKeywordStyles(d, e, QStringLiteral("EditorKeywordsDark"), s.syntaxStylesDark);
    appendSection(d, e, QStringLiteral("EditorWordMarkerColor")).setAttribute(QStringLiteral("COLOR"), s.wordMarkerColor);
    appendSection(d, e, QStringLiteral("EditorWordMarkerColorDark"))
        .setAttribute(QStringLiteral("COLOR"), s.wordMarkerColorDark);
}

// The loop dispatches on the tag name, so the order of the options does not matter, unknown tags
// are passed over and the last of several equal tags wins. Each option falls back on its current
// value, so one that is missing or out of range stays as it was. Text that is no number still
// gives 0, so tabSize can be 0 until validateSettings runs at the end of read.
void readEditorOptions(const QDomElement &section, IdeSettings &s)
{
    for (QDomElement e = section.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString name = e.tagName();
        const QString text = e.text();
        if (name == QLatin1String("tabsize"))
            s.tabSize = toInt(text, s.tabSize);
        else if (name == QLatin1String("inserttab"))
            s.insertTab = toFlag(text, s.insertTab);
        else if (name == QLatin1String("syntaxhighlighting"))
            s.syntaxHighlighting = toFlag(text, s.syntaxHighlighting);
        else if (name == QLatin1String("showlinenumbers"))
            s.showLineNumbers = toFlag(text, s.showLineNumbers);
        else if (name == QLatin1String("showlinebreakcharacters"))
            s.showLineBreakCharacters = toFlag(text, s.showLineBreakCharacters);
        else if (name == QLatin1String("encoding"))
            s.encoding = text;
        else if (name == QLatin1String("autoindent"))
            s.autoIndent = toFlag(text, s.autoIndent);
        else if (name == QLatin1String("autoremovetrailingspaces"))
            s.autoRemoveTrailingSpaces = toFlag(text, s.autoRemoveTrailingSpaces);
        else if (name == QLatin1String("whitespacesnumber"))
            s.indentWidth = toInt(text, s.indentWidth);
        else if (name == QLatin1String("indentlinecomments"))
            s.indentLineComments = toFlag(text, s.indentLineComments);
        else if (name == QLatin1String("indentblockcomments"))
            s.indentBlockComments = toFlag(text, s.indentBlockComments);
        else if (name == QLatin1String("indentpreprocessorcomments"))
            s.indentPreprocessor = toFlag(text, s.indentPreprocessor);
    }
    // These lookups take the first child of the name, unlike the loop above, where the last one
    // wins. Without the element the current font stays; with it, a missing name or size becomes
    // Courier New or 11.
    const QDomElement font = section.firstChildElement(QStringLiteral("EditorFont"));
    if (!font.isNull()) {
        QFont editorFont(font.attribute(QStringLiteral("FONTNAME"), QStringLiteral("Courier New")));
        // A size QFont refuses (0 or less) would leave its own default; the validity rules
        // then see it and put 11.
        const int size = intAttr(font, QStringLiteral("FONTSIZE"), 11);
        // A size that is no number was read as 0, so it takes the lower branch together with
        // negative ones.
        if (size > 0)
            editorFont.setPointSize(size);
        else
            editorFont.setPointSize(1);
        s.editorFont = editorFont;
    }
    readKeywordStyles(section, QStringLiteral("EditorKeywords"), s.syntaxStyles);
    readKeywordStyles(section, QStringLiteral("EditorKeywordsDark"), s.syntaxStylesDark);
    const QDomElement marker = section.firstChildElement(QStringLiteral("EditorWordMarkerColor"));
    // Without the element the colour stays as it was. An element that lacks COLOR gives an empty
    // string, because attribute has no second argument here.
    if (!marker.isNull())
        s.wordMarkerColor = marker.attribute(QStringLiteral("COLOR"));
    const QDomElement markerDark = section.firstChildElement(QStringLiteral("EditorWordMarkerColorDark"));
    if (!markerDark.isNull())
        s.wordMarkerColorDark = markerDark.attribute(QStringLiteral("COLOR"));
}

void writeSearch(QDomDocument &d, QDomElement &root, const SearchSettings &s)
{
    QDomElement e = appendSection(d, root, QStringLiteral("SearchOptions"));
    e.setAttribute(QStringLiteral("WHOLEWORDS"), flag(s.wholeWords));
    e.setAttribute(QStringLiteral("CASESENSITIVE"), flag(s.caseSensitive));
    e.setAttribute(QStringLiteral("WRAPAROUND"), flag(s.wrapAround));
    e.setAttribute(QStringLiteral("INSELECTION"), flag(s.inSelection));
    e.setAttribute(QStringLiteral("SEARCHALLSCOPE"), s.scope);
    e.setAttribute(QStringLiteral("FINDEDIT"), s.findText);
    e.setAttribute(QStringLiteral("REPLACEEDIT"), s.replaceText);
    writeList(d, e, QStringLiteral("FindWords"), QStringLiteral("WORD"), QStringLiteral("NAME"), s.findWords);
    writeList(d, e, QStringLiteral("ReplaceWords"), QStringLiteral("WORD"), QStringLiteral("NAME"), s.replaceWords);
}

// Options missing from a present section are set to the values given here instead of being kept,
// and both edit texts become empty. The two word lists differ: readList leaves them alone when
// their own section is missing.
void readSearch(const QDomElement &e, SearchSettings &s)
{
    s.wholeWords = flagAttr(e, QStringLiteral("WHOLEWORDS"), false);
    s.caseSensitive = flagAttr(e, QStringLiteral("CASESENSITIVE"), false);
    s.wrapAround = flagAttr(e, QStringLiteral("WRAPAROUND"), true);
    s.inSelection = flagAttr(e, QStringLiteral("INSELECTION"), false);
    const int scope = intAttr(e, QStringLiteral("SEARCHALLSCOPE"), 0);
    // Only 0, 1 and 2 are accepted as a scope; 3 or -1 becomes 0. The check stands here because
    // validateSettings is given the IdeSettings alone and does not see the search options.
    s.scope = scope >= 0 && scope <= 2 ? scope : 0;
    s.findText = e.attribute(QStringLiteral("FINDEDIT"));
    s.replaceText = e.attribute(QStringLiteral("REPLACEEDIT"));
    readList(e, QStringLiteral("FindWords"), QStringLiteral("NAME"), s.findWords);
    readList(e, QStringLiteral("ReplaceWords"), QStringLiteral("NAME"), s.replaceWords);
}

// Address and length are stored as the text they were entered as, not as numbers, so their
// spelling comes back unchanged.
void writeFlashView(QDomDocument &d, QDomElement &root, const FlashViewState &s)
{
    QDomElement e = appendSection(d, root, QStringLiteral("FlashView"));
    e.setAttribute(QStringLiteral("ADDRESSEDIT"), s.addressText);
    e.setAttribute(QStringLiteral("LENGTHEDIT"), s.lengthText);
    e.setAttribute(QStringLiteral("FILEFILTER"), s.fileFilter);
    e.setAttribute(QStringLiteral("PATH"), s.path);
    writeList(d, e, QStringLiteral("AddressHistory"), QStringLiteral("ADDR"), QStringLiteral("NUM"), s.addressHistory);
    writeList(d, e, QStringLiteral("LengthHistory"), QStringLiteral("LEN"), QStringLiteral("NUM"), s.lengthHistory);
}

// The edit texts and the path are replaced even when their attributes are missing, and then become
// empty; the histories survive if their own sections are missing.
void readFlashView(const QDomElement &e, FlashViewState &s)
{
    s.addressText = e.attribute(QStringLiteral("ADDRESSEDIT"));
    s.lengthText = e.attribute(QStringLiteral("LENGTHEDIT"));
    s.fileFilter = intAttr(e, QStringLiteral("FILEFILTER"), 0);
    s.path = e.attribute(QStringLiteral("PATH"));
    readList(e, QStringLiteral("AddressHistory"), QStringLiteral("NUM"), s.addressHistory);
    readList(e, QStringLiteral("LengthHistory"), QStringLiteral("NUM"), s.lengthHistory);
}

// The prefixes of the history entries differ from those in the flash view, LENGTH here against LEN
// there. That does no harm, since readList goes by the section and the NUM attribute.
void writeStringView(QDomDocument &d, QDomElement &root, const StringViewState &s)
{
    QDomElement e = appendSection(d, root, QStringLiteral("StringView"));
    e.setAttribute(QStringLiteral("NAMEEDIT"), s.nameText);
    e.setAttribute(QStringLiteral("USEMAXLENGTH"), flag(s.useMaxLength));
    e.setAttribute(QStringLiteral("STARTEDIT"), s.startText);
    e.setAttribute(QStringLiteral("LENGTHEDIT"), s.lengthText);
    e.setAttribute(QStringLiteral("WHOLESTRING"), flag(s.wholeString));
    e.setAttribute(QStringLiteral("FILEFILTER"), s.fileFilter);
    e.setAttribute(QStringLiteral("PATH"), s.path);
    writeList(d, e, QStringLiteral("NameHistory"), QStringLiteral("NAME"), QStringLiteral("NUM"), s.nameHistory);
    writeList(d, e, QStringLiteral("StartHistory"), QStringLiteral("START"), QStringLiteral("NUM"), s.startHistory);
    writeList(d, e, QStringLiteral("LengthHistory"), QStringLiteral("LENGTH"), QStringLiteral("NUM"), s.lengthHistory);
}

// Both switches are off and the file filter is 0 when their attributes are missing, whatever s
// held before.
void readStringView(const QDomElement &e, StringViewState &s)
{
    s.nameText = e.attribute(QStringLiteral("NAMEEDIT"));
    s.useMaxLength = flagAttr(e, QStringLiteral("USEMAXLENGTH"), false);
    s.startText = e.attribute(QStringLiteral("STARTEDIT"));
    s.lengthText = e.attribute(QStringLiteral("LENGTHEDIT"));
    s.wholeString = flagAttr(e, QStringLiteral("WHOLESTRING"), false);
    s.fileFilter = intAttr(e, QStringLiteral("FILEFILTER"), 0);
    s.path = e.attribute(QStringLiteral("PATH"));
    readList(e, QStringLiteral("NameHistory"), QStringLiteral("NUM"), s.nameHistory);
    readList(e, QStringLiteral("StartHistory"), QStringLiteral("NUM"), s.startHistory);
    readList(e, QStringLiteral("LengthHistory"), QStringLiteral("NUM"), s.lengthHistory);
}

// The order must match the pointers in side, since the same index picks both the tag name and the
// field. Swapping two names here alone would store one margin under the name of another.
const QString marginSides[4] = {QStringLiteral("left"), QStringLiteral("top"), QStringLiteral("right"),
                                QStringLiteral("bottom")};

// Gives margin i of m by reference, so it serves for reading and for assigning. The pointer array
// is local, but what it points to belongs to m, so the reference lives as long as m does. i must
// be 0 to 3; it is not checked.
quint32 &side(PrintMargin &m, int i)
{
    quint32 *sides[4] = {&m.left, &m.top, &m.right, &m.bottom};
    return *sides[i];
}

void writePrint(QDomDocument &d, QDomElement &root, const IdeSettings &s)
{
    QDomElement e = appendSection(d, root, QStringLiteral("PrintSettings"));
    appendTextElement(d, e, QStringLiteral("printLineNumbers"), flag(s.printLineNumbers));
    appendTextElement(d, e, QStringLiteral("printHeader"), QString::number(s.printHeader));
    appendTextElement(d, e, QStringLiteral("printFooter"), QString::number(s.printFooter));
    appendTextElement(d, e, QStringLiteral("printSelectedMargins"), QString::number(s.printMarginChoice));
    QDomElement margins = appendSection(d, e, QStringLiteral("PrintMargins"));
    // The loop copies each set on purpose: side takes a non-const reference, and s is const here.
    for (PrintMargin m : s.printMargins) {
        QDomElement margin = appendSection(d, margins, QStringLiteral("PrintMargin"));
        for (int i = 0; i < 4; ++i)
            appendTextElement(d, margin, marginSides[i], QString::number(side(m, i)));
    }
}

// The plain options work as in readEditorOptions: what is missing or out of range keeps its
// current value, and text that is no number gives 0.
void readPrint(const QDomElement &section, IdeSettings &s)
{
    for (QDomElement e = section.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString name = e.tagName();
        if (name == QLatin1String("printLineNumbers"))
            s.printLineNumbers = toFlag(e.text(), s.printLineNumbers);
        else if (name == QLatin1String("printHeader"))
            s.printHeader = toInt(e.text(), s.printHeader);
        else if (name == QLatin1String("printFooter"))
            s.printFooter = toInt(e.text(), s.printFooter);
        else if (name == QLatin1String("printSelectedMargins"))
            s.printMarginChoice = toInt(e.text(), s.printMarginChoice);
    }
    const QDomElement margins = section.firstChildElement(QStringLiteral("PrintMargins"));
    int set = 0;
    // A set is matched by its position alone: the first PrintMargin element fills printMargins[0],
    // and so on. The bound of 4 is the size of the array, so further elements are ignored, and
    // with fewer elements the remaining sets stay unchanged. Without a PrintMargins element the
    // lookup on the null element finds nothing, and the loop does not run.
    for (QDomElement m = margins.firstChildElement(QStringLiteral("PrintMargin")); !m.isNull() && set < 4;
         m = m.nextSiblingElement(QStringLiteral("PrintMargin")), ++set) {
        for (int i = 0; i < 4; ++i) {
            const QDomElement value = m.firstChildElement(marginSides[i]);
            // The side's current value is the fall-back. In a first set that still holds 13 on all
            // sides, a left of "-5" leaves 13, "20" gives 20 and "x" gives 0.
            if (!value.isNull())
                side(s.printMargins[set], i) = toUnsigned(value.text(), side(s.printMargins[set], i));
        }
    }
}

void writeCompiler(QDomDocument &d, QDomElement &root, const IdeSettings &s)
{
    QDomElement e = appendSection(d, root, QStringLiteral("CompilerOptions"));
    e.setAttribute(QStringLiteral("OPTIONSAVEALLBEFORECOMPILE"), flag(s.saveAllBeforeCompile));
    e.setAttribute(QStringLiteral("OPTIONCREATEDOWNLOADERFILE"), flag(s.createDownloaderFile));
    e.setAttribute(QStringLiteral("OPTIONCREATETESSAROFILE"), flag(s.createTessaroFile));
    e.setAttribute(QStringLiteral("MAXERRORS"), s.maxErrors);
    e.setAttribute(QStringLiteral("MAXWARNINGS"), s.maxWarnings);
    e.setAttribute(QStringLiteral("ORVANNAME"), s.moduleName);
    e.setAttribute(QStringLiteral("RAMSIZE"), s.ramSize);
    e.setAttribute(QStringLiteral("PROGRAMFLASHSIZE"), s.programFlashSize);
    e.setAttribute(QStringLiteral("DATAFLASHSIZE"), s.dataFlashSize);
    // A null character is written as an empty attribute, because XML cannot carry the character 0.
    // readCompiler turns the empty text back into QChar(0).
    e.setAttribute(QStringLiteral("ORVANARTCHAR"), s.moduleTypeChar.isNull() ? QString() : QString(s.moduleTypeChar));
    // Each path list is joined into a single attribute, which pathListAttr splits again when
    // reading.
    e.setAttribute(QStringLiteral("INCLUDEFILESPATHS"), ConfiguredPaths::join(s.includePaths));
    e.setAttribute(QStringLiteral("FLASHFILESPATHS"), ConfiguredPaths::join(s.flashFilePaths));
    e.setAttribute(QStringLiteral("DEVICEDRIVERSPATHS"), ConfiguredPaths::join(s.deviceDriverPaths));
    e.setAttribute(QStringLiteral("SYSTEMFILESPATHS"), ConfiguredPaths::join(s.systemFilePaths));
}

// The fall-back is a joined string like the attribute itself, so both go through the same split.
// An attribute that is present but empty counts as the user's list and does not bring the default
// paths back.
QStringList pathListAttr(const QDomElement &e, const QString &key, const QString &fallback)
{
    return ConfiguredPaths::split(e.hasAttribute(key) ? e.attribute(key) : fallback);
}

// The values for missing attributes differ from the initial values in IdeSettings:
// saveAllBeforeCompile starts as false there, yet a section without its attribute sets it to true.
// They apply only when the section exists; otherwise s keeps what it had.
void readCompiler(const QDomElement &e, IdeSettings &s)
{
    s.saveAllBeforeCompile = flagAttr(e, QStringLiteral("OPTIONSAVEALLBEFORECOMPILE"), true);
    s.createDownloaderFile = flagAttr(e, QStringLiteral("OPTIONCREATEDOWNLOADERFILE"), true);
    s.createTessaroFile = flagAttr(e, QStringLiteral("OPTIONCREATETESSAROFILE"), false);
    s.maxErrors = intAttr(e, QStringLiteral("MAXERRORS"), 10);
    s.maxWarnings = intAttr(e, QStringLiteral("MAXWARNINGS"), 20);
    s.moduleName = e.attribute(QStringLiteral("ORVANNAME"), QStringLiteral("KRW-1/4-PLUS"));
    // The fall-back is 128 * 1024 = 131072; the two flash sizes below use 1024 * 1024 = 1048576.
    s.ramSize = unsignedAttr(e, QStringLiteral("RAMSIZE"), 131072);
    s.programFlashSize = unsignedAttr(e, QStringLiteral("PROGRAMFLASHSIZE"), 1048576);
    s.dataFlashSize = unsignedAttr(e, QStringLiteral("DATAFLASHSIZE"), 1048576);
    const QString typeChar = e.attribute(QStringLiteral("ORVANARTCHAR"), QStringLiteral("p"));
    // Only the first character counts, so "plus" gives 'p'. The empty case must be caught first,
    // since at(0) is not allowed on an empty string.
    s.moduleTypeChar = typeChar.isEmpty() ? QChar(0) : typeChar.at(0);
    s.includePaths = pathListAttr(e, QStringLiteral("INCLUDEFILESPATHS"), ConfiguredPaths::defaultIncludePaths);
    s.flashFilePaths = pathListAttr(e, QStringLiteral("FLASHFILESPATHS"), ConfiguredPaths::defaultFlashFilePaths);
    s.deviceDriverPaths = pathListAttr(e, QStringLiteral("DEVICEDRIVERSPATHS"), ConfiguredPaths::defaultDeviceDriverPaths);
    s.systemFilePaths = pathListAttr(e, QStringLiteral("SYSTEMFILESPATHS"), ConfiguredPaths::defaultSystemFilePaths);
}

// Names and widths that are not set are left out; readEditorFiles gives empty names and widths of
// 0 for them, so nothing is lost.
void writeEditorFiles(QDomDocument &d, QDomElement &root, const EditorFilesState &s)
{
    QDomElement e = appendSection(d, root, QStringLiteral("EditorFiles"));
    if (!s.visibleFile.isEmpty())
        e.setAttribute(QStringLiteral("VISIBLEFILE"), s.visibleFile);
    if (!s.visibleFile2.isEmpty())
        e.setAttribute(QStringLiteral("VISIBLEFILE2"), s.visibleFile2);
    // The widths are stored as a pair or not at all: 300 and 0 writes neither, as one width alone
    // would not describe a split.
    if (s.viewWidth1 > 0 && s.viewWidth2 > 0) {
        e.setAttribute(QStringLiteral("VIEWWIDTH1"), s.viewWidth1);
        e.setAttribute(QStringLiteral("VIEWWIDTH2"), s.viewWidth2);
    }
    for (int i = 0; i < s.files.size(); ++i) {
        const EditorFileEntry &f = s.files.at(i);
        QDomElement file = appendSection(d, e, QStringLiteral("FILE") + QString::number(i));
        file.setAttribute(QStringLiteral("NAME"), f.name);
        file.setAttribute(QStringLiteral("VIEW"), f.view);
        QDomElement cursor = appendSection(d, file, QStringLiteral("CURSOR"));
        cursor.setAttribute(QStringLiteral("CURSORLINE"), f.cursorLine);
        cursor.setAttribute(QStringLiteral("CURSORPOSITION"), f.cursorPosition);
        cursor.setAttribute(QStringLiteral("SCROLLXPOSITION"), f.scrollX);
        cursor.setAttribute(QStringLiteral("SCROLLYPOSITION"), f.scrollY);
        QDomElement selection = appendSection(d, file, QStringLiteral("SELECTION"));
        selection.setAttribute(QStringLiteral("LINEFROM"), f.lineFrom);
        selection.setAttribute(QStringLiteral("INDEXFROM"), f.indexFrom);
        selection.setAttribute(QStringLiteral("LINETO"), f.lineTo);
        selection.setAttribute(QStringLiteral("INDEXTO"), f.indexTo);
    }
}

// Each child element becomes one file entry, in document order and whatever its tag, so the
// numbers in FILE0 and FILE1 are not looked at.
void readEditorFiles(const QDomElement &e, EditorFilesState &s)
{
    // Starting from a fresh state drops the files of an earlier read; the loop below only appends.
    s = EditorFilesState();
    s.visibleFile = e.attribute(QStringLiteral("VISIBLEFILE"));
    s.visibleFile2 = e.attribute(QStringLiteral("VISIBLEFILE2"));
    s.viewWidth1 = intAttr(e, QStringLiteral("VIEWWIDTH1"), 0);
    s.viewWidth2 = intAttr(e, QStringLiteral("VIEWWIDTH2"), 0);
    for (QDomElement file = e.firstChildElement(); !file.isNull(); file = file.nextSiblingElement()) {
        EditorFileEntry f;
        f.name = file.attribute(QStringLiteral("NAME"));
        f.view = intAttr(file, QStringLiteral("VIEW"), 1);
        const QDomElement cursor = file.firstChildElement(QStringLiteral("CURSOR"));
        f.cursorLine = intAttr(cursor, QStringLiteral("CURSORLINE"), 0);
        f.cursorPosition = intAttr(cursor, QStringLiteral("CURSORPOSITION"), 0);
        f.scrollX = intAttr(cursor, QStringLiteral("SCROLLXPOSITION"), 0);
        f.scrollY = intAttr(cursor, QStringLiteral("SCROLLYPOSITION"), 0);
        const QDomElement selection = file.firstChildElement(QStringLiteral("SELECTION"));
        f.lineFrom = intAttr(selection, QStringLiteral("LINEFROM"), -1);
        f.indexFrom = intAttr(selection, QStringLiteral("INDEXFROM"), -1);
        f.lineTo = intAttr(selection, QStringLiteral("LINETO"), -1);
        f.indexTo = intAttr(selection, QStringLiteral("INDEXTO"), -1);
        s.files << f;
    }
}

// The tag carries the breakpoint's own position, not the loop's count. The reader numbers the
// entries afresh, so gaps in the stored positions vanish on the next read.
void writeBreakpoints(QDomDocument &d, QDomElement &root, const QList<StoredBreakpoint> &breakpoints)
{
    QDomElement e = appendSection(d, root, QStringLiteral("BreakpointsList"));
    for (const StoredBreakpoint &b : breakpoints) {
        QDomElement entry = appendSection(d, e, QStringLiteral("BREAKPOINT") + QString::number(b.position));
        entry.setAttribute(QStringLiteral("ABSOLUTEFILEPATH"), b.filePath);
        entry.setAttribute(QStringLiteral("LINENUMBER"), b.line);
        entry.setAttribute(QStringLiteral("ACTIVE"), flag(b.enabled));
        entry.setAttribute(QStringLiteral("COUNT"), b.passCount);
        entry.setAttribute(QStringLiteral("LINETEXT"), b.lineText);
    }
}

void readBreakpoints(const QDomElement &e, QList<StoredBreakpoint> &breakpoints)
{
    breakpoints.clear();
    for (QDomElement entry = e.firstChildElement(); !entry.isNull(); entry = entry.nextSiblingElement()) {
        const QString path = entry.attribute(QStringLiteral("ABSOLUTEFILEPATH"));
        const QString lineText = entry.attribute(QStringLiteral("LINENUMBER"));
        bool lineOk = false;
        // toInt of QString is used directly because the shared parser gives 0 for garbage, and 0
        // is a valid line here. A broken number would then set a breakpoint on the first line
        // instead of being dropped.
        const int line = lineText.toInt(&lineOk);
        // A line that is no number, or one below the first line, names no line of the file.
        if (path.isEmpty() || !lineOk || line < 0)
            continue;
        StoredBreakpoint b;
        // The position is the index the entry is about to get, so skipped entries leave no gap: if
        // the second of three is dropped, the third gets position 1.
        b.position = breakpoints.size();
        b.filePath = path;
        b.line = line;
        b.enabled = flagAttr(entry, QStringLiteral("ACTIVE"), true);
        b.passCount = unsignedAttr(entry, QStringLiteral("COUNT"), 1);
        // A missing or negative count already gave 1; this catches a stored "0" and text that is
        // no number, so a count read here is at least 1.
        if (b.passCount == 0)
            b.passCount = 1;
        b.lineText = entry.attribute(QStringLiteral("LINETEXT"));
        breakpoints << b;
    }
}

} // namespace

// The text goes in as a text node, so characters such as < and & are escaped when the document is
// saved, and callers pass them as they are.
void appendTextElement(QDomDocument &document, QDomElement &parent, const QString &name, const QString &text)
{
    QDomElement element = document.createElement(name);
    element.appendChild(document.createTextNode(text));
    parent.appendChild(element);
}

void writeKeywordStyles(QDomDocument &document, QDomElement &parent, const QString &section,
                        const SyntaxStyleList &styles)
{
    QDomElement list = appendSection(document, parent, section);
    for (const SyntaxStyleEntry &entry : styles) {
        QDomElement keyword = appendSection(document, list, QStringLiteral("Keyword"));
        keyword.setAttribute(QStringLiteral("id"), entry.styleId);
        appendTextElement(document, keyword, QStringLiteral("Style"), QString::number(entry.fontStyle));
        appendTextElement(document, keyword, QStringLiteral("Color"), entry.foreground);
        appendTextElement(document, keyword, QStringLiteral("BGColor"), entry.background);
    }
}

// Merges the stored styles into entries that already exist: an entry is found by its id, and ids
// without an entry are skipped. The list never grows and keeps its order, so it must hold the
// theme's entries beforehand; an empty list stays empty. Entries the file does not mention, and
// values missing from a Keyword, stay as they were.
void readKeywordStyles(const QDomElement &parent, const QString &section, SyntaxStyleList &styles)
{
    const QDomElement list = parent.firstChildElement(section);
    if (list.isNull())
        return;
    for (QDomElement keyword = list.firstChildElement(); !keyword.isNull(); keyword = keyword.nextSiblingElement()) {
        // A missing id becomes -1 and is skipped unless an entry has that id.
        const int id = toInt(keyword.attribute(QStringLiteral("id"), QStringLiteral("-1")), -1);
        auto entry = std::find_if(styles.begin(), styles.end(), [id](const SyntaxStyleEntry &e) { return e.styleId == id; });
        if (entry == styles.end())
            continue;
        for (QDomElement value = keyword.firstChildElement(); !value.isNull(); value = value.nextSiblingElement()) {
            const QString name = value.tagName();
            // Reading the style as unsigned makes a negative number out of range, so "-1" keeps
            // the current style. The colours below are taken as they stand, without a check that
            // they name a colour.
            if (name == QLatin1String("Style"))
                entry->fontStyle = int(toUnsigned(value.text(), quint32(entry->fontStyle)));
            else if (name == QLatin1String("Color"))
                entry->foreground = value.text();
            else if (name == QLatin1String("BGColor"))
                entry->background = value.text();
        }
    }
}

QDomDocument build(const IdeSettings &s, const WorkspaceSettings &w)
{
    QDomDocument d = SettingsStore::newDocument();
    // The XML declaration must be the very first thing in a document, so it is inserted before
    // whatever newDocument put there. Appended after the root element, it would make the file
    // ill-formed.
    d.insertBefore(d.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")),
                   d.firstChild());
    QDomElement root = d.documentElement();
    writeGeometry(d, root, w.geometry);

    QDomElement comms = appendSection(d, root, QStringLiteral("Communications"));
    comms.setAttribute(QStringLiteral("COMPORT"), s.comPort);
    comms.setAttribute(QStringLiteral("DOWNLOADSPEED"), s.downloadSpeed);
    // The code is stored in enciphered form and read passes it through decipher, so the two calls
    // have to stay a matching pair.
    comms.setAttribute(QStringLiteral("SECURITYCODE"), SecurityCode::encipher(s.securityCode));
    appendSection(d, root, QStringLiteral("Language")).setAttribute(QStringLiteral("LANGUAGE"), s.language);
    appendSection(d, root, QStringLiteral("Appearance")).setAttribute(QStringLiteral("THEME"), s.theme);

    QDomElement paths = appendSection(d, root, QStringLiteral("Paths"));
    paths.setAttribute(QStringLiteral("EDITORFILEPATH"), w.editorFolder);
    paths.setAttribute(QStringLiteral("DOWNLOADFILEPATH"), w.downloadFolder);
    // The attribute is left out when no path was chosen. read takes its mere presence as the sign
    // that there is one, so writing it always would turn "none" into an empty path.
    if (w.hasLogSavePath)
        paths.setAttribute(QStringLiteral("INFODEBUGLOGPATH"), w.logSavePath);

    writeEditorOptions(d, root, s);
    writeSearch(d, root, w.search);
    writeFlashView(d, root, w.flashView);
    writeStringView(d, root, w.stringView);
    writePrint(d, root, s);
    writeCompiler(d, root, s);

    QDomElement debug = appendSection(d, root, QStringLiteral("DebugOptions"));
    debug.setAttribute(QStringLiteral("STOPONRUNTIMEERROR"), flag(s.stopOnRuntimeError));
    debug.setAttribute(QStringLiteral("REFRESHWATCH"), flag(s.refreshWatch));
    debug.setAttribute(QStringLiteral("ALLOWINTERRUPTS"), flag(s.allowInterrupts));

    writeList(d, root, QStringLiteral("RecentFiles"), QStringLiteral("FILE"), QStringLiteral("FILENAME"), w.recentFiles);
    // Without open files the whole section is dropped, including the visible names and view
    // widths. An absent section makes read leave its target alone, so read should be given a
    // workspace whose file and breakpoint lists are empty; otherwise old entries would stay.
    if (!w.editorFiles.files.isEmpty())
        writeEditorFiles(d, root, w.editorFiles);
    if (!w.breakpoints.isEmpty())
        writeBreakpoints(d, root, w.breakpoints);
    SettingsStore::stampVersion(d);
    return d;
}

// Asks whether the port is stored, not whether it has a value: an empty COMPORT gives true.
// Without the section or the root, the lookups give null elements and the answer is false. read
// uses the same test before it replaces comPort.
bool namesComPort(const QDomDocument &document)
{
    return document.documentElement().firstChildElement(QStringLiteral("Communications")).hasAttribute(QStringLiteral("COMPORT"));
}

// Sections may come in any order in the document, and each is optional. Where one is present, its
// reader decides what a missing item means: keep the current value or take a fixed one.
void read(const QDomDocument &document, IdeSettings &s, WorkspaceSettings &w)
{
    const QDomElement root = document.documentElement();
    // Finds the first direct child of the root with that name, so a second section of the same
    // name is ignored.
    auto section = [&root](const char *name) { return root.firstChildElement(QLatin1String(name)); };

    if (const QDomElement e = section("Geometry"); !e.isNull())
        readGeometry(e, w.geometry);
    if (const QDomElement e = section("Communications"); !e.isNull()) {
        // A missing port keeps the value the caller set beforehand, while a missing speed is reset
        // to 0.
        if (e.hasAttribute(QStringLiteral("COMPORT")))
            s.comPort = e.attribute(QStringLiteral("COMPORT"));
        s.downloadSpeed = intAttr(e, QStringLiteral("DOWNLOADSPEED"), 0);
        s.securityCode = SecurityCode::decipher(e.attribute(QStringLiteral("SECURITYCODE")));
    }
    if (const QDomElement e = section("Language"); !e.isNull())
        s.language = e.attribute(QStringLiteral("LANGUAGE"), QStringLiteral("English"));
    if (const QDomElement e = section("Appearance"); !e.isNull())
        s.theme = e.attribute(QStringLiteral("THEME"), QStringLiteral("System"));
    if (const QDomElement e = section("Paths"); !e.isNull()) {
        if (e.hasAttribute(QStringLiteral("EDITORFILEPATH")))
            w.editorFolder = e.attribute(QStringLiteral("EDITORFILEPATH"));
        if (e.hasAttribute(QStringLiteral("DOWNLOADFILEPATH")))
            w.downloadFolder = e.attribute(QStringLiteral("DOWNLOADFILEPATH"));
        if (e.hasAttribute(QStringLiteral("INFODEBUGLOGPATH"))) {
            // The flag is only ever set here, never cleared, so w should come in with it false.
            w.hasLogSavePath = true;
            w.logSavePath = e.attribute(QStringLiteral("INFODEBUGLOGPATH"));
        }
    }
    if (const QDomElement e = section("EditorOptions"); !e.isNull())
        readEditorOptions(e, s);
    if (const QDomElement e = section("SearchOptions"); !e.isNull())
        readSearch(e, w.search);
    if (const QDomElement e = section("FlashView"); !e.isNull())
        readFlashView(e, w.flashView);
    if (const QDomElement e = section("StringView"); !e.isNull())
        readStringView(e, w.stringView);
    if (const QDomElement e = section("PrintSettings"); !e.isNull())
        readPrint(e, s);
    if (const QDomElement e = section("CompilerOptions"); !e.isNull())
        readCompiler(e, s);
    if (const QDomElement e = section("DebugOptions"); !e.isNull()) {
        // A section without this attribute switches the option on, although IdeSettings starts
        // with it off.
        s.stopOnRuntimeError = flagAttr(e, QStringLiteral("STOPONRUNTIMEERROR"), true);
        s.refreshWatch = flagAttr(e, QStringLiteral("REFRESHWATCH"), false);
        s.allowInterrupts = flagAttr(e, QStringLiteral("ALLOWINTERRUPTS"), false);
    }
    // The list hangs directly under the root, and a missing one keeps w.recentFiles. build writes
    // the list at full length; the limit applies here, and entries past the first maxRecentFiles
    // are dropped.
    readList(root, QStringLiteral("RecentFiles"), QStringLiteral("FILENAME"), w.recentFiles, maxRecentFiles);
    if (const QDomElement e = section("EditorFiles"); !e.isNull())
        readEditorFiles(e, w.editorFiles);
    if (const QDomElement e = section("BreakpointsList"); !e.isNull())
        readBreakpoints(e, w.breakpoints);
    // This must stay last, since the readers above let through values such as a tab size of 0 or a
    // font of 1 point. It covers s only; what needs checking in w, such as the search scope and
    // the breakpoints, is checked by its own readers.
    validateSettings(s);
}

} // namespace SettingsDocument
