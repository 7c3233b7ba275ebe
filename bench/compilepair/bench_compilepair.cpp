// The whole compile of a realistic program beside luac5.4 -p on its Lua twin, at 10,000,
// 100,000 and 1,000,000 lines (or the line counts given as arguments; 0 is the smallest
// program, an empty MAIN task beside an empty Lua file, which shows the fixed cost).
//
// The program declares a variable of every type and consists of 150-line subroutines with
// mixed-type arithmetic, REAL built-ins, string functions, every control statement, PRINT and
// the call of the next subroutine; past 1,200,000 lines the subroutines grow longer, as the run
// file's symbol table limits their number. Its twin mirrors it construct by construct: every line of
// the one is the nearest statement of the other on the same line (a SWITCH is an assignment of
// the selector followed by an if-elseif chain, a LOOP a numeric for, a FIFO a table), so both
// have routines of the same length and the same number of statements per line; and every
// line of the twin makes the calls its Orvan line makes, which the benchmark counts line by line
// before it runs.
//
// The two compilers run in turn, nine times each (or the count set by BENCH_RUNS), each under
// child_usage, which measures its processor time and peak memory alone; the medians count.
// Beside the empty program a third program takes its turn: a Qt console application that does
// nothing, the floor below which no compiler built on Qt Core can start.
// BENCH_BASELINE may name the program folder of an earlier build: its console compiler then
// takes its turn among them, so that a change is measured before and after in one run.
// Both programs must compile without errors, or the benchmark fails.
#include "ChildMeasure.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

struct LinePair
{
    const char *orvan;
    const char *lua;
};

// Declarations of every type, then MAIN with a FIFO, which calls the first subroutine.
const LinePair kHead[] = {
    {"' Every declaration type, then the task that calls the first routine", "-- every declaration type, then the chunk that calls the first function"},
    {"BYTE GB", "gb = 0"},
    {"WORD GW", "gw = 0"},
    {"LONG GL, GM", "gl, gm = 0, 0"},
    {"REAL GR, GQ", "gr, gq = 0.0, 0.0"},
    {"STRING GS$(40), GU$", "gs, gu = \"\", \"\""},
    {"ARRAY GA(8) OF LONG", "ga = {}"},
    {"ARRAY GX(8) OF REAL", "gx = {}"},
    {"ARRAY GY(8) OF BYTE", "gy = {}"},
    {"ARRAY GZ(8) OF WORD", "gz = {}"},
    {"ARRAY GT$(4) OF STRING(16)", "gt = {}"},
    {"CONST LONG K = 7", "local k <const> = 7"},
    {"CONST REAL H = 0.5", "local h <const> = 0.5"},
    {"TASK MAIN", "do"},
    {"  FIFO F(16) OF LONG", "  local f = {}"},
    {"  PUT_FIFO F, K", "  table.insert(f, k)"},
    {"  GET_FIFO F, GL", "  gl = table.remove(f, 1)"},
    {"  GR = H", "  gr = h"},
    {"%call P0(GL, GR, GS$)", "%call p0(gl, gr, gs)"},
    {"END", "end"},
};

