#pragma once

#include <QStringList>

// Indexes of the preprocessor's own message texts; the preprocessor does not use the
// compiler's message table.
enum PreprocessorText {
    PpOk,
    PpError,
    PpErrorPrefix,
    PpWarning,
    PpWarningPrefix,
    PpMaxWarnings,
    PpPath,
    PpUserBreak,
    PpInvalidDirective,
    PpInvalidDefineNameColon,
    PpInvalidDefineName,
    PpMaxDeviceNumber,
    PpUnterminatedComment,
    PpUnterminatedIfdef,
    PpCantOpenInclude,
    PpCantOpenSource,
    PpOnlyOrvFiles,
    PpFilenameMissing,
    PpMissingArgument,
    PpTooManyArguments,
    PpMaxIncludeNesting,
    PpNoSuchFile,
    PpIgnoringRedefinition,
    PpDefineRecursion,
    PpNotDefined,
    PpEndCommentWithoutComment,
    PpPathNeedsQuotes,
    PpCannotGoUpFromOrv,
    PpCannotGoUpFromFile,
    PpPathNotValid,
    PpModelDoesNotExist,
    PpModelNeedsOneParameter,
    PpFalseElif,
    PpFalseElse,
    PpWithoutIfdef,
    PpFilenameNotUnique,
    PpAlreadyIncluded,
    PpCannotWriteTemp,
    PpLineTooLong,
    PpBinaryFile,
    PpNotRegularFile,
    PpTextCount
};

// Longest line, before or after macro substitution, that the preprocessor accepts.
constexpr int PreprocessorMaxLineLength = 65536;

// The texts in German for language 42, in English for every other language.
QStringList preprocessorTexts(int language);
