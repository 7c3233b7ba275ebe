/*
 * Writes the source of a random program from a seed, together with facts about single lines: the
 * constants and variables their code must show. Generator::make() declares the globals and then
 * makes each routine in turn; statements ask for expressions, and an expression carries its
 * literals and variables up to the statement that uses it. line() joins the text with its facts
 * and fixes the line number. Subroutines stand before the tasks, so calls form no circle and a
 * callee's parameters are known to its caller.
 */
#include "ProgramGenerator.h"

#include <QByteArrayList>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// A generator of its own, so that a seed makes the same program with every standard library.
class Random
{
public:
    // A xorshift state of 0 would stay 0 for good; the added constant gives seed 0 a state that
    // moves.
    explicit Random(uint32_t seed)
        : m_state(uint64_t(seed) * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull)
    {
    }
    uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        // Takes bits 29 to 60 of the state and leaves out the low ones.
        return uint32_t(m_state >> 29);
    }
    // A bound of 0 or less gives 0 and draws nothing, so the sequence does not advance.
    int below(int n) { return n <= 0 ? 0 : int(next() % uint32_t(n)); }
    // Both ends can come up: between(2, 3) is 2 + below(2), which is 2 or 3.
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }

private:
    uint64_t m_state;
};

// Characters of an expression: a line of a program holds at most 256 bytes, longer ones the
// compiler reads as two lines.
constexpr int maximumExpression = 60;

// The order matters, because types are drawn by casting a number: below(3) gives the integer types
// alone, below(4) adds Real, and below(5) adds String. A new type in the middle would change what
// these draws can give.
enum class Type {
    Byte,
    Word,
    Long,
    Real,
    String
};

bool isInteger(Type t)
{
    return t == Type::Byte || t == Type::Word || t == Type::Long;
}

const char *typeName(Type t)
{
    switch (t) {
    case Type::Byte: return "BYTE";
    case Type::Word: return "WORD";
    case Type::Long: return "LONG";
    case Type::Real: return "REAL";
    case Type::String: return "STRING";
    }
    return "LONG";
}

// Stands for globals, parameters, locals, ROM constants and FIFOs alike; the flags tell them
// apart, and the filters given to pickVariable() read them.
struct Variable
{
    QByteArray name;
    Type type = Type::Long;
    std::vector<int> dimensions; // empty: a scalar
    bool rom = false;            // a CONST: read only, in flash
    bool valueParameter = false; // read only
    bool reference = false;      // a VAR parameter
    // FIFOs are kept in m_fifos and not among the globals, so visible() does not offer them to
    // expressions.
    bool fifo = false;
    bool array() const { return !dimensions.empty(); }
    // Every statement that stores into a variable filters by this, so constants and value
    // parameters are never targets.
    bool writable() const { return !rom && !valueParameter && !fifo; }
};

// Labels and parameters are filled before the body's statements are made, because those statements
// already choose among them.
struct Routine
{
    QByteArray name;
    // A subroutine sets this to false; MAIN, the second task and the interrupt task keep the
    // default.
    bool task = true;
    bool speed = false;
    bool interrupt = false;
    std::vector<Variable> parameters;
    std::vector<Variable> locals;
    std::vector<QByteArray> labels;
    // Set by a CALL or by an error handler that names the subroutine; MAIN calls whatever is still
    // unmarked when its body ends.
    bool called = false;
};

// An expression as text, with what its code must show.
struct Expression
{
    QByteArray text;
    bool real = false;
    // Facts::take() trusts a literal only when this is exactly 1, since two literals may be folded
    // into a third value.
    int literalCount = 0;
    bool literalUnsafe = false; // a literal stands where folding or encoding may change it
    std::vector<double> literals;
    std::vector<QByteArray> variables;
    bool plainVariable = false;
    bool constantOnly = false;  // literals alone, which folding may make 0
    bool mayFoldToZero = false; // folding may make it 0: constants alone, or a product with such a factor
    // Compared by numeric() to decide on parentheses; the default suits leaves, which never need
    // them.
    int precedence = 3;         // 1 sums, 2 products, 3 leaves and parentheses
};

// The facts of one statement line while it is made.
struct Facts
{
    std::vector<double> constants;
    std::vector<QByteArray> variables;

    // A lone literal keeps its value in the code: integers always, REALs where the expression
    // is computed as REAL.
    void take(const Expression &e, bool realContext)
    {
        // G1 + 5 holds one literal and records 5. 5 + 3 holds two and records neither, because the
        // code may hold just 8.
        if (e.literalCount == 1 && !e.literalUnsafe) {
            // With 2.5 the value differs from its truncation 2, so it is recorded only in a REAL
            // context; 2.0 is recorded in either.
            const double value = e.literals.front();
            if (value == std::trunc(value) || realContext)
                constants.push_back(value);
        }
        // Variables are recorded even when the literal is not; an expression whose variables may
        // vanish has cleared them already.
        variables.insert(variables.end(), e.variables.begin(), e.variables.end());
    }
};

// Holds the whole state of one program while it is made. An object serves for a single make(),
// since lines, names and routines pile up in it and nothing clears them.
class Generator
{
public:
    explicit Generator(uint32_t seed)
        : m_random(seed)
    {
        // The generation follows from the seed and costs no draw: seed 7 gives 7 % 5 + 1 = 3, and
        // the range is 1 to 5.
        m_program.generation = int(seed % 5) + 1;
    }

    GeneratedProgram make();

private:
    // Output.
    void line(const QByteArray &text, const Facts *facts = nullptr);
    // Two spaces at a routine's own level and two more for each open block, so depth 2 gives six.
    QByteArray indent() const { return QByteArray(2 * m_depth + 2, ' '); }

    // Names.
    QByteArray newName(const char *prefix, bool string = false);

    // Declarations.
    Variable newVariable(Type type, bool allowArray, const char *prefix);
    QByteArray declaration(const Variable &v) const;
    void declareGlobals();
    void declareLocals(Routine &routine);
    QByteArray parameterList(Routine &routine);

    // What the current routine sees.
    std::vector<const Variable *> visible(const std::function<bool(const Variable &)> &filter) const;
    const Variable *pickVariable(const std::function<bool(const Variable &)> &filter);

    // Expressions.
    Expression integerLiteral(bool small = false);
    Expression realLiteral();
    Expression element(const Variable &array);
    Expression numeric(int depth, bool allowReal);
    Expression numericLeaf(bool allowReal);
    Expression function(bool allowReal);
    Expression stringExpression(int depth);
    Expression stringTerm(int depth);
    Expression condition();
    Expression comparison(bool strings);

    // Statements.
    void statements(int count, int depth);
    void statement(int depth);
    void assignment();
    void stringAssignment();
    void ifStatement(int depth);
    void whileStatement(int depth);
    void forStatement(int depth);
    void loopStatement(int depth);
    void switchStatement(int depth);
    void callStatement(Routine *callee = nullptr);
    void gotoStatement();
    void waitStatement();
    void bitStatement();
    void fifoStatement();
    void flashStatement();
    void deviceStatement();
    void portStatement();
    void taskStatement();
    void returnStatement();
    QByteArray errorHandler();

    void routine(Routine &r);