// Subroutine %1, which calls subroutine %2: its declarations, its statements, then its label
// and its end. It takes eight symbol-table slots (itself, its parameters and its locals), and
// the run file holds at most 65,535: a program of more than kMaxRoutines routines of 150 lines
// has longer routines instead, whose statements come two or more times, as a large program's
// routines would be longer rather than more.
const LinePair kRoutineHead[] = {
    {"SUB P%1(LONG X; REAL R; STRING T$)", "function p%1(x, r, t)"},
    {"  BYTE B", "  local b = 0"},
    {"  WORD W", "  local w = 0"},
    {"  REAL Q", "  local q = 0.0"},
    {"  LONG V", "  local v = 0"},
};
const LinePair kRoutineStatements[] = {
    {"  V = X * 3 + GB - GW / 2", "  v = x * 3 + gb - gw // 2"},
    {"  Q = R * 1.5 + V / 4.0", "  q = r * 1.5 + v / 4.0"},
    {"  B = GB + 1", "  b = gb + 1"},
    {"  W = B * 4 + GW - K", "  w = b * 4 + gw - k"},
    {"  W = GW BITAND 255 SHL 2", "  w = (gw & 255) << 2"},
    {"  GR = SIN(Q) + COS(R) * 0.5", "  gr = math.sin(q) + math.cos(r) * 0.5"},
    {"  GQ = SQR(ABS(GR)) - ATN(Q)", "  gq = math.sqrt(math.abs(gr)) - math.atan(q)"},
    {"  GX(2) = EXP(Q / 8.0) + LN(1.0 + ABS(R))", "  gx[2] = math.exp(q / 8.0) + math.log(1.0 + math.abs(r))"},
    {"  GX(3) = TAN(GX(2)) * FRAC(Q)", "  gx[3] = math.tan(gx[2]) * math.fmod(q, 1.0)"},
    {"  V = INT(GR * 10.0) + ROUND(GQ)", "  v = math.floor(gr * 10.0) + math.floor(gq + 0.5)"},
    {"  GA(1) = GA(0) * V - X", "  ga[1] = ga[0] * v - x"},
    {"  GY(B BITAND 7) = B", "  gy[b & 7] = b"},
    {"  GZ(1) = GZ(0) + W", "  gz[1] = gz[0] + w"},
    {"  GS$ = LEFT$(T$, 3) + RIGHT$(GS$, 2)", "  gs = string.sub(t, 1, 3) .. string.sub(gs, -2)"},
    {"  GU$ = MID$(GS$, 2, 4) + STR$(Q)", "  gu = string.sub(gs, 2, 5) .. tostring(q)"},
    {"  W = LEN(GS$) + INSTR(1, GS$, \"ab\")", "  w = string.len(gs) + string.find(gs, \"ab\", 1, true)"},
    {"  GT$(1) = UCASE$(GU$) + LCASE$(T$)", "  gt[1] = string.upper(gu) .. string.lower(t)"},
    {"  GT$(2) = HEX$(V) + CHR$(65 + B)", "  gt[2] = string.format(\"%x\", v) .. string.char(65 + b)"},
    {"  B = ASC(T$) + 1", "  b = string.byte(t) + 1"},
    {"  Q = VAL(GU$) + GX(1)", "  q = tonumber(gu) + gx[1]"},
    {"  GS$ = FILL$(4, 42) + STRI$(V)", "  gs = string.rep(\"*\", 4) .. tostring(v)"},
    {"  IF V > 1 AND GL < 5 THEN", "  if v > 1 and gl < 5 then"},
    {"    GL = 0", "    gl = 0"},
    {"  ELSE", "  else"},
    {"    GL = V * 2 - 1", "    gl = v * 2 - 1"},
    {"  ENDIF", "  end"},
    {"  IF Q >= 2.5 OR B = 3 THEN", "  if q >= 2.5 or b == 3 then"},
    {"    Q = Q / 2.0 + GR", "    q = q / 2.0 + gr"},
    {"  ENDIF", "  end"},
    {"  FOR V = 1 TO 10 STEP 2", "  for v = 1, 10, 2 do"},
    {"    GM = GM + V * B", "    gm = gm + v * b"},
    {"    GR = GR + SIN(V * 0.1)", "    gr = gr + math.sin(v * 0.1)"},
    {"  NEXT", "  end"},
    {"  FOR V = 10 DOWNTO 1", "  for v = 10, 1, -1 do"},
    {"    GR = GR - V * 0.25", "    gr = gr - v * 0.25"},
    {"  NEXT", "  end"},
    {"  FOR W = 0 TO 7", "  for w = 0, 7 do"},
    {"    GA(W) = GA(W) + X", "    ga[w] = ga[w] + x"},
    {"    IF GA(W) > 1000 THEN", "    if ga[w] > 1000 then"},
    {"      GA(W) = 0", "      ga[w] = 0"},
    {"    ENDIF", "    end"},
    {"  NEXT", "  end"},
    {"  LOOP 5", "  for _ = 1, 5 do"},
    {"    GL = GL - 1", "    gl = gl - 1"},
    {"  ENDLOOP", "  end"},
    {"  LOOP B", "  for _ = 1, b do"},
    {"    GW = GW + 1", "    gw = gw + 1"},
    {"    WHILE GW > 500", "    while gw > 500 do"},
    {"      GW = GW - 100", "      gw = gw - 100"},
    {"    ENDWHILE", "    end"},
    {"  ENDLOOP", "  end"},
    {"  WHILE GL < 10", "  while gl < 10 do"},
    {"    GL = GL + 1", "    gl = gl + 1"},
    {"  ENDWHILE", "  end"},
    {"  SWITCH B", "  s = b"},
    {"  CASE 1:", "  if s == 1 then"},
    {"    GM = 10", "    gm = 10"},
    {"  CASE 2:", "  elseif s == 2 then"},
    {"    GM = 20", "    gm = 20"},
    {"  CASE 3:", "  elseif s == 3 then"},
    {"    GM = GM + GL", "    gm = gm + gl"},
    {"  DEFAULT:", "  else"},
    {"    GM = 0", "    gm = 0"},
    {"  ENDSWITCH", "  end"},
    {"  SWITCH T$", "  s = t"},
    {"  CASE \"ON\":", "  if s == \"ON\" then"},
    {"    GL = 2", "    gl = 2"},
    {"  CASE \"OFF\":", "  elseif s == \"OFF\" then"},
    {"    GL = 3", "    gl = 3"},
    {"  ENDSWITCH", "  end"},
    {"  SWITCHI V", "  s = v"},
    {"  CASE 3:", "  if s == 3 then"},
    {"    GL = 3", "    gl = 3"},
    {"  CASE 4:", "  elseif s == 4 then"},
    {"    GL = 4", "    gl = 4"},
    {"  ENDSWITCH", "  end"},
    {"  GR = GR * 1.5 + V - W / 3", "  gr = gr * 1.5 + v - w / 3"},
    {"  GQ = GQ - 0.125 * GB + GX(4)", "  gq = gq - 0.125 * gb + gx[4]"},
    {"  GM = GM + (V - X) * (B + 2)", "  gm = gm + (v - x) * (b + 2)"},
    {"  GL = GL BITOR GW BITXOR V SHR 1", "  gl = gl | gw ~ v >> 1"},
    {"  Q = (Q + R) * (GR - GQ) / 3.0", "  q = (q + r) * (gr - gq) / 3.0"},
    {"  GS$ = GS$ + T$ + \"cd\"", "  gs = gs .. t .. \"cd\""},
    {"  GT$(0) = LEFT$(GS$ + GU$, 8)", "  gt[0] = string.sub(gs .. gu, 1, 8)"},
    {"  PRINT #1, \"V=\", V, Q", "  print(\"V=\", v, q)"},
    {"  PRINT #1, GS$; GU$", "  print(gs, gu)"},
    {"  PRINT #1, STR$(GR), GL + 1", "  print(tostring(gr), gl + 1)"},
    {"  IF LEN(GS$) > 30 THEN", "  if string.len(gs) > 30 then"},
    {"    GS$ = MID$(GS$, 1, 10)", "    gs = string.sub(gs, 1, 10)"},
    {"  ENDIF", "  end"},
    {"  IF GX(0) < 0.0 THEN", "  if gx[0] < 0.0 then"},
    {"    GX(0) = ABS(GX(0)) + 0.5", "    gx[0] = math.abs(gx[0]) + 0.5"},
    {"  ELSE", "  else"},
    {"    GX(0) = GX(0) - SQR(Q * Q)", "    gx[0] = gx[0] - math.sqrt(q * q)"},
    {"  ENDIF", "  end"},
    {"  FOR V = 0 TO 3", "  for v = 0, 3 do"},
    {"    GZ(V) = GZ(V) + GY(V) * 2", "    gz[v] = gz[v] + gy[v] * 2"},
    {"    GX(V) = GX(V) * 0.5 + COS(V * 1.0)", "    gx[v] = gx[v] * 0.5 + math.cos(v * 1.0)"},
    {"  NEXT", "  end"},
    {"  WHILE B > 0", "  while b > 0 do"},
    {"    B = B - 1", "    b = b - 1"},
    {"    GW = GW + B * 3", "    gw = gw + b * 3"},
    {"  ENDWHILE", "  end"},
    {"  V = GA(3) * 3 - GL / 5 + GB", "  v = ga[3] * 3 - gl // 5 + gb"},
    {"  W = GZ(2) + GZ(3) - GW", "  w = gz[2] + gz[3] - gw"},
    {"  GR = GR + V * 0.5 - W * 0.25", "  gr = gr + v * 0.5 - w * 0.25"},
    {"  GQ = ATN(GR) + EXP(-1.0)", "  gq = math.atan(gr) + math.exp(-1.0)"},
    {"  GU$ = RIGHT$(GT$(1), 3) + STRI$(W)", "  gu = string.sub(gt[1], -3) .. tostring(w)"},
    {"  GT$(3) = MID$(GU$, 1, 2) + T$", "  gt[3] = string.sub(gu, 1, 2) .. t"},
    {"  IF INSTR(1, GU$, \"x\") > 0 THEN", "  if string.find(gu, \"x\", 1, true) then"},
    {"    GL = GL + 1", "    gl = gl + 1"},
    {"  ENDIF", "  end"},
    {"  LOOP 3", "  for _ = 1, 3 do"},
    {"    GM = GM * 2 + 1", "    gm = gm * 2 + 1"},
    {"    IF GM > 10000 THEN", "    if gm > 10000 then"},
    {"      GM = GM - 10000", "      gm = gm - 10000"},
    {"    ENDIF", "    end"},
    {"  ENDLOOP", "  end"},
    {"  SWITCH GL", "  s = gl"},
    {"  CASE 0:", "  if s == 0 then"},
    {"    Q = Q + 1.0", "    q = q + 1.0"},
    {"  DEFAULT:", "  else"},
    {"    Q = Q - 1.0", "    q = q - 1.0"},
    {"  ENDSWITCH", "  end"},
    {"  GR = GR + Q * R - X", "  gr = gr + q * r - x"},
    {"  GA(4) = GA(4) + ROUND(GR)", "  ga[4] = ga[4] + math.floor(gr + 0.5)"},
    {"  GZ(4) = W BITAND 1023", "  gz[4] = w & 1023"},
    {"  GY(4) = B + 4", "  gy[4] = b + 4"},
    {"  PRINT #1, \"Q=\", Q; \" R=\", R", "  print(\"Q=\", q, \" R=\", r)"},
    {"  PRINT #1, GT$(0), GT$(1)", "  print(gt[0], gt[1])"},
    {"  GW = GW + LEN(GT$(2))", "  gw = gw + string.len(gt[2])"},
    {"  GB = GB BITAND 15", "  gb = gb & 15"},
    {"  GL = GL + GA(1) - GA(2)", "  gl = gl + ga[1] - ga[2]"},
    {"  GM = GM - GL * 2", "  gm = gm - gl * 2"},
    {"  GR = GR / 2.0 + GQ", "  gr = gr / 2.0 + gq"},
};
const LinePair kRoutineTail[] = {
    {"L%1:", "  ::l%1::"},
    {"  IF GL > 100 THEN", "  if gl > 100 then"},
    {"    GL = GL - 50", "    gl = gl - 50"},
    {"    GOTO L%1", "    goto l%1"},
    {"  ENDIF", "  end"},
    {"  IF GM < 0 THEN", "  if gm < 0 then"},
    {"    RETURN", "    return"},
    {"  ENDIF", "  end"},
    {"%call P%2(V, Q, GS$)", "%call p%2(v, q, gs)"},
    {"  RETURN", "  return"},
    {"END", "end"},
};

