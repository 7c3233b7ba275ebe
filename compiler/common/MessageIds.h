/*
 * Names the numbers by which a caller picks a message of the table. reportMessageId() wraps such a
 * number in a MessageRef, messageText() searches the table for it, and the same number goes to the
 * emit hook beside the text. An id without a table entry is shown as its decimal digits, so a
 * constant added here needs an entry in the texts as well.
 */
#pragma once

// Ids of the message table that the compiler reports; the texts are in MessageTexts.cpp.
namespace MessageId {

// The values ascend with gaps, here from 6001 to 6003; the table is searched by value and not
// indexed, so gaps do no harm.
constexpr int FileCannotBeOpened = 6001;
constexpr int SystemFileCannotBeOpened = 6003;
constexpr int SystemFileVersionInvalid = 6004;
constexpr int SystemFileCorrupted = 6005;
constexpr int ParameterProbablyMissing = 6010;
constexpr int SyntaxError = 6011;
constexpr int UndefinedVariable = 6012;
constexpr int DoubleDefinitionOfName = 6014;
constexpr int DoubleDefinitionOfRoutine = 6015;
constexpr int InstructionOutsideRoutine = 6016;
constexpr int InvalidNesting = 6017;
constexpr int KbyteConstantNotDecimal = 6018;
constexpr int OctalNumberWithLetters = 6019;
constexpr int OctalNumberDigits = 6020;
constexpr int BinaryNumberWithLetters = 6021;
constexpr int BinaryNumberDigits = 6022;
constexpr int InvalidCharacterInNumber = 6023;
constexpr int RealNumberDigits = 6024;
constexpr int InvalidCharacterInReal = 6025;
constexpr int InvalidDigitInBrackets = 6026;
constexpr int PercentConstantNotHexadecimal = 6027;
constexpr int StringNameWithoutDollar = 6035;
constexpr int NoEndInRoutine = 6042;
constexpr int TooManyTasks = 6043;
constexpr int RoutineNameWithoutLetter = 6044;
constexpr int MainTaskMissing = 6045;
constexpr int ForWithoutTo = 6060;
constexpr int IfWithoutThen = 6062;
constexpr int SwitchTooBig = 6075;
constexpr int InadmissibleLoopEntry = 6077;
constexpr int DoubleDefinitionOfLabel = 6079;
constexpr int LabelNotAlone = 6080;
constexpr int ArrayNotDefined = 6081;
constexpr int NegativeSize = 6082;
constexpr int StandardFlashFull = 6098;
constexpr int FlashDataFileCannotBeOpened = 6103;
constexpr int OffsetBeyondFile = 6105;
constexpr int BConstantDigits = 6113;
constexpr int IllegalUseOfKeyword = 6114;
constexpr int IllegalUseOfBuiltinName = 6115;
constexpr int MainTaskInLibrary = 6117;
constexpr int LibraryCannotBeDownloadFile = 6118;
constexpr int SourceFileNameMissing = 6133;
// RecordLinks::outsideRegion() reports this as fatal with line -1, so it ends the compile at once
// and carries no line.
constexpr int MemoryExhausted = 6134;
constexpr int CannotWriteDestination = 6139;
constexpr int TaskWithParameters = 6142;
constexpr int IllegalUseOfSymbol = 6146;
constexpr int FileNotCurrentOrCorrupted = 6152;
constexpr int SpeedFlashFull = 6158;
constexpr int SystemError = 6200;
constexpr int IllegalCharactersInFile = 6203;
constexpr int RoutineStackTooLarge = 6210;
constexpr int LinkCharacterNotAtEnd = 6228;
constexpr int IllegalCharacter = 6229;
constexpr int QuotationMarkMissing = 6230;
constexpr int GreaterThanMissing = 6239;
// compilerCheckpoint() reports this id; the emit hook gets 6241 as the number, not the 240 shown
// in the text.
constexpr int UserBreak = 6241;
constexpr int CodeSyntaxError = 6250;
constexpr int RestOfStringIgnored = 6265;
constexpr int FlashDataCutAtEndOfFile = 6267;
// Ids from here on are runtime errors: the id less this base is the module's error code.
constexpr int RuntimeErrorBase = 6300;
// This id and those after it also lie above RuntimeErrorBase: 6450 is 6300 + 150, so a module
// error code of 150 would give the same id.
constexpr int AtSymbol = 6450;
constexpr int SymbolNotFound = 6457;
constexpr int UnexpectedCharacter = 6459;
constexpr int ScopeStackEmpty = 6460;

} // namespace MessageId
