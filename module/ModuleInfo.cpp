/*
 * Parses the module's status text into a ModuleInfo and answers questions about module types and
 * flash sectors. applyStatusText splits the text into lines and hands the hardware line, the flash
 * line and the program block to one helper each. The hardware line has to be read first, because
 * the type character it sets decides how versions are rewritten and where the program block
 * begins. Parts too short to read leave their fields as they were, so one record can be filled by
 * several texts.
 */
#include "module/ModuleInfo.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// The type character is the key; upper and lower case are different devices, as 'T' and 't' show.
struct DeviceKind
{
    char16_t typeChar;
    const char *modelName;
    int generation;
};

const DeviceKind deviceKinds[] = {
    {u'T', "Orvan", 1},
    {u't', "Lumo Orvan", 1},
    {u'S', "Lumo Orvan 2", 2},
    {u'Q', "Sparo 3V", 3},
    {u'G', "Orvan 4 MAX Beta", 4},
    {u'g', "Orvan 4 Beta", 4},
    {u'P', "Orvan plus", 5},
    {u'p', "Lumo Orvan plus", 5},
    {u'e', "Sparo Orvan plus", 5},
    {u'i', "Lumo Orvan 2 plus", 5},
};

// Points into the constant table, so the result stays valid; null for a character that is not
// listed.
const DeviceKind *deviceKind(QChar typeChar)
{
    for (const DeviceKind &kind : deviceKinds) {
        if (typeChar.unicode() == kind.typeChar)
            return &kind;
    }
    return nullptr;
}

// Numbers the module writes fit 32 bits; anything else counts as 0.
quint32 number(const QString &text, int base)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, base);
    return ok ? value : 0;
}

quint32 hex(const QString &text)
{
    return number(text, 16);
}

QStringList fieldsOf(const QString &line)
{
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    // Empty fields are dropped, not kept as gaps: "1;;2" gives two fields. Positions therefore
    // count non-empty fields only, and a field found in the list has at least one character.
    return line.split(separators, Qt::SkipEmptyParts);
}

void applyHardwareLine(ModuleInfo &info, const QString &line)
{
    const QStringList fields = fieldsOf(line);
    // Fewer than eight fields leave the record untouched, including the type character.
    if (fields.size() < 8)
        return;
    const QString &first = fields.at(0);
    // "12.4" gives the number 0x12 and the suffix ".4", dot included. Without a dot the whole text
    // serves as both number and suffix.
    const int dot = first.indexOf(QLatin1Char('.'));
    info.hardwareNumber = hex(dot < 0 ? first : first.left(dot));
    info.hardwareSuffix = dot < 0 ? first : first.mid(dot);
    info.hardwareField1 = hex(fields.at(1));
    info.ramSize = hex(fields.at(2));
    info.hardwareField3 = hex(fields.at(3));
    info.flashSize = hex(fields.at(4));
    info.hardwareText5 = fields.at(5);
    info.hardwareText6 = fields.at(6);
    // Taking the first character is sound because fieldsOf gives no empty fields.
    info.typeChar = fields.at(7).at(0);
    info.modelName = deviceModelName(info.typeChar);
    // The last four fields are taken together or not at all; a shorter line keeps their earlier
    // values.
    if (fields.size() >= 12) {
        info.dataFlashBase = hex(fields.at(8));
        info.dataFlashSize = hex(fields.at(9));
        info.auxAreaBase = hex(fields.at(10));
        info.auxAreaSize = hex(fields.at(11));
    }
}

void applyFlashLine(ModuleInfo &info, const QString &line)
{
    const QStringList fields = fieldsOf(line);
    // Each field has its own length check, so a short line updates the fields it reaches. Field 0
    // is not used.
    const int n = fields.size();
    if (n > 1)
        info.programFlashBase = hex(fields.at(1));
    // The one decimal field of this line; the other numbers are hexadecimal.
    if (n > 2)
        info.flashField2 = number(fields.at(2), 10);
    if (n > 3)
        info.flashSectorCount = hex(fields.at(3));
    if (n > 4)
        info.flashSectorSize = hex(fields.at(4));
    if (n > 5)
        info.flashField5 = hex(fields.at(5));
    if (n > 6)
        info.sectorMap = fields.at(6);
    if (n > 7)
        info.programFlashSize = hex(fields.at(7));
    if (n > 8)
        info.flashField8 = hex(fields.at(8));
}

// Needs the lines b to b + 17 to exist, which the caller checks.
void applyProgramBlock(ModuleInfo &info, const QStringList &lines, int b)
{
    // The position in this array is the line's distance from b. The null entries 1, 2 and 10 are
    // read below, as they are numbers or need trimming.
    QString *const texts[] = {&info.programState, nullptr, nullptr, &info.compileDate, &info.compileTime,
                              &info.compilerVersion, &info.programText6, &info.programText7, &info.programText8,
                              &info.programText9, nullptr, &info.programText11, &info.programText12,
                              &info.programText13, &info.programText14, &info.programText15, &info.programText16,
                              &info.programText17};
    for (int j = 0; j < 18; ++j) {
        if (texts[j])
            *texts[j] = lines.at(b + j);
    }
    info.programSize = hex(lines.at(b + 1));
    info.programValue2 = hex(lines.at(b + 2));
    info.programFileName = lines.at(b + 10).trimmed();
}

} // namespace