constexpr int kRoutineHeadLines = int(sizeof(kRoutineHead) / sizeof(kRoutineHead[0]));
constexpr int kStatementLines = int(sizeof(kRoutineStatements) / sizeof(kRoutineStatements[0]));
constexpr int kRoutineTailLines = int(sizeof(kRoutineTail) / sizeof(kRoutineTail[0]));
static_assert(kRoutineHeadLines + kStatementLines + kRoutineTailLines == 150, "the subroutines are 150 lines long");
// The routines' 8 slots each, with the head's globals, MAIN and its FIFO, stay within 65,535.
constexpr int kMaxRoutines = 8000;

// The calls of an Orvan line: its built-in functions, and PRINT and the FIFO statements,
// whose twins are library calls.
int orvanCalls(const QByteArray &line)
{
    static const QSet<QString> builtIns{"SIN", "COS", "SQR", "ABS", "ATN", "EXP", "LN", "TAN", "FRAC",
                                        "INT", "ROUND", "LEFT$", "RIGHT$", "MID$", "STR$", "LEN", "INSTR", "UCASE$",
                                        "LCASE$", "HEX$", "CHR$", "ASC", "VAL", "FILL$", "STRI$"};
    static const QRegularExpression call(QStringLiteral("\\b([A-Z][A-Z0-9_]*\\$?)\\s*\\("));
    static const QRegularExpression statement(QStringLiteral("^\\s*(PRINT|PUT_FIFO|GET_FIFO)\\b"));
    int count = statement.match(QString::fromLatin1(line)).hasMatch() ? 1 : 0;
    for (auto match = call.globalMatch(QString::fromLatin1(line)); match.hasNext();)
        count += builtIns.contains(match.next().captured(1)) ? 1 : 0;
    return count;
}