    Random m_random;
    GeneratedProgram m_program;
    // Holds the source lines in order, so its size right after an append is the new line's number,
    // counted from 1.
    QByteArrayList m_lines;
    // Serves indentation only. The depth that limits nesting is passed separately as an argument
    // to the statement methods.
    int m_depth = 0;
    int m_loopDepth = 0;
    // One counter serves every prefix, so no two names carry the same number and a local cannot
    // hide a global.
    int m_nameCount = 0;
    // A CALL may append to this while bodies are being made, which can move the elements. A
    // pointer from pickVariable() must therefore not be used after further statements have been
    // generated.
    std::vector<Variable> m_globals;
    std::vector<Variable> m_fifos;
    // Filled completely before the first body is made; m_current points into it, and call order is
    // decided by comparing addresses of its elements.
    std::vector<Routine> m_routines;
    // Null outside a routine, where visible() then offers globals alone and line() records an
    // empty routine name.
    Routine *m_current = nullptr;
    // Set while MAIN is made. Subroutines are written before MAIN, so they get no device
    // statements, while tasks after MAIN may.
    bool m_deviceInstalled = false;
    // Works like the device flag: FIFOs are declared inside MAIN, and routines written earlier
    // must not name them.
    bool m_fifosDeclared = false;
    // Line numbers in here are provisional until the last routine is done, since callStatement()
    // may still put a declaration at the top.
    std::vector<LineFacts> m_pendingFacts;
};

// Appends a source line and, if facts are given, records them for that line and the current
// routine. Statements must pass their facts here and nowhere else, because the line number is
// known only now.
void Generator::line(const QByteArray &text, const Facts *facts)
{
    // Q_ASSERT goes away in builds with QT_NO_DEBUG and shortens nothing, so lengths have to be
    // held down where the text is put together.
    Q_ASSERT(text.size() <= 256);
    m_lines.append(text);
    if (!facts || (facts->constants.empty() && facts->variables.empty()))
        return;
    LineFacts f;
    // Read after the append, which makes it the number of the line just added, counted from 1.
    f.line = m_lines.size();
    f.routine = m_current ? m_current->name : QByteArray();
    f.constants = facts->constants;
    f.variables = facts->variables;
    // A variable may occur several times in a line, as in G1 = G1 + G1; std::unique drops only
    // neighbours, so the names are sorted first.
    std::sort(f.variables.begin(), f.variables.end());
    f.variables.erase(std::unique(f.variables.begin(), f.variables.end()), f.variables.end());
    m_pendingFacts.push_back(f);
}

QByteArray Generator::newName(const char *prefix, bool string)
{
    // With the counter at 4 and prefix G this makes G5, or G5_LONGNAME one time in ten. A string's
    // name ends in $ after either, as in G5_LONGNAME$.
    QByteArray name = prefix + QByteArray::number(++m_nameCount);
    // Some names are longer than the symbol table's nine characters.
    if (m_random.chance(10))
        name += "_LONGNAME";
    return string ? name + '$' : name;
}

// Draws a name and perhaps dimensions, but neither declares nor stores the variable; the caller
// adds it to its list and writes the line.
Variable Generator::newVariable(Type type, bool allowArray, const char *prefix)
{
    Variable v;
    v.type = type;
    v.name = newName(prefix, type == Type::String);
    if (allowArray && m_random.chance(30)) {
        // Of the 30 in 100 that become arrays, 70 in 100 have one dimension, so about 9 in 100
        // variables have two or three.
        const int dimensions = m_random.chance(70) ? 1 : m_random.between(2, 3);
        for (int d = 0; d < dimensions; ++d)
            v.dimensions.push_back(m_random.between(1, 6));
    }
    return v;
}

// Gives LONG G3 for a scalar and ARRAY G3(2, 5) OF LONG for an array with dimensions 2 and 5.
QByteArray Generator::declaration(const Variable &v) const
{
    QByteArray lengths;
    for (int d : v.dimensions)
        lengths += (lengths.isEmpty() ? "" : ", ") + QByteArray::number(d);
    if (v.array())
        return "ARRAY " + v.name + "(" + lengths + ") OF " + typeName(v.type);
    return QByteArray(typeName(v.type)) + " " + v.name;
}

// Collects pointers to the globals, then to the current routine's parameters and locals, that pass
// the filter. The pointers go straight into those vectors and last only until one of them grows.
std::vector<const Variable *> Generator::visible(const std::function<bool(const Variable &)> &filter) const
{
    std::vector<const Variable *> result;
    for (const Variable &v : m_globals) {
        if (filter(v))
            result.push_back(&v);
    }
    if (m_current) {
        for (const Variable &v : m_current->parameters) {
            if (filter(v))
                result.push_back(&v);
        }
        for (const Variable &v : m_current->locals) {
            if (filter(v))
                result.push_back(&v);
        }
    }
    return result;
}

// Gives null when nothing passes the filter. Statements then give up without writing a line, and
// expressions fall back on a literal.
const Variable *Generator::pickVariable(const std::function<bool(const Variable &)> &filter)
{
    const std::vector<const Variable *> found = visible(filter);
    return found.empty() ? nullptr : found[size_t(m_random.below(int(found.size())))];
}

Expression Generator::integerLiteral(bool small)
{
    Expression e;
    qint64 value = 0;
    // A small literal takes the first range, 0 to 9, without a draw; otherwise the six forms are
    // equally likely.
    switch (small ? 0 : m_random.below(6)) {
    case 0:
        value = m_random.between(0, 9);
        e.text = QByteArray::number(value);
        break;
    case 1:
        value = m_random.between(10, 255);
        e.text = QByteArray::number(value);
        break;
    case 2:
        value = m_random.between(256, 65535);
        e.text = QByteArray::number(value);
        break;
    case 3:
        // Stays below 2000000000, which fits a signed 32-bit number.
        value = qint64(m_random.next() % 2000000000u);
        e.text = QByteArray::number(value);
        break;
    case 4:
        value = m_random.between(0, 4095);
        // The leading 0 lets the text begin with a digit even when the hexadecimal value begins
        // with a letter: 255 becomes 0FFH.
        e.text = "0" + QByteArray::number(value, 16).toUpper() + "H";
        break;
    case 5:
        // The sign is part of the literal, which still counts as a leaf, so a subtraction may read
        // G1 - -5 without parentheses.
        value = -m_random.between(1, 100000);
        e.text = QByteArray::number(value);
        break;
    }
    e.literalCount = 1;
    e.literals.push_back(double(value));
    e.constantOnly = true;
    return e;
}

Expression Generator::realLiteral()
{
    Expression e;
    const int whole = m_random.between(0, 999);
    const int fraction = m_random.between(0, 999);
    // The fraction is padded to three digits: 12 and 5 make 12.005, not 12.5.
    QByteArray text = QByteArray::number(whole) + "." + QByteArray::number(fraction).rightJustified(3, '0');
    if (m_random.chance(15))
        text += "E" + QByteArray::number(m_random.between(-20, 20));
    if (m_random.chance(25))
        text = "-" + text;
    e.text = text;
    e.real = true;
    e.literalCount = 1;
    // The value is read back from the finished text, so the sign and exponent are in it and the
    // fact matches what the program says.
    e.literals.push_back(text.toDouble());
    e.constantOnly = true;
    return e;
}

