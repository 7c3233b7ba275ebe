#include "frontend/GrammarActions.h"

#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "common/MessageTable.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/KeywordTable.h"
#include "frontend/ParserStacks.h"
#include "frontend/Scopes.h"
#include "frontend/StructureChecks.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"

#include <cstring>

namespace {

const char kOperatorCharacters[] = ":<>(*+-=[]),;/~%$";

bool isOperatorCharacter(char c)
{
    return c != 0 && std::strchr(kOperatorCharacters, c) != nullptr;
}

bool isLetterOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool namesBuiltinFunction(const QByteArray &text)
{
    SymbolTable *global = globalTable();
    SymbolEntry *entry = global ? symtabFind(global, text.constData()) : nullptr;
    return entry && entry->kind >= SP_StdFunc && entry->kind <= SP_StdProc;
}

QByteArray textOf(int id)
{
    const MessageRef message = MessageRef::ofId(id);
    return QByteArray(messageText(&message, 0));
}

// The classifier reports the message's text rather than its id.
void reportByText(int id, const QByteArray &extra, int line)
{
    reportTextMessage(textOf(id), extra, line, SeverityError);
}

} // namespace

void reportSyntaxError()
{
    const ScannerState &scanner = frontendState().scanner;
    const bool stringToken = scanner.tokenCode == SP_STRING_Text || scanner.tokenCode == SP_STRING_Code;
    const QByteArray text = stringToken ? scanner.stringText : QByteArray(scanner.tokenText);
    const int line = compilerState().currentLine;
    const int tokenLine = currentMessageLine();

    // After the first syntax error the next error message ends the compile; the blocks and
    // expressions that it broke are not reported again.
    auto afterReport = [] {
        compilerState().errorLimit = 2;
        suppressStructureMessages();
        clearOperatorFlags();
    };

    if (text.startsWith('!')) {
        // The end mark stands on a line of its own after the source's last line, which is named.
        reportByText(MessageId::NoEndInRoutine, QByteArray(), tokenLine - 1);
        afterReport();
        return;
    }
    const char first = text.isEmpty() ? 0 : text.at(0);
    if (text.isEmpty() || text.endsWith('\r') || text.endsWith('\n') || !(isLetterOrDigit(first) || first == '_' || first == '.' || isOperatorCharacter(first))) {
        reportByText(MessageId::ParameterProbablyMissing, QByteArray(), tokenLine);
        afterReport();
        return;
    }

    // An END inside a block: the blocks that it leaves open are the error the user made.
    if (scanner.tokenCode == SP_END)
        closeAllStructures();
    if (first == '.' || isOperatorCharacter(first))
        reportByText(MessageId::IllegalUseOfSymbol, text, line - 1);
    else if (keywordCode(text.constData()))
        reportByText(MessageId::IllegalUseOfKeyword, text, line - 1);
    else if (text.size() > 1 && namesBuiltinFunction(text))
        reportByText(MessageId::IllegalUseOfBuiltinName, text, line - 1);
    else
        reportByText(MessageId::SyntaxError, textOf(MessageId::AtSymbol) + text, line - 1);
    afterReport();
}