// The calls of a Lua line, the program's own functions left out.
int luaCalls(const QByteArray &line)
{
    static const QRegularExpression call(QStringLiteral("\\b([a-z_][a-z0-9_.]*)\\s*\\("));
    static const QRegularExpression own(QStringLiteral("^(function|p(\\d+|%\\d))$"));
    int count = 0;
    for (auto match = call.globalMatch(QString::fromLatin1(line)); match.hasNext();)
        count += own.match(match.next().captured(1)).hasMatch() ? 0 : 1;
    return count;
}

// Every line of the twin makes the calls its Orvan line makes, neither more nor fewer, so that
// neither compiler gets the lighter program; the lines that differ, or none.
QStringList twinMismatches()
{
    QStringList mismatches;
    const auto check = [&](const LinePair &pair) {
        const int orvan = orvanCalls(pair.orvan);
        const int lua = luaCalls(pair.lua);
        if (orvan != lua)
            mismatches << QStringLiteral("%1 calls in \"%2\", %3 in \"%4\"").arg(orvan).arg(pair.orvan).arg(lua).arg(pair.lua);
    };
    std::for_each(std::begin(kHead), std::end(kHead), check);
    std::for_each(std::begin(kRoutineHead), std::end(kRoutineHead), check);
    std::for_each(std::begin(kRoutineStatements), std::end(kRoutineStatements), check);
    std::for_each(std::begin(kRoutineTail), std::end(kRoutineTail), check);
    return mismatches;
}

