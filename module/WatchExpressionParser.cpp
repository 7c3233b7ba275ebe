/*
 * Runs a table-driven parse with one token of lookahead and pauses whenever a value must be
 * fetched. parse() resets the reading state and loads the first token; run() then follows the
 * transitions table and takes the action of the state entered, where a result of zero or more ends
 * the call. m_state and the lookahead outlive the pause, so feedValue() can tell from the state
 * whether the value is an index, an array element or a plain operand, then goes on with run().
 * Strings and unindexed blocks are reported only at the end, after the format letters. A failure
 * lasts until the next parse().
 */
#include "module/WatchExpressionParser.h"

#include <cmath>
#include <limits>

namespace {

constexpr int stringArrayKind = 436;
constexpr int numericArrayKind = 435;
constexpr int otherNumericArrayKind = 437;
constexpr int blockKind = 393;

constexpr quint32 elementFlag = 0x1;
// The bits that survive when a radix is chosen; the layout, character and string bits lie above
// them and are cleared.
constexpr quint32 lowBits = 0xF;
constexpr quint32 decimalRadix = 0x10;
constexpr quint32 layoutGroup = 0x700;
constexpr quint32 layoutM = 0x400;
constexpr quint32 stringFlag = 0x2000;
constexpr quint32 characterGroup = 0x70000;

// Marks a token the state does not accept; run() turns it into FailedSyntax. It also serves as the
// "not found" record index and must stay negative, since valid states start at 0.
constexpr int none = -1;
// Columns: name, string name, block name, number, "(", ")", sign, ",", ";".
constexpr int transitions[13][9] = {
    {1, 2, 12, 3, none, none, none, none, none},
    {none, none, none, none, 4, none, 5, none, 6},
    {none, none, none, none, 4, none, none, none, 6},
    {none, none, none, none, none, none, 5, none, 6},
    {7, none, none, 7, none, none, none, none, none},
    {1, none, 12, 1, none, none, 5, none, none},
    {8, none, none, none, none, none, none, none, 6},
    {none, none, none, none, none, 9, 5, 4, none},
    {none, none, none, none, none, none, none, 10, 6},
    {none, none, none, none, none, none, 5, none, 6},
    {6, none, none, 11, none, none, none, none, none},
    {none, none, none, none, 4, none, 5, none, 6},
    {none, none, none, none, 4, none, none, none, 6},
};

// States that wait for more: an open index list, a sign, a "," of the layout numbers.
bool expectsMore(int state)
{
    return state == 4 || state == 5 || state == 7 || state == 10;
}

int columnOf(int tokenClass)
{
    // Indexed by TokenClass, so the order here must follow that enum. Plus and Minus share the
    // sign column; takeAction tells them apart by the token class. Invalid and End have no column,
    // and run() handles both before it gets here.
    static const int columns[] = {none, 0, 1, 2, 3, 4, 5, 6, 6, 7, 8, none};
    return columns[tokenClass];
}

bool isLetter(QChar c)
{
    return c.unicode() <= 0xFF && c.isLetter();
}

bool isDecimalDigit(QChar c)
{
    return c.unicode() <= 0xFF && c.isDigit();
}

bool continuesName(QChar c)
{
    // Not limited to Latin-1, unlike the two tests above: a Greek letter inside a name is consumed
    // with it, although readToken stores only the characters before it.
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The leading decimal digits of text from start; false when there are none or they leave
// the signed 32-bit range.
bool digitsAt(const QByteArray &text, int start, qint32 *value)
{
    qint64 number = 0;
    int at = start;
    for (; at < text.size() && text.at(at) >= '0' && text.at(at) <= '9'; ++at) {
        number = number * 10 + (text.at(at) - '0');
        // Tested after each digit, so the 64-bit sum cannot overflow however long the digits run.
        // 2147483647 passes; 2147483648 returns false and leaves the caller's value untouched.
        if (number > std::numeric_limits<qint32>::max())
            return false;
    }
    *value = qint32(number);
    return at > start;
}

} // namespace

// Prepares a new parse without evaluating anything; run() must follow. The display flags, layout
// numbers and element width are not reset here; the format letters, a block or endOfExpression()
// set them.
void WatchExpressionParser::parse(const QString &expression, const QString &sourceFile, int sourceLine, bool globalOnly)
{
    m_expression = expression;
    m_sourceFile = sourceFile;
    m_sourceLine = sourceLine;
    m_globalOnly = globalOnly;
    m_position = 0;
    m_mode = Mode::Name;
    m_lookahead = Token();
    m_current = Token();
    m_state = 0;
    m_ok = true;
    m_finished = false;
    m_pendingSign = 0;
    m_signSeen = false;
    m_inIndex = false;
    m_indices.fill(0);
    m_indexCount = 0;
    m_arrayName.clear();
    m_recordIndex = -1;
    m_itemKind = 0;
    m_value = 0;
    m_typeCode = 0;
    m_mainKind = ItemKind::None;
    m_mainName.clear();
    m_mainRecord = -1;
    m_mainElement = 0;
    m_resultSize = 0;
    m_symbolName.clear();
    m_resultFlags = 0;
    // Only fills the lookahead. With an empty expression m_position stays 0, so the first
    // nextToken() in run() hands out Invalid and the parse ends with FailedToken.
    nextToken();
}

int WatchExpressionParser::lookUp(const QByteArray &name) const
{
    return variableIndex(QString::fromLatin1(name), m_sourceLine, m_sourceFile, m_globalOnly);
}

// Hands out the token read on the previous call and reads one further. takeAction therefore sees
// the accepted token in m_current and its successor in m_lookahead, which is how it tells "a" from
// "a(".
int WatchExpressionParser::nextToken()
{
    // Before the first read there is no token to hand out.
    const int returned = m_position != 0 ? m_lookahead.tokenClass : Invalid;
    if (m_position != 0)
        m_current = m_lookahead;
    // Must come after m_current has taken the old lookahead. The class just handed out is passed
    // on because the meaning of a name depends on whether it follows ";".
    m_lookahead = readToken(returned);
    return returned;
}

WatchExpressionParser::Token WatchExpressionParser::readToken(int returnedClass)
{
    Token token;
    const int length = m_expression.size();
    while (m_position < length && m_expression.at(m_position).isSpace())
        ++m_position;
    if (m_position >= length) {
        token.tokenClass = End;
        return token;
    }
    const QChar c = m_expression.at(m_position);
    static const char singles[] = "()+-,;";
    static const int singleClasses[] = {Open, Close, Plus, Minus, Comma, Semicolon};
    for (int i = 0; i < 6; ++i) {
        if (c == QLatin1Char(singles[i])) {
            ++m_position;
            token.tokenClass = singleClasses[i];
            token.text = QByteArray(1, singles[i]);
            return token;
        }
    }
    // A null character or one above Latin-1 at the start of a token counts as the end of the
    // expression, not as an error; what stands before it is still evaluated.
    if (c.unicode() == 0 || c.unicode() > 0xFF) {
        token.tokenClass = End;
        return token;
    }
    const int start = m_position;
    bool stored = true; // a character above Latin-1 ends the stored text
    const auto take = [&] {
        const QChar taken = m_expression.at(m_position++);
        if (taken.unicode() > 0xFF)
            stored = false;
        if (stored)
            token.text.append(char(taken.unicode()));
    };
    if (isLetter(c) || c == QLatin1Char('_')) {
        while (m_position < length && continuesName(m_expression.at(m_position)))
            take();
        token.tokenClass = Name;
        if (m_position < length && m_expression.at(m_position) == QLatin1Char('$')) {
            take();
            token.tokenClass = StringName;
        }
    } else if (isDecimalDigit(c)) {
        while (m_position < length && isDecimalDigit(m_expression.at(m_position)))
            take();
        // Digits beyond the signed 32-bit range make the token invalid instead of wrapping round.
        token.tokenClass = digitsAt(token.text, 0, &token.number) ? Number : Invalid;
        if (m_position < length && m_expression.at(m_position).isLetter()) {
            // The letters are swallowed together with the digits, so "12ab" is one invalid token
            // and not the number 12 followed by a name.
            while (m_position < length && continuesName(m_expression.at(m_position)))
                take();
            token.tokenClass = Invalid;
        }
    } else {
        token.tokenClass = Invalid;
        return token;
    }
    // A longer token would be cut to a different name; it names nothing.
    if (m_position - start > maxTokenLength)
        token.tokenClass = Invalid;

    const bool isName = token.tokenClass == Name || token.tokenClass == StringName;
    // Unknown names fail here, before any action sees them. The name right after ";" is exempt: it
    // is read while ";" is being handed out, when the mode is still Name, so a format letter such
    // as H would otherwise be looked up as a variable.
    if (m_mode == Mode::Name && isName && returnedClass != Semicolon && isValid()) {
        const int index = lookUp(token.text);
        if (index < 0)
            token.tokenClass = Invalid;
        else if (itemKind(index) == blockKind)
            token.tokenClass = BlockName;
    } else if (m_mode == Mode::Format && token.tokenClass == Name) {
        // Case does not matter. S, E and M need a digit straight after them, so "S5" passes and
        // "S" alone does not. The first name after the first ";" misses this check, because the
        // mode changes only after it was read.
        const QByteArray &t = token.text;
        const bool singleLetter = t.size() == 1 && QByteArray("ACDBOHNT").contains(char(QChar(t.at(0)).toUpper().unicode()));
        const bool layoutLetter = t.size() >= 2 && QByteArray("SEM").contains(char(QChar(t.at(0)).toUpper().unicode()))
                                  && t.at(1) >= '0' && t.at(1) <= '9';
        if (!singleLetter && !layoutLetter)
            token.tokenClass = Invalid;
    }
    return token;
}

// Clears m_ok, so later calls of run() and feedValue() return Failed at once. FailedByAction is 0,
// the same as the value parse() sets, so resultFlags() tells something only after a Failed result.
int WatchExpressionParser::fail(int kind)
{
    m_ok = false;
    m_resultFlags = kind;
    return Failed;
}

int WatchExpressionParser::run()
{
    if (!m_ok)
        return Failed;
    for (;;) {
        if (m_finished)
            return StringElement;
        const int tokenClass = nextToken();
        if (tokenClass == End)
            return endOfExpression();
        if (tokenClass == Invalid)
            return fail(FailedToken);
        const int newState = transitions[m_state][columnOf(tokenClass)];
        if (newState == none)
            return fail(FailedSyntax);
        // Stored before the action runs, because an action may stop the parse and feedValue() then
        // decides by m_state where the value belongs.
        m_state = newState;
        const int result = takeAction(newState, tokenClass);
        if (result >= 0)
            return result;
    }
}

int WatchExpressionParser::endOfExpression()
{
    if (expectsMore(m_state))
        return fail(FailedSyntax);
    switch (m_mainKind) {
    case ItemKind::None:
        // Without format letters the result is shown in decimal, and radix, layout or character
        // bits still set from before are dropped.
        if (m_mode != Mode::Format)
            m_displayFlags = (m_displayFlags & lowBits) | decimalRadix;
        return Complete;
    case ItemKind::Block:
        m_symbolName = QString::fromLatin1(m_mainName);
        return BlockItem;
    case ItemKind::String: {
        // Multiplied in 64 bits, since element number times element size can exceed what
        // m_resultSize holds; such an offset fails as out of range.
        const quint64 offset = quint64(m_mainElement) * elementSize(m_mainRecord);
        if (offset > quint64(std::numeric_limits<qint32>::max()))
            return fail(FailedRange);
        m_resultSize = qint32(offset);
        m_symbolName = QString::fromLatin1(m_mainName);
        m_finished = true;
        return StringElement;
    }
    }
    return Complete;
}

// Joins an operand to the running sum and uses up the sign. For "a-b" with 5 and 2, the first
// operand has no sign and sets 5, the second subtracts and leaves 3. With no sign pending the old
// value is replaced.
void WatchExpressionParser::applySign(double operand)
{
    if (m_pendingSign == '+')
        m_value += operand;
    else if (m_pendingSign == '-')
        m_value -= operand;
    else
        m_value = operand;
    m_pendingSign = 0;
}

// The action of the state just entered; -1 to go on reading, else the result to return.
int WatchExpressionParser::takeAction(int newState, int tokenClass)
{
    // Decides between a plain item and an indexed one: with "(" next, only the name is kept and
    // the item is resolved once the index list closes.
    const bool opens = m_lookahead.tokenClass == Open;
    switch (newState) {
    case 1:
        if (tokenClass == Number) {
            applySign(m_current.number);
        } else if (opens) {
            m_arrayName = m_current.text;
            m_displayFlags &= ~elementFlag;
        } else {
            // The caller must read this variable and pass it to feedValue(), which continues in
            // state 1.
            m_symbolName = QString::fromLatin1(m_current.text);
            m_resultSize = 0;
            return NeedValue;
        }
        return -1;
    case 2:
        m_displayFlags &= ~elementFlag;
        if (opens) {
            m_arrayName = m_current.text;
        } else {
            // Not returned yet, so that format letters after ";" can still be read;
            // endOfExpression() reports it as element 0.
            m_mainKind = ItemKind::String;
            m_mainName = m_current.text;
            m_mainRecord = lookUp(m_current.text);
            m_mainElement = 0;
            m_displayFlags |= elementFlag | stringFlag;
        }
        return -1;
    case 3:
        m_value = m_current.number;
        return -1;
    case 4:
        if (tokenClass == Open) {
            m_inIndex = true;
            m_indexCount = 0;
            m_indices.fill(0);
            // One array name and one index list are enough, because the table allows no "(" inside
            // an index: an index starts as a number or a plain variable.
            m_recordIndex = lookUp(m_arrayName);
            m_itemKind = itemKind(m_recordIndex);
            if (m_itemKind != numericArrayKind && m_itemKind != stringArrayKind && m_itemKind != otherNumericArrayKind
                && m_itemKind != blockKind)
                return fail(FailedByAction);
        } else {
            // The index array holds no more than the deepest array has dimensions.
            if (m_indexCount + 1 >= maxIndices)
                return fail(FailedByAction);
            ++m_indexCount;
        }
        return -1;
    case 5:
        if (m_mainKind == ItemKind::String && m_mainElement != 0)
            return fail(FailedByAction);
        // A run of signs folds into one: "- -" becomes plus, "+ -" and "- +" become minus.
        if (tokenClass == Minus)
            m_pendingSign = m_pendingSign == '-' ? '+' : '-';
        else if (m_pendingSign == 0)
            m_pendingSign = '+';
        // Tells feedValue() in state 1 to add to the sum instead of starting it. Signs inside an
        // index list do not count.
        if (!m_inIndex)
            m_signSeen = true;
        return -1;
    case 6:
        // Takes effect from the next token read on; the one after this ";" is already in the
        // lookahead.
        m_mode = Mode::Format;
        return -1;
    case 7:
        if (tokenClass == Number) {
            m_indices[size_t(m_indexCount)] = m_current.number;
            return -1;
        }
        // A variable as index: the parse stops for its value, and feedValue() in state 7 writes it
        // to the current slot.
        m_symbolName = QString::fromLatin1(m_current.text);
        m_resultSize = 0;
        return NeedValue;
    case 8:
        formatLetter();
        return -1;
    case 9:
        return closeIndexList();
    case 10:
        // The number after the comma is taken from the lookahead, so "M4,6" gets start 4 from
        // formatLetter() and count 6 here. When elementFlag is set the number is still accepted by
        // the table but not used.
        if ((m_displayFlags & layoutGroup) == layoutM && !(m_displayFlags & elementFlag) && m_layoutCount == 0) {
            if (m_lookahead.tokenClass != Number)
                return fail(FailedByAction);
            m_layoutCount = m_lookahead.number;
        }
        return -1;
    case 11:
        return -1;
    case 12:
        if (opens) {
            m_arrayName = m_current.text;
            m_displayFlags &= ~elementFlag;
        } else {
            const int record = lookUp(m_current.text);
            m_mainKind = ItemKind::Block;
            m_mainName = m_current.text;
            m_mainRecord = record;
            m_layoutStart = 0;
            // Clears bit 0 and everything above the low four bits before setting the block's own
            // flags, so a string or layout setting from earlier does not carry over.
            m_displayFlags = (m_displayFlags & 0xE) | elementFlag | decimalRadix;
            // A FIFO's record holds the type code of its elements, as the compiler writes it.
            m_elementWidth = quint8(sizeOfCode(dimensionCount(record)));
            // The full size is only the default: in "f;S5" the format letter comes later and
            // replaces it with 5. The clamp keeps a large unsigned size from turning negative.
            m_layoutCount = qint32(qMin<quint32>(size(record), quint32(std::numeric_limits<qint32>::max())));
            m_resultSize = 0;
        }
        return -1;
    }
    return -1;
}

void WatchExpressionParser::formatLetter()
{
    const QByteArray &text = m_current.text;
    if (text.isEmpty())
        return;
    const char letter = char(QChar(text.at(0)).toUpper().unicode());
    qint32 digits = 0;
    const bool hasDigits = digitsAt(text, 1, &digits);
    // Clears the layout and character bits too, so order matters: "x;H;S3" keeps both hexadecimal
    // and the layout, while "x;S3;H" loses the layout bits.
    const auto radix = [this](quint32 bit) { m_displayFlags = (m_displayFlags & lowBits) | bit; };
    const auto layout = [this](quint32 bits) { m_displayFlags = (m_displayFlags & ~layoutGroup) | bits; };
    const auto character = [this](quint32 bits) { m_displayFlags = (m_displayFlags & ~characterGroup) | bits; };
    switch (letter) {
    case 'A': character(0x20000); break;
    case 'C': character(0x10000); break;
    case 'T': character(0x40000); break;
    case 'D': radix(0x10); break;
    case 'O': radix(0x20); break;
    case 'H': radix(0x40); break;
    case 'B': radix(0x80); break;
    case 'S':
    case 'E':
        layout(letter == 'S' ? 0x100 : 0x200);
        if (hasDigits) {
            m_layoutStart = 0;
            m_layoutCount = digits;
        }
        break;
    case 'M':
        layout(layoutM);
        // The digits of M are a start, those of S and E a count. The zero count lets state 10 take
        // the number after the comma.
        if (hasDigits) {
            m_layoutStart = digits;
            m_layoutCount = 0;
        }
        break;
    case 'N':
        layout(0);
        m_layoutStart = 0;
        m_layoutCount = 0;
        break;
    default:
        break;
    }
}

int WatchExpressionParser::closeIndexList()
{
    m_inIndex = false;
    m_recordIndex = lookUp(m_arrayName);
    const int dimensions = dimensionCount(m_recordIndex);
    const int used = m_indexCount + 1;
    // Offsets are summed in 64 bits and stop counting once past any item's size.
    constexpr qint64 beyond = qint64(1) << 40;
    // The first index varies fastest. With dimension sizes 10 and 5, the indices (3,2) give 3 + 2
    // * 10 = 23; for elements of 4 bytes that is byte 92.
    qint64 offset = 0;
    qint64 stride = 1;
    bool negative = false;
    for (int i = 0; i < used; ++i) {
        // Noted for each index, because the sum can hide it: (-1,1) with a first size of 10 adds
        // up to 9, which looks like a valid element.
        if (m_indices[size_t(i)] < 0)
            negative = true;
        offset = qMin(beyond, offset + qint64(m_indices[size_t(i)]) * stride);
        stride = qMin(beyond, stride * qint64(dimensionSize(m_recordIndex, i)));
    }
    const qint64 itemSize = size(m_recordIndex);
    switch (itemKind(m_recordIndex)) {
    case stringArrayKind:
        if (used == dimensions + 1)
            return fail(FailedRange);
        if (used != dimensions)
            return fail(FailedByAction);
        if (negative || offset >= qint64(elementCount(m_recordIndex)))
            return fail(FailedRange);
        // Kept for endOfExpression(), which turns the element number into bytes: element 3 with an
        // element size of 20 starts at byte 60. Returning -1 lets the format letters be read
        // first.
        m_mainKind = ItemKind::String;
        m_mainName = m_arrayName;
        m_mainRecord = m_recordIndex;
        m_mainElement = qint32(offset);
        m_displayFlags |= elementFlag;
        return -1;
    case numericArrayKind:
    case otherNumericArrayKind: {
        if (used != dimensions)
            return fail(FailedByAction);
        const qint64 bytes = offset * sizeOfCode(dataType(m_recordIndex));
        if (negative || bytes >= itemSize)
            return fail(FailedRange);
        // Despite its name, m_resultSize carries the byte offset of the element within the array.
        // The caller feeds the value back in state 9.
        m_resultSize = qint32(bytes);
        m_symbolName = QString::fromLatin1(m_arrayName);
        return ArrayElement;
    }
    case blockKind: {
        if (used != 1)
            return fail(FailedByAction);
        // For a block the dimension count holds the type code of its elements, so it gives the
        // width here. A width below 1 is refused, as no offset could be worked out from it.
        const int width = sizeOfCode(dimensions);
        const qint64 bytes = qint64(m_indices[0]) * width;
        if (width < 1 || negative || bytes >= itemSize)
            return fail(FailedRange);
        m_resultSize = qint32(bytes);
        m_symbolName = QString::fromLatin1(m_arrayName);
        m_displayFlags |= elementFlag;
        m_layoutCount = 1;
        m_layoutStart = 0;
        m_elementWidth = quint8(width);
        return BlockItem;
    }
    default:
        return fail(FailedByAction);
    }
}

// Continues a parse that stopped for a value; the meaning of the value depends on the state it
// stopped in. In states other than 7, 9 and 1 the value is ignored and reading just goes on.
int WatchExpressionParser::feedValue(double value, int typeCode)
{
    if (!m_ok)
        return Failed;
    switch (m_state) {
    case 7: {
        // An index outside the 32-bit range, or no number at all, is out of every item.
        const double index = std::trunc(value);
        // The fraction is cut off first, so 2.9 gives index 2. A negative, too large or
        // not-a-number value becomes -1, which closeIndexList() reports as FailedRange.
        m_indices[size_t(m_indexCount)] = index >= 0 && index <= std::numeric_limits<qint32>::max() ? qint32(index) : -1;
        break;
    }
    case 9:
        // A sign read before the array name is still pending here, so "x+a(2)" adds the element to
        // x. The type code becomes that of the element, even within a sum.
        applySign(value);
        m_displayFlags |= elementFlag;
        m_typeCode = typeCode;
        break;
    case 1:
        m_displayFlags &= ~elementFlag;
        // In a sum of plain variables the type code of the first one stays; later operands change
        // only the value.
        if (m_signSeen) {
            applySign(value);
        } else {
            m_value = value;
            m_typeCode = typeCode;
        }
        break;
    default:
        break;
    }
    return run();
}