// Builds an array access with one index for each dimension, for numeric and string arrays alike.
// The indexes' literals and variables join those of the array, because the code of the access has
// to compute them as well.
Expression Generator::element(const Variable &array)
{
    Expression e;
    e.text = array.name + "(";
    for (size_t d = 0; d < array.dimensions.size(); ++d) {
        Expression index;
        // Only integer scalars serve as a variable index, so an element never contains another
        // element. Without such a variable a constant index is used.
        const Variable *v = m_random.chance(40) ? pickVariable([](const Variable &x) { return !x.array() && isInteger(x.type) && !x.fifo; }) : nullptr;
        if (v) {
            index.text = v->name;
            // A ROM constant is not listed as a variable, here or in the leaves of expressions.
            if (!v->rom)
                index.variables.push_back(v->name);
        } else {
            // The index runs from 0 through the declared number: a dimension of 3 is used with 0,
            // 1, 2 or 3.
            index.text = QByteArray::number(m_random.between(0, array.dimensions[d]));
            index.literalCount = 1;
            index.literals.push_back(index.text.toDouble());
        }
        e.text += (d ? ", " : "") + index.text;
        // Two constant indexes make the count 2, so take() records neither of them; G3(2) alone
        // records 2.
        e.literalCount += index.literalCount;
        e.literals.insert(e.literals.end(), index.literals.begin(), index.literals.end());
        e.variables.insert(e.variables.end(), index.variables.begin(), index.variables.end());
    }
    e.text += ")";
    e.real = array.type == Type::Real;
    if (!array.rom)
        e.variables.push_back(array.name);
    else
        e.literalUnsafe = true;
    return e;
}

// Three in ten leaves are literals, five are variables or array elements and two are function
// calls. With allowReal false no REAL comes out of any of the three.
Expression Generator::numericLeaf(bool allowReal)
{
    const int choice = m_random.below(10);
    if (choice < 3)
        return allowReal && m_random.chance(40) ? realLiteral() : integerLiteral();
    if (choice < 8) {
        const Variable *v = pickVariable([allowReal](const Variable &x) {
            return !x.fifo && x.type != Type::String && (allowReal || x.type != Type::Real);
        });
        // The program may have no number variable in view, for instance when all its globals are
        // strings.
        if (!v)
            return integerLiteral();
        if (v->array())
            return element(*v);
        Expression e;
        e.text = v->name;
        e.real = v->type == Type::Real;
        e.plainVariable = true;
        // A ROM constant marks the expression unsafe. The mark passes upwards, so in K4 + 5 the 5
        // is not recorded, as it may be folded with the constant's value.
        if (v->rom)
            e.literalUnsafe = true;
        else
            e.variables.push_back(v->name);
        return e;
    }
    return function(allowReal);
}

// Makes a call of a built-in function with arguments of its own. Arguments start at depth 1 again
// whatever the caller's depth, so calls within calls end by chance and not by a count.
Expression Generator::function(bool allowReal)
{
    Expression e;
    // Passes on an argument's literals and variables but not whether it is REAL, since the
    // result's type depends on the function.
    auto argument = [&e](const Expression &a) {
        e.literalCount += a.literalCount;
        e.literals.insert(e.literals.end(), a.literals.begin(), a.literals.end());
        e.variables.insert(e.variables.end(), a.variables.begin(), a.variables.end());
    };
    // The first five choices give integers. The other three, possible only where a REAL may stand,
    // all lead to the default branch.
    const int choice = m_random.below(allowReal ? 8 : 5);
    switch (choice) {
    case 0: {
        const Expression s = stringTerm(1);
        argument(s);
        e.text = "LEN(" + s.text + ")";
        break;
    }
    case 1: {
        const Expression s = stringTerm(1);
        argument(s);
        e.text = "ASC(" + s.text + ")";
        break;
    }
    case 2: {
        const Expression limit = numeric(1, false);
        argument(limit);
        e.text = "RND(" + limit.text + ")";
        break;
    }
    case 3: {
        // The argument may be REAL even where the caller wants an integer, because INT and ROUND
        // give an integer and e.real stays false.
        const Expression r = numeric(1, true);
        argument(r);
        e.text = (m_random.chance(50) ? "INT(" : "ROUND(") + r.text + ")";
        break;
    }
    case 4: {
        const Expression a = stringTerm(1);
        const Expression b = stringTerm(1);
        const Expression from = integerLiteral(true);
        argument(from);
        argument(a);
        argument(b);
        e.text = "INSTR(" + from.text + ", " + a.text + ", " + b.text + ")";
        break;
    }
    default: {
        const char *const names[] = {"ABS", "SIN", "COS", "SQR", "FRAC", "ATN", "EXP"};
        const Expression r = numeric(1, true);
        argument(r);
        e.text = QByteArray(names[m_random.below(7)]) + "(" + r.text + ")";
        // The result counts as REAL whatever the argument was, also for ABS of an integer.
        e.real = true;
        break;
    }
    }
    // Arguments are converted to the parameters' types.
    e.literalUnsafe = true;
    return e;
}

// Builds a tree of operators down to the given depth and writes it so that the compiler reads the
// same tree. Along with the text it works out which literals and variables are still sure to be in
// the code after folding, erring towards recording less.
Expression Generator::numeric(int depth, bool allowReal)
{
    // Even above depth 0 about a third of the calls stop at a leaf, so trees come out uneven.
    if (depth <= 0 || m_random.chance(35))
        return numericLeaf(allowReal);
    // Both sides are made before their length is known. If they are too long together, say 40 and
    // 25 characters, the right side is dropped with its facts and the left stands alone.
    Expression left = numeric(depth - 1, allowReal);
    Expression right = numeric(depth - 1, allowReal);
    // The compiler reads at most 256 bytes of a line: expressions stay short.
    if (left.text.size() + right.text.size() > maximumExpression)
        return left;
    // One REAL side makes the whole operation REAL, which rules out the bitwise operators and the
    // shifts below.
    const bool real = left.real || right.real;
    static const char *const arithmetic[] = {"+", "-", "*", "/"};
    static const char *const bitwise[] = {"BITAND", "BITOR", "BITXOR", "SHL", "SHR"};
    QByteArray op;
    // Both conditions are needed: a place that allows REAL gets plain arithmetic even if both
    // sides turned out to be integers.
    if (!real && !allowReal && m_random.chance(25))
        op = bitwise[m_random.below(5)];
    else
        op = arithmetic[m_random.below(4)];
    // Recognizes a lone literal 0. G1 / 0 becomes G1 + 0, which keeps a division by a literal zero
    // out of the program; G1 * 0 changes likewise, since its variable could vanish from the code.
    const auto isZero = [](const Expression &x) { return x.constantOnly && x.literalCount == 1 && x.literals.front() == 0; };
    if ((op == "/" || op == "*") && (isZero(left) || isZero(right)))
        op = "+";
    // Parentheses where the operators' precedence would join the operands otherwise, so that
    // the program's tree is the one made here.
    const int precedence = (op == "+" || op == "-" || op == "BITOR" || op == "BITXOR") ? 1 : 2;
    // A left side of equal precedence needs no parentheses, as operators group from the left: G1 -
    // G2 - G3 already means (G1 - G2) - G3.
    const QByteArray leftText = left.precedence < precedence ? "(" + left.text + ")" : left.text;
    // On the right equal precedence does need them: G1 - (G2 - G3) would otherwise be read as (G1
    // - G2) - G3. Hence <= here and < above.
    const QByteArray rightText = right.precedence <= precedence ? "(" + right.text + ")" : right.text;
    Expression e;
    e.precedence = precedence;
    e.text = leftText + " " + op + " " + rightText;
    // Adds parentheses now and then that change nothing. The result then counts as a leaf, so a
    // parent does not add a second pair.
    if (m_random.chance(20)) {
        e.text = "(" + e.text + ")";
        e.precedence = 3;
    }
    e.real = real;
    // Literals are added up over the whole tree: (G1 + 2) - 3 counts two, so neither the 2 nor the
    // 3 is recorded.
    e.literalCount = left.literalCount + right.literalCount;
    e.literals = left.literals;
    e.literals.insert(e.literals.end(), right.literals.begin(), right.literals.end());
    e.variables = left.variables;
    e.variables.insert(e.variables.end(), right.variables.begin(), right.variables.end());
    e.constantOnly = left.constantOnly && right.constantOnly;
    // 3 - 3 is marked, having more than one literal and no variable. The value is not computed, so
    // 3 + 4 is marked too, which only costs a fact.
    e.mayFoldToZero = e.constantOnly && e.literalCount > 1;
    // Folding may make a product of constants 0, and a product with 0 is 0 without its variables,
    // and so is every product that has it as a factor.
    if (op == "*" && (left.mayFoldToZero || right.mayFoldToZero)) {
        // For (3 - 3) * G1 the code may never touch G1, so the variable is no longer claimed. The
        // mark stays on the product, so multiplying it by G2 drops G2 as well.
        e.variables.clear();
        e.mayFoldToZero = true;
    }
    // A product or quotient may drop or shift its constant.
    e.literalUnsafe = left.literalUnsafe || right.literalUnsafe || op == "*" || op == "/" || op == "SHL" || op == "SHR";
    return e;
}