constexpr int kHeadLines = int(sizeof(kHead) / sizeof(kHead[0]));

// How often a routine's statements come in a program of `lines` lines: once, or as often as
// keeps its routines within kMaxRoutines.
int statementRepeats(int lines)
{
    int repeats = 1;
    while ((lines - kHeadLines) / (kRoutineHeadLines + repeats * kStatementLines + kRoutineTailLines) > kMaxRoutines)
        ++repeats;
    return repeats;
}

int routineLines(int lines)
{
    return kRoutineHeadLines + statementRepeats(lines) * kStatementLines + kRoutineTailLines;
}

// The head, then as many subroutines as fit into `lines`, each calling the next; the last one
// calls nothing. Padded with empty lines to exactly `lines`.
QByteArray generate(int lines, bool orvan)
{
    const char *lineEnd = orvan ? "\r\n" : "\n";
    const int repeats = statementRepeats(lines);
    const int routines = std::max(0, (lines - kHeadLines) / routineLines(lines));
    const auto line = [&](const LinePair &pair, int routine) {
        QByteArray result(orvan ? pair.orvan : pair.lua);
        if (result.startsWith("%call")) {
            if (routine + 1 >= routines)
                result = orvan ? "  NOP" : "  v = v + 1";
            else
                result = (orvan ? "  CALL" : " ") + result.mid(5);
        }
        return result.replace("%1", QByteArray::number(routine)).replace("%2", QByteArray::number(routine + 1))
               + lineEnd;
    };
    QByteArray text;
    text.reserve(qint64(lines) * 40);
    for (const LinePair &pair : kHead)
        text += line(pair, -1);
    for (int routine = 0; routine < routines; ++routine) {
        for (const LinePair &pair : kRoutineHead)
            text += line(pair, routine);
        for (int repeat = 0; repeat < repeats; ++repeat) {
            for (const LinePair &pair : kRoutineStatements)
                text += line(pair, routine);
        }
        for (const LinePair &pair : kRoutineTail)
            text += line(pair, routine);
    }
    for (int written = kHeadLines + routines * routineLines(lines); written < lines; ++written)
        text += lineEnd;
    return text;
}