int deviceGenerationOf(QChar typeChar)
{
    const DeviceKind *kind = deviceKind(typeChar);
    return kind ? kind->generation : 0;
}

QString deviceModelName(QChar typeChar)
{
    const DeviceKind *kind = deviceKind(typeChar);
    return QString::fromLatin1(kind ? kind->modelName : "Unknown Orvan");
}

quint64 describedFlashSectors(const ModuleInfo &info)
{
    const quint32 size = info.flashSectorSize;
    if (size == 0)
        return 0;
    // The areas are divided separately, so their remainders do not add up to a sector. With
    // sectors of 0x1000, a flash of 0x80000 and a data flash of 0x8000 give 128 + 8 = 136, which
    // wins over a given count of 128.
    return std::max<quint64>(info.flashSectorCount, info.flashSize / size + info.dataFlashSize / size);
}

bool hasPlausibleFlashSectors(const ModuleInfo &info)
{
    // The size is tested before the count; sectors of the smallest size allow 16 MiB in all.
    return info.flashSectorSize == 0
           || (info.flashSectorSize >= smallestFlashSector && describedFlashSectors(info) <= mostFlashSectors);
}

QString normalizedSecondGenerationVersion(const QString &version)
{
    // Index 5 is read below, so six characters are the least. Characters 0 and 2 are not checked.
    if (version.size() < 6)
        return version;
    const QChar c1 = version.at(1), c3 = version.at(3), c4 = version.at(4), c5 = version.at(5);
    const auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    if (!digit(c1) || !digit(c3) || !digit(c4) || c5 < QLatin1Char('a') || c5 > QLatin1Char('z'))
        return version;
    // Packs the digits into four bits each, with the letter counted from 'a': "V1.07j" gives 4096
    // + 112 + 9 = 4217, the first release.
    const quint16 v = quint16((c1.digitValue() << 12) | (c3.digitValue() << 8) | (c4.digitValue() << 4)
                              | (c5.unicode() - u'a'));
    // Below the first release the numbering would go negative; such a text is kept as it is.
    if (v < 4217)
        return version;
    QString result;
    // 4217 to 4239 become "0.00" to "0.22".
    if (v <= 4239) {
        result = QStringLiteral("0.%1").arg(v - 4217, 2, 10, QLatin1Char('0'));
    } else {
        // Adding 63792 modulo 65536 takes 1744 away, so that "V1.09a" (4240) gives 0 and thus
        // "1.00". "V1.23c" gives 1600 + 320 + 48 + 2 - 1744 = 226, so "3.26".
        const int h = (1600 * (v >> 12) + 160 * ((v >> 8) & 15) + 16 * ((v >> 4) & 15) + (v & 15) + 63792) % 65536;
        result = QStringLiteral("%1.%2").arg(h / 100 + 1).arg(h % 100, 2, 10, QLatin1Char('0'));
    }
    return result.toUpper();
}

void applyStatusText(ModuleInfo &info, const QString &statusText)
{
    // Carriage returns go after the split, so a line holding just one still counts and keeps the
    // later lines in place; fully empty lines are dropped.
    QStringList lines = statusText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &line : lines)
        line.remove(QLatin1Char('\r'));
    if (lines.size() >= 8) {
        info.line1Text = lines.at(1);
        info.line2Text = lines.at(2);
        info.systemVersion = lines.at(3);
        info.ramBase = hex(lines.at(4));
        info.relocationBase = hex(lines.at(5));
        applyHardwareLine(info, lines.at(6));
        // Looks at the type character that the hardware line has just set, or at the earlier one
        // when that line was too short.
        if (info.typeChar == QLatin1Char('S'))
            info.systemVersion = normalizedSecondGenerationVersion(info.systemVersion);
        applyFlashLine(info, lines.at(7));
    }
    // Index of the program block's first line. For 'Q' one more line comes before it, whose fifth
    // field holds the virtual sector size.
    int b = 9;
    if (info.typeChar == QLatin1Char('Q')) {
        if (lines.size() >= 9) {
            const QStringList fields = fieldsOf(lines.at(8));
            if (fields.size() >= 5)
                info.virtualSectorSize = hex(fields.at(4));
        }
        b = 10;
    }
    // The block counts only when complete: 27 lines, or 28 for 'Q'.
    if (lines.size() <= b + 17)
        return;
    // One trailing character that could not be decoded is cut from each line, before the block is
    // copied into the record.
    for (int i = b; i < lines.size(); ++i) {
        if (lines.at(i).endsWith(QChar(QChar::ReplacementCharacter)))
            lines[i].chop(1);
    }
    applyProgramBlock(info, lines, b);
    if (info.typeChar == QLatin1Char('S'))
        info.programText6 = normalizedSecondGenerationVersion(info.programText6);
}