// Makes one string operand: a text, a variable, an array element or a function. At depth 0 only
// the first three are possible, which stops LEFT$, RIGHT$ and MID$ from nesting without end.
Expression Generator::stringTerm(int depth)
{
    Expression e;
    // Choice 0 is a text and 1 and 2 are variables; 3 to 5 are functions and need a depth above 0.
    const int choice = m_random.below(depth > 0 ? 6 : 3);
    if (choice == 0) {
        // The texts run from no characters to twenty.
        static const char *const texts[] = {"\"\"", "\"A\"", "\"Hello\"", "\"x=\"", "\"Orvan module\"", "\"12345678901234567890\""};
        e.text = texts[m_random.below(6)];
        return e;
    }
    if (choice <= 2) {
        const Variable *v = pickVariable([](const Variable &x) { return x.type == Type::String && !x.fifo; });
        // Without a string variable in view a fixed text takes its place, so the caller always
        // gets an operand.
        if (!v) {
            e.text = "\"s\"";
            return e;
        }
        if (v->array())
            return element(*v);
        e.text = v->name;
        if (!v->rom)
            e.variables.push_back(v->name);
        return e;
    }
    switch (choice) {
    case 3: {
        const Expression inner = stringTerm(depth - 1);
        // Only the variables are passed on; the lengths and positions written into the text are
        // not claimed as constants.
        e.variables = inner.variables;
        e.text = (m_random.chance(50) ? "LEFT$(" : "RIGHT$(") + inner.text + ", " + QByteArray::number(m_random.between(0, 9)) + ")";
        break;
    }
    case 4: {
        const Expression inner = stringTerm(depth - 1);
        e.variables = inner.variables;
        e.text = "MID$(" + inner.text + ", " + QByteArray::number(m_random.between(1, 5)) + ", " + QByteArray::number(m_random.between(0, 5)) + ")";
        break;
    }
    default: {
        const Expression n = numeric(1, true);
        e.variables.insert(e.variables.end(), n.variables.begin(), n.variables.end());
        // The function has to fit its argument: STR$ for a REAL and STRI$ for an integer.
        e.text = (n.real ? "STR$(" : "STRI$(") + n.text + ")";
        break;
    }
    }
    e.literalUnsafe = true;
    return e;
}

// Joins one to three terms with +. No further term is added once the text has reached 30
// characters, half of the limit for expressions.
Expression Generator::stringExpression(int depth)
{
    Expression e = stringTerm(depth);
    const int more = m_random.chance(40) ? m_random.between(1, 2) : 0;
    for (int i = 0; i < more && e.text.size() < maximumExpression / 2; ++i) {
        const Expression t = stringTerm(depth);
        e.text += " + " + t.text;
        e.variables.insert(e.variables.end(), t.variables.begin(), t.variables.end());
    }
    e.literalUnsafe = true;
    return e;
}

// Makes one comparison and filters its facts at once. The literals of the result are those that
// take() let through, so callers may copy them straight into their constants.
Expression Generator::comparison(bool strings)
{
    static const char *const relations[] = {"=", "<>", "<", "<=", ">", ">="};
    const QByteArray relation = relations[m_random.below(6)];
    if (strings) {
        const Expression a = stringTerm(1);
        const Expression b = stringTerm(1);
        Expression e;
        e.text = a.text + " " + relation + " " + b.text;
        e.variables = a.variables;
        e.variables.insert(e.variables.end(), b.variables.begin(), b.variables.end());
        // Literals within string operands are conversion arguments or indexes, so none is carried
        // over.
        e.literalUnsafe = true;
        return e;
    }
    const Expression a = numeric(1, true);
    const Expression b = numeric(1, true);
    Expression e;
    e.text = a.text + " " + relation + " " + b.text;
    // Each side is judged alone: 3 < 5 records both numbers, although a single expression with two
    // literals would record none. A fraction such as 2.5 is left out, as the context is not known
    // to be REAL.
    Facts facts;
    facts.take(a, false);
    facts.take(b, false);
    e.literals = facts.constants;
    e.variables = facts.variables;
    return e;
}

Expression Generator::condition()
{
    // A condition compares numbers or strings; the grammar keeps the two apart.
    const bool strings = m_random.chance(15);
    // The choice between strings and numbers is made once and holds for both halves of an AND or
    // OR.
    Expression e = comparison(strings);
    // The second comparison is added only while the first is shorter than 60 characters, which
    // holds the line's length down.
    if (m_random.chance(30) && e.text.size() < maximumExpression) {
        const Expression more = comparison(strings);
        e.text += (m_random.chance(50) ? " AND " : " OR ") + more.text;
        e.literals.insert(e.literals.end(), more.literals.begin(), more.literals.end());
        e.variables.insert(e.variables.end(), more.variables.begin(), more.variables.end());
    }
    return e;
}

// Stores a numeric expression in a scalar or an array element. The target's name and a lone
// constant index are facts of the line, just like those of the value.
void Generator::assignment()
{
    const Variable *target = pickVariable([](const Variable &x) { return x.writable() && x.type != Type::String; });
    if (!target)
        return;
    Facts facts;
    Expression t;
    if (target->array()) {
        t = element(*target);
        facts.take(t, false);
    } else {
        t.text = target->name;
        facts.variables.push_back(target->name);
    }
    const bool realTarget = target->type == Type::Real;
    // An integer target gets a value with REAL parts in about three of ten cases, so conversions
    // on assignment occur too.
    const Expression value = numeric(m_random.between(0, 3), realTarget || m_random.chance(30));
    // The target decides what is recorded: 2.5 stored in a REAL is a fact, but stored in a LONG it
    // is not, because it is converted.
    facts.take(value, realTarget);
    line(indent() + t.text + " = " + value.text, &facts);
}

void Generator::stringAssignment()
{
    const Variable *target = pickVariable([](const Variable &x) { return x.writable() && x.type == Type::String; });
    if (!target)
        return;
    Facts facts;
    QByteArray text = target->name;
    if (target->array()) {
        const Expression t = element(*target);
        facts.take(t, false);
        text = t.text;
    } else {
        facts.variables.push_back(target->name);
    }
    const Expression value = stringExpression(1);
    // Only the variables are added here, since take() has no string literals to judge.
    facts.variables.insert(facts.variables.end(), value.variables.begin(), value.variables.end());
    line(indent() + text + " = " + value.text, &facts);
}