// The median processor time and the median peak memory, or the first failed run.
ChildMeasure medians(std::vector<ChildMeasure> runs)
{
    const auto failedRun = std::find_if(runs.begin(), runs.end(), [](const ChildMeasure &m) { return m.failed(); });
    if (runs.empty() || failedRun != runs.end())
        return runs.empty() ? ChildMeasure() : *failedRun;
    const size_t middle = runs.size() / 2;
    ChildMeasure result = runs.front();
    std::nth_element(runs.begin(), runs.begin() + long(middle), runs.end(),
                     [](const ChildMeasure &a, const ChildMeasure &b) { return a.processorSeconds < b.processorSeconds; });
    result.processorSeconds = runs[middle].processorSeconds;
    std::nth_element(runs.begin(), runs.begin() + long(middle), runs.end(),
                     [](const ChildMeasure &a, const ChildMeasure &b) { return a.seconds < b.seconds; });
    result.seconds = runs[middle].seconds;
    std::nth_element(runs.begin(), runs.begin() + long(middle), runs.end(),
                     [](const ChildMeasure &a, const ChildMeasure &b) { return a.peakKilobytes < b.peakKilobytes; });
    result.peakKilobytes = runs[middle].peakKilobytes;
    return result;
}

QString range(const std::vector<ChildMeasure> &runs, double ChildMeasure::*field, double scale)
{
    double low = runs.front().*field, high = low;
    for (const ChildMeasure &m : runs) {
        low = std::min(low, m.*field);
        high = std::max(high, m.*field);
    }
    return QString::number(low * scale, 'f', 1) + QLatin1Char('-') + QString::number(high * scale, 'f', 1);
}

void report(QTextStream &out, const char *what, const std::vector<ChildMeasure> &runs, const ChildMeasure &m)
{
    out << "  " << what << ": processor " << QString::number(m.processorSeconds * 1000, 'f', 1) << " ms (runs "
        << range(runs, &ChildMeasure::processorSeconds, 1000) << "), wall " << QString::number(m.seconds * 1000, 'f', 1)
        << " ms, peak memory " << QString::number(m.peakKilobytes / 1024.0, 'f', 2) << " MB\n";
}

