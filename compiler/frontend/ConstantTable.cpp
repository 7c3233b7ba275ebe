/*
 * Turns the text of constants into symbol entries, kept in one table for numbers and one for
 * strings, so that equal constants share an entry. internConstant decodes string escapes or code
 * digits to bytes before the lookup, while numbers are looked up by their source text. Since
 * entries are shared, a change to the type or marker of one shows wherever that constant is used.
 * initConstantTables has to run before the first constant is interned.
 */
#include "frontend/ConstantTable.h"

#include "common/MessageIds.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <charconv>
#include <cstring>
#include <limits>

void initConstantTables()
{
    frontendState().numberTable = newSymbolTable(1);
    frontendState().stringTable = newSymbolTable(2);
}

double numberFromText(const char *text)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are consumed here.
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    double value = 0;
    const char *end = text + std::strlen(text);
    std::from_chars_result result = std::from_chars(text, end, value, std::chars_format::general);
    // On an out-of-range number from_chars leaves value untouched, so the infinity for a text like
    // 1e999 is set by hand.
    if (result.ec == std::errc::result_out_of_range)
        value = std::numeric_limits<double>::infinity();
    else if (result.ec != std::errc())
        value = 0;
    return negative ? -value : value;
}

static SymbolEntry *insertConstant(SymbolTable *table, int kind, const char *bytes, int length)
{
    SymbolEntry *entry = insertSymbol(table, kind, bytes, length);
    entry->owner = nullptr;
    entry->depth = 2;
    return entry;
}

SymbolEntry *internNumber(const char *text, int kind)
{
    SymbolTable *table = frontendState().numberTable;
    // The text is the key, so 1.0 and 1.00 are separate entries of equal value.
    if (SymbolEntry *entry = symtabFind(table, text))
        return entry;
    SymbolEntry *entry = insertConstant(table, kind, text, int(std::strlen(text)));
    entry->value.number = numberFromText(text);
    entry->type = basicTypes().realType;
    return entry;
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

static bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Two opening brackets give one, <65> and <41H> both give the byte 65, and empty brackets give a
// zero byte. A missing closing bracket ends the decoding with what was gathered so far; a bad
// digit drops just that escape.
QByteArray decodeTextEscapes(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '<') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '<') {
            out += '<';
            i += 2;
            continue;
        }
        int close = text.indexOf('>', i + 1);
        if (close < 0) {
            reportSourceMessage(MessageId::GreaterThanMissing, QByteArray(), 0, SeverityError);
            break;
        }
        QByteArray inner = text.mid(i + 1, close - i - 1);
        i = close + 1;
        QByteArray trimmed = inner.trimmed();
        if (trimmed.isEmpty()) {
            out += '\0';
            continue;
        }
        bool hex = trimmed.endsWith('H') || trimmed.endsWith('h');
        if (hex)
            trimmed.chop(1);
        bool valid = true;
        long long value = 0;
        bool negative = false;
        for (char d : trimmed) {
            if (d == ' ' || d == '+')
                continue;
            if (d == '-') {
                negative = !negative;
                continue;
            }
            const int digit = hexDigitValue(d);
            if (digit < 0 || digit >= (hex ? 16 : 10)) {
                valid = false;
                break;
            }
            // Masking after each digit keeps a long digit run from overflowing value; the low
            // byte, which is what counts in the end, is not affected.
            value = (value * (hex ? 16 : 10) + digit) & 0xffffffffLL;
        }
        if (!valid) {
            reportSourceMessage(MessageId::InvalidDigitInBrackets, QByteArray(), 0, SeverityError);
            continue;
        }
        // Values wrap to one byte: <321> gives 65 and <-1> gives 255.
        out += char((negative ? -value : value) & 0xff);
    }
    return out;
}

QByteArray decodeCodeString(const QByteArray &text, char hexOrBinary)
{
    QByteArray out;
    if (hexOrBinary == 'B' || hexOrBinary == 'b') {
        int bits = 0;
        unsigned char byte = 0;
        for (char c : text) {
            if (isBlank(c))
                continue;
            int bit = (c == '1' || c == '*') ? 1 : 0;
            // Bits fill a byte from the top, and a last incomplete byte keeps zeros below: 101
            // gives 160.
            byte = static_cast<unsigned char>(byte | (bit << (7 - bits)));
            if (++bits == 8) {
                out += char(byte);
                byte = 0;
                bits = 0;
            }
        }
        if (bits > 0)
            out += char(byte);
        return out;
    }
    int pending = -1;
    for (char c : text) {
        int digit = hexDigitValue(c);
        if (digit >= 0) {
            if (pending < 0) {
                pending = digit;
            } else {
                // Two digits make a byte, and a blank or the end closes a lone one: "1 23" gives 1
                // and 35, "123" gives 18 and 3.
                out += char(pending * 16 + digit);
                pending = -1;
            }
        } else if (isBlank(c) && pending >= 0) {
            out += char(pending);
            pending = -1;
        }
    }
    if (pending >= 0)
        out += char(pending);
    return out;
}

static SymbolEntry *internString(int kind, const char *bytes, int length)
{
    SymbolTable *table = frontendState().stringTable;
    // Searched by bytes and length because decoded strings can contain zero bytes. The kind is no
    // part of the search, so a found entry keeps the kind it was created with.
    if (SymbolEntry *entry = findBytes(table, bytes, length))
        return entry;
    SymbolEntry *entry = insertConstant(table, kind, bytes, length);
    entry->type = newStringType(length, nullptr);
    return entry;
}

SymbolEntry *internConstant(const char *text, int kind, char hexOrBinary)
{
    FrontendState &state = frontendState();
    if (kind == SP_STRING_Text) {
        // Most texts hold no escape: they are their own bytes.
        const int length = int(std::strlen(text));
        if (!std::memchr(text, '<', size_t(length)))
            return internString(kind, text, length);
        const QByteArray bytes = decodeTextEscapes(QByteArray(text, length));
        return internString(kind, bytes.constData(), bytes.size());
    }
    if (kind == SP_STRING_Code) {
        const QByteArray bytes = decodeCodeString(QByteArray(text), hexOrBinary);
        return internString(kind, bytes.constData(), bytes.size());
    }

    if (SymbolEntry *entry = symtabFind(state.numberTable, text))
        return entry;
    SymbolEntry *entry = insertConstant(state.numberTable, kind, text, int(std::strlen(text)));
    if (kind == SP_Num || kind == SP_DataLabel) {
        double value = numberFromText(text);
        entry->value.number = value;
        const BasicTypes &types = basicTypes();
        // A point or exponent makes the constant REAL whatever its value, so 1E2 is REAL while 100
        // is BYTE. Otherwise the range decides: 300 is WORD, 70000 is LONG, and so is -1, as
        // negative values go to LONG.
        if (std::strpbrk(text, ".Ee"))
            entry->type = types.realType;
        else if (value < 0 || value > 65535)
            entry->type = types.longType;
        else if (value > 255)
            entry->type = types.wordType;
        else
            entry->type = types.byteType;
    }
    return entry;
}