void Generator::ifStatement(int depth)
{
    const Expression c = condition();
    Facts facts;
    // Copied without take(), because comparison() has already removed the literals that may not
    // survive.
    facts.constants = c.literals;
    facts.variables = c.variables;
    line(indent() + "IF " + c.text + " THEN", &facts);
    ++m_depth;
    // The body may be empty. m_depth has moved the indentation, while depth + 1 counts towards the
    // limit on nested blocks in statement().
    statements(m_random.between(0, 3), depth + 1);
    --m_depth;
    if (m_random.chance(40)) {
        line(indent() + "ELSE");
        ++m_depth;
        statements(m_random.between(0, 3), depth + 1);
        --m_depth;
    }
    line(indent() + "ENDIF");
}

void Generator::whileStatement(int depth)
{
    const Expression c = condition();
    Facts facts;
    facts.constants = c.literals;
    facts.variables = c.variables;
    line(indent() + "WHILE " + c.text, &facts);
    ++m_depth;
    statements(m_random.between(0, 3), depth + 1);
    --m_depth;
    line(indent() + "ENDWHILE");
}

void Generator::forStatement(int depth)
{
    // The counter has to be an integer scalar that can be written; without one no loop is made.
    const Variable *counter = pickVariable([](const Variable &x) { return x.writable() && !x.array() && isInteger(x.type); });
    if (!counter)
        return;
    Facts facts;
    facts.variables.push_back(counter->name);
    const Expression from = numeric(1, false);
    const Expression to = numeric(1, false);
    facts.take(from, false);
    facts.take(to, false);
    QByteArray text = indent() + "FOR " + counter->name + " = " + from.text + (m_random.chance(20) ? " DOWNTO " : " TO ") + to.text;
    if (m_random.chance(40)) {
        // Depth 0 gives a single leaf, so the step is a literal, a variable or a function call and
        // never an operation.
        const Expression step = numeric(0, false);
        facts.take(step, false);
        text += " STEP " + step.text;
    }
    line(text, &facts);
    ++m_depth;
    ++m_loopDepth;
    statements(m_random.between(0, 3), depth + 1);
    --m_loopDepth;
    --m_depth;
    line(indent() + "NEXT");
}

void Generator::loopStatement(int depth)
{
    Facts facts;
    const Expression count = numeric(1, false);
    facts.take(count, false);
    line(indent() + "LOOP " + count.text, &facts);
    ++m_depth;
    ++m_loopDepth;
    statements(m_random.between(0, 3), depth + 1);
    --m_loopDepth;
    --m_depth;
    line(indent() + "ENDLOOP");
}

// Makes one of three forms of SWITCH with one to four different labels. All labels are drawn
// before the SWITCH line is written, because their constants are recorded as facts of that line
// and not of the CASE lines.
void Generator::switchStatement(int depth)
{
    Facts facts;
    const int kind = m_random.below(3); // 0 SWITCH, 1 SWITCHI, 2 string SWITCH
    QByteArray selector;
    if (kind == 2) {
        const Expression s = stringTerm(1);
        facts.variables = s.variables;
        selector = s.text;
    } else {
        const Expression s = numeric(1, false);
        facts.take(s, false);
        selector = s.text;
    }
    const int cases = m_random.between(1, 4);
    std::vector<QByteArray> labels;
    std::vector<qint64> values;
    for (int i = 0; i < cases; ++i) {
        if (kind == 2) {
            // The running number keeps the labels apart whatever the count of x is: C0xx, C1,
            // C2xxxx.
            labels.push_back("\"C" + QByteArray::number(i) + QByteArray(m_random.below(5), 'x') + "\"");
            continue;
        }
        qint64 value;
        // Draws again until the value is new, so no label repeats. It always ends: even the
        // narrowest range, 0 to 20, has 21 values for at most four labels.
        do {
            value = kind == 1 ? m_random.between(0, 20) : (m_random.chance(70) ? m_random.between(-300, 70000) : qint64(m_random.next() % 2000000000u));
        } while (std::find(values.begin(), values.end(), value) != values.end());
        values.push_back(value);
    }
    if (kind != 2) {
        std::vector<qint64> ordered = values;
        std::sort(ordered.begin(), ordered.end());
        // For SWITCHI only the bounds are claimed: labels 7, 3 and 12 record 3 and 12, while a
        // plain SWITCH would record all three.
        if (kind == 1) {
            facts.constants.push_back(double(ordered.front()));
            facts.constants.push_back(double(ordered.back()));
        } else {
            for (qint64 v : values)
                facts.constants.push_back(double(v));
        }
        // The labels keep the order in which they were drawn, so the cases of a program need not
        // be sorted.
        for (qint64 v : values)
            labels.push_back(QByteArray::number(v));
    }
    line(indent() + (kind == 1 ? "SWITCHI " : "SWITCH ") + selector, &facts);
    for (const QByteArray &label : labels) {
        line(indent() + "CASE " + label + ":");
        ++m_depth;
        statements(m_random.between(0, 2), depth + 1);
        --m_depth;
    }
    if (m_random.chance(50)) {
        line(indent() + "DEFAULT:");
        ++m_depth;
        statements(m_random.between(0, 2), depth + 1);
        --m_depth;
    }
    line(indent() + "ENDSWITCH");
}

// Writes a CALL with fitting arguments, to the given subroutine or to a random one that may be
// called from here. Without any such subroutine it writes nothing. It can also add a global to a
// program that is already partly written.
void Generator::callStatement(Routine *callee)
{
    if (!callee) {
        std::vector<Routine *> callable;
        // Only subroutines defined above the caller, so that no call runs in a circle.
        for (Routine &r : m_routines) {
            // Elements of one vector can be ordered by address, so &r < m_current means defined
            // earlier. A task may call any subroutine.
            if (!r.task && &r != m_current && (!m_current || m_current->task || &r < m_current))
                callable.push_back(&r);
        }
        if (callable.empty())
            return;
        callee = callable[size_t(m_random.below(int(callable.size())))];
    }
    callee->called = true;
    Facts facts;
    QByteArray arguments;
    // Subroutines are made before the tasks and call only earlier ones, so the callee's parameter
    // list is already filled here.
    for (const Variable &p : callee->parameters) {
        QByteArray argument;
        // A VAR parameter always looks for a variable, as it cannot take a literal; a value
        // parameter does so half of the time.
        if (p.reference || m_random.chance(50)) {
            // The type must match exactly, since a VAR parameter works on the caller's own
            // variable. Arrays are left out.
            const Variable *v = pickVariable([&p](const Variable &x) { return x.type == p.type && x.writable() && !x.array(); });
            if (v) {
                argument = v->name;
                facts.variables.push_back(v->name);
            }
        }
        if (argument.isEmpty()) {
            if (p.reference) {
                // No variable of the type: a fresh global takes the part.
                Variable v = newVariable(p.type, false, "G");
                // The copy in v stays valid if this append moves the other globals, so the code
                // below uses v and no pointer.
                m_globals.push_back(v);
                // The declaration goes to the top because globals must stand before the routine
                // being written. This pushes every existing line down by one.
                m_lines.insert(0, declaration(v));
                for (LineFacts &f : m_pendingFacts)
                    ++f.line;
                argument = v.name;
                facts.variables.push_back(v.name);
            } else if (p.type == Type::String) {
                argument = "\"arg\"";
            } else if (p.type == Type::Real) {
                const Expression r = realLiteral();
                argument = r.text;
                facts.constants.push_back(r.literals.front());
            } else {
                // The value is drawn within the parameter's type, 0 to 255 for a BYTE, so passing
                // it does not change it and it can be recorded.
                const int64_t limit = p.type == Type::Byte ? 255 : p.type == Type::Word ? 65535
                                                                                        : 2000000000;
                const qint64 value = qint64(m_random.next() % uint32_t(limit + 1));
                argument = QByteArray::number(value);
                facts.constants.push_back(double(value));
            }
        }
        arguments += (arguments.isEmpty() ? "" : ", ") + argument;
    }
    // A subroutine without parameters is called either bare or with empty parentheses.
    line(indent() + "CALL " + callee->name + (callee->parameters.empty() && m_random.chance(50) ? QByteArray() : "(" + arguments + ")"), &facts);
}

