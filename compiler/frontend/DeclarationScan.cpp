#include "frontend/DeclarationScan.h"

#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "frontend/BuiltinDeclarations.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/GrammarActions.h"
#include "frontend/KeywordTable.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TaskTable.h"
#include "frontend/TokenCodes.h"

namespace {

const char *text()
{
    return frontendState().scanner.tokenText;
}

bool isNameToken(int code)
{
    char first = text()[0];
    bool nameStart = (first >= 'A' && first <= 'Z') || first == '_' || first == '$';
    return code != 0 && nameStart && keywordCode(text()) == 0;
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
    if (name != SP_Name) {
        if (name == SP_Process || name == SP_Subroutine || name == SP_PROGRAM || name == SP_INTTASK || name == SP_SPEEDTASK || name == SP_SPEEDSUB)
            reportScannerMessage(MessageId::DoubleDefinitionOfRoutine, QByteArray(), SeverityError);
        else if (name == SP_Num)
            reportScannerMessage(MessageId::RoutineNameWithoutLetter, QByteArray(), SeverityError);
        return name;
    }
    if (task)
        addTask(text(), taskKindOf(keyword));
    SymbolEntry *entry = declareName(text());
    entry->kind = task ? SP_Process : SP_Subroutine;

    int next = nextToken();
    if (next != SP_LB)
        return next;
    if (task) {
        reportScannerMessage(MessageId::TaskWithParameters, QByteArray(), SeverityError);
        return next;
    }
    // The formal parameters end at ")"; a line end ends a list that lacks it.
    do {
        next = nextToken();
    } while (next != 0 && next != SP_RB && next != SP_LF);
    return next;
}

} // namespace

void scanDeclarations()
{
    ScannerState &scanner = frontendState().scanner;
    scanner.inString = false;
    scanner.inComment = false;
    int previous = SP_LF;
    int token = nextToken();
    while (token != 0) {
        int next = 0;
        if (token == SP_PROGRAM || token == SP_INTTASK || token == SP_SPEEDTASK || token == SP_SUBR || token == SP_SPEEDSUB) {
            previous = token;
            token = scanRoutineDeclaration(token);
            continue;
        }
        if (previous == SP_LF && token == SP_LabelName) {
            reportScannerMessage(MessageId::DoubleDefinitionOfLabel, QByteArray(), SeverityError);
        } else if (isNameToken(token)) {
            const QByteArray name = text();
            const bool firstOnLine = previous == SP_LF;
            next = nextToken();
            if (next == SP_Colon) {
                int after = nextToken();
                if (firstOnLine && after == SP_LF && token == SP_Name) {
                    SymbolEntry *label = declareName(name.constData());
                    label->kind = SP_LabelName;
                    label->depth = -1;
                    label->owner = kUnplacedLabel;
                } else if (after != SP_Colon) {
                    reportScannerMessage(MessageId::LabelNotAlone, QByteArray(), SeverityError);
                }
                previous = SP_Colon;
                token = after;
                continue;
            }
            previous = token;
            token = next;
            continue;
        }
        previous = token;
        token = nextToken();
    }
    rewindSource();
}

void startFrontEnd(const QString &intermediatePath)
{
    initCompilerCore();
    initCharClasses();
    importDriverSymbols();
    openSource(intermediatePath);
}

void runFirstPass()
{
    frontendState().scanner.firstPass = true;
    scanDeclarations();
    frontendState().scanner.firstPass = false;
}

int runParser()
{
    int result = parseProgram();
    closeSource();
    return result;
}
