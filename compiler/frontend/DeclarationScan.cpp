/*
 * Runs the front end in three steps that must keep their order: startFrontEnd sets up the tables
 * and opens the source, runFirstPass declares names ahead of the parse, and runParser parses and
 * closes the source. The first pass walks the tokens so that tasks, subroutines and labels are
 * known before the parser meets a use of them. Its helpers share the scanner's current token, and
 * each returns the first token it didn't consume, so the caller goes on from there without reading
 * again.
 */
#include "frontend/DeclarationScan.h"

#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "frontend/BuiltinDeclarations.h"
#include "frontend/DeviceDrivers.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/FunctionDefinitions.h"
#include "frontend/GrammarActions.h"
#include "frontend/KeywordTable.h"
#include "frontend/PlainLineFilter.h"
#include "frontend/ScannerFreshLine.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TaskTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <cstring>

namespace {

// Points into the scanner's own buffer, which the next call of nextToken overwrites; text needed
// longer must be copied first.
const char *text()
{
    return frontendState().scanner.tokenText;
}

bool isNameToken(int code)
{
    // A string constant's text is its contents, which may look like a name: CASE "AB":
    if (code == SP_STRING_Text || code == SP_STRING_Code)
        return false;
    char first = text()[0];
    bool nameStart = (first >= 'A' && first <= 'Z') || first == '_' || first == '$';
    return code != 0 && nameStart && keywordCode(text(), frontendState().scanner.tokenLength) == 0;
}

// A parameter may reuse the name of a label, task or variable declared elsewhere. Subroutine names
// are absent, since scanFormalParameters reports them.
bool isParameterName(int code)
{
    return code == SP_Name || code == SP_LabelName || code == SP_Process || code == SP_Variable || code == SP_Name_FORWARD;
}

// A type token without a symbol or a type counts as LONG.
int typeCodeOfToken()
{
    const SymbolEntry *type = frontendState().scanner.tokenValue.symbol;
    return type && type->type ? type->type->code : ParamLong;
}

// ARRAY name (sizes) OF type [(length)]: a parameter with its dimension record. Returns the
// token after it; `parameter` is null when the declaration was broken.
int scanArrayParameter(DimensionRecord *&record)
{
    // Cleared first, so that every early return below leaves the caller without a record.
    record = nullptr;
    int token = nextToken();
    if (!isParameterName(token) && token != SP_String_Name) {
        reportScannerMessage(MessageId::ArrayParameterNameMissing, QByteArray(), SeverityError);
        return token;
    }
    if (nextToken() != SP_LB) {
        reportScannerMessage(MessageId::ArrayParameterDimensionsMissing, QByteArray(), SeverityError);
        return nextToken();
    }
    auto *dims = frontendMake<DimensionRecord>();
    int count = 0;
    // A wrong token is reported and the loop goes on to the bracket, so one bad size doesn't hide
    // the next. Sizes past kMaxDimensions are passed over without a message.
    for (token = nextToken(); token != 0 && token != SP_RB && token != SP_LF; token = nextToken()) {
        if (token == SP_Comma)
            continue;
        if (token == SP_Num) {
            if (count < DimensionRecord::kMaxDimensions)
                dims->sizes[count++] = QByteArray(text()).toInt();
        } else if (isNameToken(token)) {
            reportScannerMessage(MessageId::ArrayDimensionNotNumeric, QByteArray(), SeverityError);
        } else {
            reportScannerMessage(MessageId::ArrayDimensionIllegal, QByteArray(), SeverityError);
        }
    }
    if (nextToken() != SP_OF) {
        reportScannerMessage(MessageId::ArrayOfMissing, QByteArray(), SeverityError);
        return nextToken();
    }
    token = nextToken();
    if (token == SP_TypeId && typeCodeOfToken() >= ParamByte && typeCodeOfToken() <= ParamReal) {
        dims->elementType = typeCodeOfToken();
        token = nextToken();
    } else if (token == SP_STRING) {
        dims->elementType = ParamString;
        token = nextToken();
        if (token == SP_LB) {
            if (nextToken() == SP_Num)
                dims->stringLength = QByteArray(text()).toInt();
            else
                reportScannerMessage(MessageId::StringLengthNotNumeric, QByteArray(), SeverityError);
            // `token` still holds the opening bracket here, so the loop steps past the length,
            // valid or not, to the closing one. A line end stops it where that bracket is absent.
            while (token != 0 && token != SP_RB && token != SP_LF)
                token = nextToken();
            token = nextToken();
        }
    } else {
        reportScannerMessage(MessageId::IllegalArrayElementType, QByteArray(text()), SeverityError);
        return nextToken();
    }
    // Handed out only now that the whole declaration has been read.
    record = dims;
    return token;
}

// The formal parameters after "(": up to ")", at most 16 names.
// Returns the token after the list.
int scanFormalParameters(FunctionDefinition *definition)
{
    constexpr int maxParameters = 16;
    // VAR and the type hold for all names up to the next semicolon. In "BYTE A, B; C" both A and B
    // are BYTE, while C falls back to LONG.
    bool varFlag = false;
    int lastType = -1;
    int count = 0;
    // Names past the sixteenth are dropped without a message. `varFlag` is captured by reference,
    // so each parameter gets its value at the time of the call.
    auto append = [&](int typeCode, DimensionRecord *dims) {
        if (count < maxParameters) {
            addParameter(definition, typeCode, dims, varFlag, 255);
            ++count;
        }
    };
    // A type token adds the parameter itself, so the name right after it must not add a second
    // one. In "BYTE A, B" the type adds the first parameter, A is passed over, and B adds the
    // second with the remembered type.
    bool typeStandsForName = false;
    int token = nextToken();
    // A line end also ends a list that lacks its ")": the rest of the program is not taken
    // for parameters.
    while (token != 0 && token != SP_RB && token != SP_LF) {
        bool nameFollows = false;
        switch (token) {
        case SP_VAR: varFlag = true; break;
        case SP_Semicolon:
            varFlag = false;
            lastType = -1;
            break;
        case SP_TypeId:
            lastType = typeCodeOfToken();
            append(lastType, nullptr);
            nameFollows = true;
            break;
        case SP_String_Name:
            if (!typeStandsForName)
                append(ParamString, nullptr);
            break;
        case SP_ARRAY: {
            DimensionRecord *dims = nullptr;
            token = scanArrayParameter(dims);
            // After any error so far in the compile, the array is read but not added as a
            // parameter.
            if (dims && compilerState().errorCount == 0)
                append(ParamArray, dims);
            typeStandsForName = false;
            // scanArrayParameter has already returned the token after the array, so the read at
            // the end of the loop must be skipped.
            continue;
        }
        case SP_StdFunc:
        case SP_StdStrFunc:
        case SP_StdFifoFunc: reportScannerMessage(MessageId::BuiltinNameAsParameter, QByteArray(text()), SeverityError); break;
        case SP_Subroutine: reportScannerMessage(MessageId::SubroutineNameAsParameter, QByteArray(text()), SeverityError); break;
        default:
            if (isParameterName(token) && !typeStandsForName)
                append(lastType >= 0 ? lastType : ParamLong, nullptr);
            break;
        }
        typeStandsForName = nameFollows;
        token = nextToken();
    }
    definition->parameterCount = int16_t(count);
    // A line end that cut the list short is returned itself, because scanDeclarations needs it to
    // know that a new line starts.
    return token == SP_RB ? nextToken() : token;
}

uint8_t taskKindOf(int keyword)
{
    switch (keyword) {
    case SP_INTTASK:
        return TaskInterrupt;
    case SP_SPEEDTASK:
        return TaskSpeed;
    default:
        return TaskNormal;
    }
}

// A task or subroutine keyword was read; returns the token after its declaration.
int scanRoutineDeclaration(int keyword)
{
    const bool task = keyword == SP_PROGRAM || keyword == SP_INTTASK || keyword == SP_SPEEDTASK;
    int name = nextToken();
    // A name declared before comes back from the scanner with another kind than SP_Name, which is
    // how a double definition is noticed.
    if (name != SP_Name) {
        if (name == SP_Process || name == SP_Subroutine || name == SP_PROGRAM || name == SP_INTTASK || name == SP_SPEEDTASK || name == SP_SPEEDSUB)
            reportScannerMessage(MessageId::DoubleDefinitionOfRoutine, QByteArray(), SeverityError);
        else if (name == SP_Num)
            reportScannerMessage(MessageId::RoutineNameWithoutLetter, QByteArray(), SeverityError);
        return name;
    }
    FunctionDefinition *definition = nullptr;
    if (task)
        addTask(text(), taskKindOf(keyword));
    else
        definition = addFunctionDef(subroutineDefinitions(), text(), keyword == SP_SPEEDSUB ? 1 : 0, 0, 0, CallSubroutine, 255);
    // Registering and declaring both read the token text, so they must come before the next token
    // is taken.
    SymbolEntry *entry = declareName(text());
    entry->kind = task ? SP_Process : SP_Subroutine;

    int next = nextToken();
    if (next != SP_LB)
        return next;
    // Tasks have no definition record. Returning here keeps the null `definition` away from
    // scanFormalParameters, which writes to it.
    if (task) {
        reportScannerMessage(MessageId::TaskWithParameters, QByteArray(), SeverityError);
        return next;
    }
    return scanFormalParameters(definition);
}

} // namespace