void Generator::gotoStatement()
{
    if (!m_current || m_current->labels.empty())
        return;
    // The labels stand at the routine's own level, so a jump may go forward or back and may leave
    // blocks, but it never enters one.
    line(indent() + "GOTO " + m_current->labels[size_t(m_random.below(int(m_current->labels.size())))]);
}

void Generator::waitStatement()
{
    Facts facts;
    const Expression e = numeric(1, false);
    facts.take(e, false);
    static const char *const keywords[] = {"WAIT_DURATION ", "WAIT_CLOCK ", "WAIT_NEXT "};
    const int k = m_random.below(3);
    // The bare WAIT_NEXT leaves out the expression already made, so its facts must not reach
    // line() either.
    if (k == 2 && m_random.chance(50)) {
        line(indent() + "WAIT_NEXT");
        return;
    }
    line(indent() + keywords[k] + e.text, &facts);
}

void Generator::bitStatement()
{
    const Variable *v = pickVariable([](const Variable &x) { return x.writable() && !x.array() && isInteger(x.type); });
    if (!v)
        return;
    Facts facts;
    facts.variables.push_back(v->name);
    const Expression bit = numeric(0, false);
    facts.take(bit, false);
    static const char *const keywords[] = {"SET_BIT ", "RES_BIT ", "INV_BIT "};
    line(indent() + keywords[m_random.below(3)] + v->name + ", " + bit.text, &facts);
}

// Gives the ending for statements that accept an error handler, or an empty text. It either jumps
// to the current routine's first label or calls a subroutine.
QByteArray Generator::errorHandler()
{
    if (m_current && !m_current->labels.empty() && m_random.chance(30))
        return ", ON_ERROR_GOTO " + m_current->labels.front();
    // A handler subroutine takes no parameters; it is defined above and so called.
    for (Routine &r : m_routines) {
        if (!r.task && r.parameters.empty() && &r != m_current && (!m_current || m_current->task || &r < m_current) && m_random.chance(20)) {
            // Counts as a call, so MAIN does not add a CALL for this subroutine only to have its
            // code made.
            r.called = true;
            return ", ON_ERROR_CALL " + r.name;
        }
    }
    return QByteArray();
}

void Generator::portStatement()
{
    Facts facts;
    // Ports are literals from 0 to 9 in every form, and each is recorded as a fact of its line.
    const Expression port = integerLiteral(true);
    facts.take(port, false);
    switch (m_random.below(5)) {
    case 0: {
        const Expression mask = numeric(0, false);
        facts.take(mask, false);
        static const char *const keywords[] = {"DIR_PORT ", "DIR_OUT ", "DIR_IN ", "DIR_PINS "};
        line(indent() + keywords[m_random.below(4)] + port.text + ", " + mask.text, &facts);
        return;
    }
    case 1: {
        const Expression mask = numeric(0, false);
        const Expression data = numeric(1, false);
        facts.take(mask, false);
        facts.take(data, false);
        line(indent() + (m_random.chance(70) ? "OUT " : "VIRTUAL_OUT ") + port.text + ", " + mask.text + ", " + data.text, &facts);
        return;
    }
    case 2: {
        const Variable *v = pickVariable([](const Variable &x) { return x.writable() && !x.array() && isInteger(x.type); });
        if (!v)
            return;
        facts.variables.push_back(v->name);
        line(indent() + "IN " + port.text + ", " + v->name, &facts);
        return;
    }
    case 3: {
        const Expression bit = integerLiteral(true);
        facts.take(bit, false);
        // The direction, 0 or 1, is written straight into the text and not recorded.
        line(indent() + "DIR_PIN " + port.text + ", " + bit.text + ", " + QByteArray::number(m_random.below(2)), &facts);
        return;
    }
    default: {
        // The low-level ports take constants for the port; the data may be computed.
        const Expression data = numeric(1, false);
        facts.take(data, false);
        static const char *const keywords[] = {"LL_IPORT_OUT ", "LL_IPORT_OR ", "LL_IPORT_AND ", "LL_IPORT_XOR "};
        line(indent() + keywords[m_random.below(4)] + port.text + ", " + data.text, &facts);
        return;
    }
    }
}

void Generator::returnStatement()
{
    // A RETURN inside loops leaves them by a jump to the subroutine's final return.
    if (!m_current || m_current->task)
        return;
    line(indent() + "RETURN");
}

void Generator::fifoStatement()
{
    // Holds until MAIN has written the FIFO declarations; earlier routines return here.
    if (!m_fifosDeclared || m_fifos.empty())
        return;
    const Variable &fifo = m_fifos[size_t(m_random.below(int(m_fifos.size())))];
    Facts facts;
    // The data of a FIFO statement is a parameter, which is never REAL.
    const bool realFifo = false;
    switch (m_random.below(5)) {
    case 0:
        line(indent() + "CLEAR_FIFO " + fifo.name);
        return;
    case 1:
    case 2: {
        const Expression data = numeric(1, realFifo);
        facts.take(data, realFifo);
        static const char *const keywords[] = {"PUT_FIFO ", "PUTU_FIFO "};
        const int k = m_random.below(2);
        // Of the two keywords only PUT_FIFO may carry an error handler.
        line(indent() + keywords[k] + fifo.name + ", " + data.text + (k == 0 ? errorHandler() : QByteArray()), &facts);
        return;
    }
    case 3: {
        const Variable *v = pickVariable([](const Variable &x) { return x.writable() && !x.array() && isInteger(x.type); });
        if (!v)
            return;
        facts.variables.push_back(v->name);
        line(indent() + "GET_FIFO " + fifo.name + ", " + v->name + errorHandler(), &facts);
        return;
    }
    default: {
        const Expression data = numeric(1, realFifo);
        facts.take(data, realFifo);
        line(indent() + "UNGET_FIFO " + fifo.name + ", " + data.text + errorHandler(), &facts);
        return;
    }
    }
}