// Compiles the pair of `lines` lines in the folder; false when either compiler failed.
bool measure(QTextStream &out, int lines, int runs, const QString &programDir, const QString &folder)
{
    const QDir dir(folder);
    const QByteArray orvan = lines == 0 ? QByteArray("TASK MAIN\r\nEND\r\n") : generate(lines, true);
    const QByteArray lua = lines == 0 ? QByteArray() : generate(lines, false);
    // The module's standard flash, enlarged for long programs so that their code fits.
    const QByteArray flashEnd = QByteArray::number(qBound<qint64>(0x800000ll, 0x400000ll + 128ll * lines, 0xFFFFFFFFll));
    const QByteArray makefile = "-npair.orv\n-m1\n-F4096\n-Es" + flashEnd + "\n-B" + programDir.toLocal8Bit() + "/Bin;\n-D"
                                + programDir.toLocal8Bit() + "/Bin\n";
    if (!writeBenchFile(dir.filePath("pair.orv"), orvan) || !writeBenchFile(dir.filePath("pair.omf"), makefile)
        || !writeBenchFile(dir.filePath("pair.lua"), lua)) {
        out << "cannot write the generated programs\n";
        return false;
    }
    const QString launcher = QStringLiteral(CHILD_USAGE);
    const QString compilerOutput = dir.filePath("compiler-output.txt");
    const QString baselineDir = qEnvironmentVariable("BENCH_BASELINE");
    std::vector<ChildMeasure> baselineRuns;
    std::vector<ChildMeasure> compileRuns;
    std::vector<ChildMeasure> luacRuns;
    std::vector<ChildMeasure> floorRuns;
    for (int i = 0; i < runs; ++i) {
        if (!baselineDir.isEmpty()) {
            baselineRuns.push_back(runMeasured(launcher, baselineDir + "/OrvanConsoleCompiler", {"pair.omf"}, folder, compilerOutput));
            if (baselineRuns.back().failed())
                break;
        }
        compileRuns.push_back(runMeasured(launcher, programDir + "/OrvanConsoleCompiler", {"pair.omf"}, folder, compilerOutput));
        luacRuns.push_back(runMeasured(launcher, "/usr/bin/luac5.4", {"-p", "pair.lua"}, folder, dir.filePath("luac-output.txt")));
        if (compileRuns.back().failed() || luacRuns.back().failed())
            break;
        if (lines == 0) {
            floorRuns.push_back(runMeasured(launcher, QStringLiteral(QT_CONSOLE_FLOOR), {}, folder, dir.filePath("floor-output.txt")));
            if (floorRuns.back().failed())
                break;
        }
    }
    const ChildMeasure compile = medians(compileRuns);
    const ChildMeasure luac = medians(luacRuns);
    out << lines << " lines (" << orvan.size() << " and " << lua.size() << " bytes, routines of " << routineLines(lines)
        << " lines), median of " << compileRuns.size() << " runs each:\n";
    const QByteArray output = readBenchFile(compilerOutput);
    if (compile.failed() || !output.contains("Total number of errors: 0\n") || !QFile::exists(dir.filePath("pair.ovr"))) {
        out << "  OrvanConsoleCompiler did not compile the generated program without errors\n";
        for (const QByteArray &line : output.split('\n')) {
            if (line.contains("Error["))
                out << "    " << line.trimmed() << "\n";
        }
        return false;
    }
    if (luac.failed()) {
        out << "  luac5.4 -p failed with exit status " << luac.status << "\n";
        return false;
    }
    const ChildMeasure floor = medians(floorRuns);
    if (!floorRuns.empty() && floor.failed()) {
        out << "  the Qt console floor failed\n";
        return false;
    }
    const ChildMeasure baseline = medians(baselineRuns);
    if (!baselineRuns.empty() && baseline.failed()) {
        out << "  the baseline compiler failed\n";
        return false;
    }
    if (!baselineRuns.empty()) {
        report(out, "baseline            ", baselineRuns, baseline);
        out << "  baseline ratio: processor time " << QString::number(baseline.processorSeconds / luac.processorSeconds, 'f', 2)
            << ", peak memory " << QString::number(double(baseline.peakKilobytes) / double(luac.peakKilobytes), 'f', 2) << "\n";
    }
    report(out, "OrvanConsoleCompiler", compileRuns, compile);
    report(out, "luac5.4 -p          ", luacRuns, luac);
    out << "  ratio: processor time " << QString::number(compile.processorSeconds / luac.processorSeconds, 'f', 2)
        << ", peak memory " << QString::number(double(compile.peakKilobytes) / double(luac.peakKilobytes), 'f', 2) << "\n";
    if (!floorRuns.empty()) {
        report(out, "Qt console floor    ", floorRuns, floor);
        out << "  floor ratio: processor time " << QString::number(floor.processorSeconds / luac.processorSeconds, 'f', 2)
            << ", peak memory " << QString::number(double(floor.peakKilobytes) / double(luac.peakKilobytes), 'f', 2) << "\n";
    }
    out.flush();
    QFile::remove(dir.filePath("pair.ovr"));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QTextStream out(stdout);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        bool ok = false;
        sizes.push_back(QByteArray(argv[i]).toInt(&ok));
        if (!ok || sizes.back() < 0) {
            out << "usage: bench_compilepair [lines ...]   (BENCH_RUNS sets the runs per side, at least 9)\n";
            return 1;
        }
    }
    if (sizes.empty())
        sizes = {0, 10000, 100000, 1000000};
    const QStringList mismatches = twinMismatches();
    for (const QString &mismatch : mismatches)
        out << "the twin does not mirror its line: " << mismatch << "\n";
    if (!mismatches.isEmpty())
        return 1;
    const int runs = std::max(9, qEnvironmentVariableIntValue("BENCH_RUNS"));
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    bool ok = true;
    for (int lines : sizes)
        ok = measure(out, lines, runs, QStringLiteral(ORVAN_PROGRAM_DIR), dir.path()) && ok;
    return ok ? 0 : 1;
}