// Stops at the first line that isn't plain and leaves it to nextToken.
void skipPlainLines(const PlainLineFilter &filter)
{
    int length = 0;
    while (const char *line = freshLine(length)) {
        if (!filter.isPlain(line, length))
            return;
        passPlainLinesAhead(filter);
        skipFreshLine();
    }
}

void scanDeclarations()
{
    ScannerState &scanner = frontendState().scanner;
    scanner.inString = false;
    scanner.inComment = false;
    // Labels are made only here: no name is one before this pass.
    PlainLineFilter plainLines;
    // Starting as if after a line end lets a label stand on the very first line.
    int previous = SP_LF;
    int token = nextToken();
    while (token != 0) {
        int next = 0;
        if (isRoutineKeyword(token)) {
            previous = token;
            token = scanRoutineDeclaration(token);
            continue;
        }
        // Only at the start of a line is a known label a second definition; elsewhere it is a use,
        // as in a jump.
        if (previous == SP_LF && token == SP_LabelName) {
            reportScannerMessage(MessageId::DoubleDefinitionOfLabel, QByteArray(), SeverityError);
        } else if (isNameToken(token)) {
            // Copied to the stack: the next token overwrites the text, and most names are no label.
            char name[ScannerState::kMaxText + 1];
            std::memcpy(name, text(), std::strlen(text()) + 1);
            const bool firstOnLine = previous == SP_LF;
            next = nextToken();
            if (next == SP_Colon) {
                int after = nextToken();
                // "LOOP:" alone on its line becomes a label, "LOOP: X = 1" is reported, and a
                // double colon is passed over without either. A name already known as something
                // else is not SP_Name and makes no label.
                if (firstOnLine && after == SP_LF && token == SP_Name) {
                    SymbolEntry *label = declareName(name);
                    label->kind = SP_LabelName;
                    label->depth = -1;
                    label->owner = kUnplacedLabel;
                    // The filter must know the label, since a later line that starts with it has
                    // to be scanned for the double definition.
                    plainLines.addLabel(QByteArray(name));
                } else if (after != SP_Colon) {
                    reportScannerMessage(MessageId::LabelNotAlone, QByteArray(), SeverityError);
                }
                // `after` may be the line end; handed back as the current token, it still reaches
                // the step below that skips plain lines.
                previous = SP_Colon;
                token = after;
                continue;
            }
            previous = token;
            token = next;
            continue;
        }
        previous = token;
        // Only right after a line end does the scanner stand on a fresh line, where whole lines
        // can be passed over.
        if (token == SP_LF)
            skipPlainLines(plainLines);
        token = nextToken();
    }
    rewindSource();
}

// The tables are filled before the source is opened. The test is for null, not for empty: a text
// that is empty but not null is still compiled from memory and the path is not opened.
void startFrontEnd(const QString &intermediatePath, const QByteArray &intermediateText)
{
    initCompilerCore();
    initCharClasses();
    initDriverTable();
    importDriverSymbols();
    if (intermediateText.isNull())
        openSource(intermediatePath);
    else
        openSourceData(intermediateText);
}

void runFirstPass()
{
    // The flag is set for the scan alone, so the parser's tokens are read with it off.
    frontendState().scanner.firstPass = true;
    scanDeclarations();
    frontendState().scanner.firstPass = false;
    // The parse reads the text for the last time.
    releaseTextAsRead();
    // The first pass has counted the file's line ends, from 1: no node gets a later line.
    checkNodeLines(compilerState().currentLine - 1);
}

// The source is closed whatever the result, so nothing may read tokens after this call.
int runParser()
{
    int result = parseProgram();
    closeSource();
    return result;
}