// Draws an address first and then one of six statements. Where the chosen one lacks a label or a
// variable, nothing is written and the address is dropped with its facts.
void Generator::flashStatement()
{
    Facts facts;
    const Expression address = numeric(1, false);
    facts.take(address, false);
    switch (m_random.below(6)) {
    case 4:
        if (!m_current || m_current->labels.empty())
            return;
        line(indent() + "CHECK_FLASH " + address.text + ", " + m_current->labels.back() + errorHandler(), &facts);
        return;
    case 5: {
        const Variable *v = pickVariable([](const Variable &x) { return x.writable() && !x.array() && isInteger(x.type); });
        if (!v)
            return;
        facts.variables.push_back(v->name);
        const Expression data = numeric(0, false);
        facts.take(data, false);
        line(indent() + "VERIFY_FLASH " + address.text + ", " + data.text + ", " + v->name, &facts);
        return;
    }
    case 0: {
        // Strings are allowed here beside the integer types; only REAL is left out.
        const Variable *v = pickVariable([](const Variable &x) { return x.writable() && !x.array() && x.type != Type::Real; });
        if (!v)
            return;
        facts.variables.push_back(v->name);
        const Expression length = integerLiteral(true);
        facts.take(length, false);
        line(indent() + "PEEK_FLASH " + address.text + ", " + v->name + ", " + length.text + errorHandler(), &facts);
        return;
    }
    case 1: {
        const Expression data = numeric(0, false);
        const Expression length = integerLiteral(true);
        facts.take(data, false);
        facts.take(length, false);
        line(indent() + "POKE_FLASH " + address.text + ", " + data.text + ", " + length.text + errorHandler(), &facts);
        return;
    }
    case 2: {
        const Expression second = numeric(1, false);
        facts.take(second, false);
        line(indent() + (m_random.chance(50) ? "ERASE_FLASH " : "ERASE_FLASH_SECTOR ") + address.text + ", " + second.text + errorHandler(), &facts);
        return;
    }
    default: {
        const Expression data = numeric(0, false);
        facts.take(data, false);
        line(indent() + "POKEM_FLASH " + address.text + ", " + data.text + errorHandler(), &facts);
        return;
    }
    }
}

// Writes statements for device #1, which exist only once MAIN has installed it.
void Generator::deviceStatement()
{
    if (!m_deviceInstalled)
        return;
    Facts facts;
    switch (m_random.below(6)) {
    case 4: {
        const Variable *v = pickVariable([](const Variable &x) { return x.writable() && !x.array() && isInteger(x.type); });
        if (!v)
            return;
        facts.variables.push_back(v->name);
        const Expression length = integerLiteral(true);
        facts.take(length, false);
        line(indent() + "GET #1, " + length.text + ", " + v->name, &facts);
        return;
    }
    case 5: {
        static const char *const formats[] = {"\"##.#\"", "\"###\"", "\"#.###\""};
        static const char *const keywords[] = {"USING ", "TABS ", "FRAME "};
        line(indent() + keywords[m_random.below(3)] + formats[m_random.below(3)]);
        return;
    }
    case 0:
    case 1: {
        QByteArray items;
        const int count = m_random.between(1, 3);
        for (int i = 0; i < count; ++i) {
            QByteArray item;
            if (m_random.chance(40)) {
                const Expression s = stringExpression(0);
                facts.variables.insert(facts.variables.end(), s.variables.begin(), s.variables.end());
                item = s.text;
            } else {
                const Expression n = numeric(1, true);
                // An item is printed in its own type, so a lone 2.5 stays REAL and is recorded.
                // Other statements pass false and would leave it out.
                facts.take(n, n.real);
                item = n.text;
            }
            items += (i ? (m_random.chance(50) ? "; " : ", ") : "") + item;
        }
        // A list may also end in a semicolon with no item after it.
        if (m_random.chance(20))
            items += ";";
        line(indent() + (m_random.chance(80) ? "PRINT #1, " : "PRINT_USING #1, ") + items, &facts);
        return;
    }
    case 2: {
        const Expression n = numeric(1, false);
        facts.take(n, false);
        line(indent() + "PUT #1, " + n.text, &facts);
        return;
    }
    default: {
        const Variable *v = pickVariable([](const Variable &x) { return x.writable() && !x.array() && x.type != Type::Real; });
        if (!v)
            return;
        facts.variables.push_back(v->name);
        line(indent() + "INPUT #1, " + v->name, &facts);
        return;
    }
    }
}

void Generator::taskStatement()
{
    std::vector<const Routine *> tasks;
    const Routine *interruptTask = nullptr;
    // All routines are known before any body is made, so a statement may name a task that is
    // defined further down. MAIN is left out.
    for (const Routine &r : m_routines) {
        if (r.interrupt)
            interruptTask = &r;
        else if (r.task && r.name != "MAIN")
            tasks.push_back(&r);
    }
    if (interruptTask && m_random.chance(30)) {
        Facts facts;
        const Expression number = integerLiteral(true);
        facts.take(number, false);
        switch (m_random.below(3)) {
        case 0:
            line(indent() + "SET_INT " + interruptTask->name + ", " + number.text, &facts);
            return;
        case 1:
            line(indent() + "ENABLE_INT " + number.text + ", " + QByteArray::number(m_random.below(4)), &facts);
            return;
        default:
            line(indent() + "DISABLE_INT " + number.text, &facts);
            return;
        }
    }
    // Half of the draws end with a switch of ENABLE_TSW or DISABLE_TSW or a NOP; the rest need
    // another task and write nothing if there is none.
    switch (m_random.below(4)) {
    case 0:
        line(indent() + (m_random.chance(50) ? "ENABLE_TSW" : "DISABLE_TSW"));
        return;
    case 1:
        line(indent() + "NOP");
        return;
    default:
        break;
    }
    if (tasks.empty())
        return;
    const Routine *task = tasks[size_t(m_random.below(int(tasks.size())))];
    switch (m_random.below(4)) {
    case 0: {
        Facts facts;
        if (m_random.chance(50)) {
            const Expression priority = integerLiteral(true);
            facts.take(priority, false);
            line(indent() + "RUN_TASK " + task->name + ", " + priority.text, &facts);
        } else {
            line(indent() + "RUN_TASK " + task->name);
        }
        return;
    }
    case 1:
        line(indent() + "STOP_TASK " + task->name);
        return;
    case 2:
        line(indent() + "CONT_TASK " + task->name);
        return;
    default: {
        Facts facts;
        const Expression priority = integerLiteral(true);
        facts.take(priority, false);
        line(indent() + "SET_TASK_PRIO " + task->name + ", " + priority.text, &facts);
        return;
    }
    }
}

// Draws the kind of the next statement by weight; each test covers the numbers up to its bound, so
// 33 falls between 30 and 35 and makes a wait.
void Generator::statement(int depth)
{
    // Blocks can be opened at depths 0, 1 and 2. At depth 3 the draw stops below 70, where the
    // block statements begin, and this ends the recursion.
    const bool nest = depth < 3;
    const int choice = m_random.below(nest ? 100 : 70);
    if (choice < 22)
        assignment();
    else if (choice < 30)
        stringAssignment();
    else if (choice < 35)
        waitStatement();
    else if (choice < 40)
        bitStatement();
    else if (choice < 45)
        fifoStatement();
    else if (choice < 50)
        flashStatement();
    else if (choice < 54)
        deviceStatement();
    else if (choice < 57)
        portStatement();
    else if (choice < 59)
        taskStatement();
    else if (choice < 60)
        returnStatement();
    else if (choice < 66)
        callStatement();
    else if (choice < 70)
        gotoStatement();
    else if (choice < 77)
        ifStatement(depth);
    else if (choice < 82)
        whileStatement(depth);
    else if (choice < 88)
        forStatement(depth);
    else if (choice < 93)
        loopStatement(depth);
    else
        switchStatement(depth);
}

// The count is a number of attempts: a statement that finds no variable, label or task to work on
// adds no line.
void Generator::statements(int count, int depth)
{
    for (int i = 0; i < count; ++i)
        statement(depth);
}

void Generator::declareGlobals()
{
    const int count = m_random.between(2, 8);
    for (int i = 0; i < count; ++i) {
        const Type type = Type(m_random.below(5));
        Variable v = newVariable(type, true, "G");
        m_globals.push_back(v);
        line(declaration(v));
    }
    // ROM constants: numbers and texts in flash.
    if (m_random.chance(40)) {
        Variable k;
        // The first three types are the integers, so a numeric ROM constant is never REAL.
        k.type = Type(m_random.below(3));
        k.name = newName("K");
        k.rom = true;
        const int64_t limit = k.type == Type::Byte ? 255 : k.type == Type::Word ? 65535
                                                                                : 100000;
        // The limit itself is not reached, so a BYTE constant lies between 0 and 254. No fact is
        // recorded for the line.
        line("CONST " + QByteArray(typeName(k.type)) + " " + k.name + " = " + QByteArray::number(m_random.below(int(limit))));
        m_globals.push_back(k);
    }
    if (m_random.chance(30)) {
        Variable k;
        k.type = Type::String;
        k.name = newName("K", true);
        k.rom = true;
        line("CONST STRING " + k.name + " = \"flash text\"");
        m_globals.push_back(k);
    }
}

void Generator::declareLocals(Routine &routine)
{
    // A subroutine's frame must stay below the stack size of 2048 bytes.
    const int count = m_random.between(0, routine.task ? 4 : 3);
    for (int i = 0; i < count; ++i) {
        const Type type = Type(m_random.below(5));
        Variable v = newVariable(type, true, "L");
        // Keeps only the first dimension, so a subroutine's array has at most 6 as its declared
        // size.
        if (!routine.task && v.dimensions.size() > 1)
            v.dimensions.resize(1);
        routine.locals.push_back(v);
        line(indent() + declaration(v));
    }
}

// Fills the routine's parameters and gives their text, such as (LONG P1, P2; VAR STRING P3$), or
// nothing without a group. It must run before the body is made, so that the body can use them.
QByteArray Generator::parameterList(Routine &routine)
{
    const int groups = m_random.between(0, 3);
    QByteArray text;
    for (int g = 0; g < groups; ++g) {
        const bool reference = m_random.chance(40);
        const Type type = Type(m_random.below(5));
        const int names = m_random.between(1, 2);
        QByteArray group = reference ? "VAR " : "";
        group += typeName(type);
        for (int n = 0; n < names; ++n) {
            Variable p;
            p.type = type;
            p.name = newName("P", type == Type::String);
            p.reference = reference;
            // Marks the parameter as read only, so no statement stores into it.
            p.valueParameter = !reference;
            routine.parameters.push_back(p);
            group += (n ? ", " : " ") + p.name;
        }
        text += (g ? "; " : "") + group;
    }
    return groups ? "(" + text + ")" : QByteArray();
}

// Makes the body between a routine's heading and its END, which make() writes. The order matters:
// locals first, then in MAIN the FIFOs and the device, then the labels, and only then the
// statements that use them.
void Generator::routine(Routine &r)
{
    m_current = &r;
    m_depth = 0;
    declareLocals(r);
    if (r.name == "MAIN") {
        if (!m_fifos.empty()) {
            for (const Variable &f : m_fifos) {
                // The base size halves from BYTE to REAL and is then multiplied by 1, 2, 4 or 8: a
                // LONG FIFO with a draw of 2 gets 4 * 4 = 16 entries.
                const int size = f.type == Type::Byte ? 16 : f.type == Type::Word ? 8
                                                         : f.type == Type::Long   ? 4
                                                                                  : 2;
                line(indent() + "FIFO " + f.name + "(" + QByteArray::number(size * (1 << m_random.below(4))) + ") OF " + typeName(f.type));
            }
            // From here on fifoStatement() writes something, in MAIN and in the tasks after it.
            m_fifosDeclared = true;
        }
        if (m_random.chance(70)) {
            line(indent() + "INSTALL_DEVICE #1, \"UART\"");
            m_deviceInstalled = true;
        }
    }
    // Labels at the routine's own level, where every jump may go.
    const int labels = m_random.chance(30) ? m_random.between(1, 2) : 0;
    // The names are fixed before any statement is made, so a GOTO can also jump to a label further
    // down.
    for (int i = 0; i < labels; ++i)
        r.labels.push_back(newName("LBL"));
    // Labels stand between the parts: two labels make three parts, each with one to five
    // statements, so there are attempts before and after every label.
    const int parts = int(r.labels.size()) + 1;
    for (int part = 0; part < parts; ++part) {
        if (part > 0)
            line(r.labels[size_t(part - 1)] + ":");
        statements(m_random.between(1, 5), 0);
    }
    if (r.name == "MAIN") {
        // Every subroutine is called, so that its code exists.
        for (Routine &s : m_routines) {
            // Tasks are not called. Calls and error handlers in earlier routines have set the mark
            // too, so only subroutines nobody has named get one here.
            if (!s.task && !s.called)
                callStatement(&s);
        }
    }
    if (!r.task && m_random.chance(30)) {
        // No facts are passed for this comparison, so nothing is claimed about the line.
        line("  IF " + comparison(false).text + " THEN");
        line("    RETURN");
        line("  ENDIF");
    }
    m_current = nullptr;
}

// Runs the steps in the order the source needs: options, globals, then the routines one by one.
// FIFOs are only chosen here, as their declarations belong to MAIN.
GeneratedProgram Generator::make()
{
    if (m_random.chance(20))
        line("USER_VAR_INIT");
    if (m_random.chance(20))
        line("USER_STACK_SIZE " + QByteArray::number(m_random.between(16384, 32767)));
    declareGlobals();
    if (m_random.chance(60)) {
        const int fifos = m_random.between(1, 2);
        for (int i = 0; i < fifos; ++i) {
            Variable f;
            // The first four types leave String out, so a FIFO holds numbers.
            f.type = Type(m_random.below(4));
            f.name = newName("F");
            f.fifo = true;
            m_fifos.push_back(f);
        }
    }
    // Subroutines first, then MAIN and perhaps a second task.
    const int subroutines = m_random.between(0, 3);
    // Leaves room for the subroutines, MAIN, a second task and an interrupt task, so the vector
    // does not grow while it is filled.
    m_routines.reserve(size_t(subroutines) + 3);
    for (int i = 0; i < subroutines; ++i) {
        Routine r;
        r.task = false;
        r.speed = m_random.chance(30);
        r.name = newName(r.speed ? "FAST" : "SUB");
        m_routines.push_back(r);
    }
    Routine main;
    main.name = "MAIN";
    m_routines.push_back(main);
    if (m_random.chance(40)) {
        Routine second;
        second.name = newName("T");
        m_routines.push_back(second);
    }
    if (m_random.chance(15)) {
        Routine interrupt;
        interrupt.name = newName("I");
        interrupt.interrupt = true;
        m_routines.push_back(interrupt);
    }
    for (Routine &r : m_routines) {
        if (r.task) {
            line((r.interrupt ? "INTTASK " : "TASK ") + r.name);
        } else {
            // The parameters are drawn before the heading is written, because the heading contains
            // them.
            const QByteArray parameters = parameterList(r);
            line(QByteArray(r.speed ? "SPEEDSUB " : "SUB ") + r.name + parameters);
        }
        routine(r);
        line("END");
    }
    // Every line ends in CR LF, the last one too, so the entries of m_lines and the lines of the
    // source have the same numbers.
    m_program.source = m_lines.join("\r\n") + "\r\n";
    // Copied only now, because a CALL in the last routine may still have shifted the line numbers.
    m_program.facts = m_pendingFacts;
    return m_program;
}

} // namespace

namespace ProgramGenerator {

// Uses a new Generator for each call, so nothing carries over from one program to the next.
GeneratedProgram make(uint32_t seed)
{
    return Generator(seed).make();
}

} // namespace ProgramGenerator
