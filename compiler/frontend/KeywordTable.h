#pragma once

#include <cstdint>

struct SymbolEntry;

// Creates the keyword table and registers every spelling; called before the global scope exists.
void registerKeywords();
// Token code of a spelling, 0 when it is no keyword. Exact and case-sensitive.
int keywordCode(const char *text, int length);
int keywordCode(const char *text);
// What a text of two to eight characters is, by its shortNameWord: a keyword (code 0 for
// none), and whether it is the first word of composite keywords.
struct ShortWordKind
{
    int16_t code = 0;
    bool firstWord = false;
};
ShortWordKind shortWordKind(uint64_t word, int length);
// The same for a spelling of one character, an operator.
int operatorCode(char c);
// Whether a keyword of two characters begins with c.
bool beginsTwoCharacterKeyword(char c);
// Spelling of a token code, "??" when the keyword table holds none.
const char *tokenName(int code);
// The table's spellings one by one, index from 0 to keywordCount() - 1: for tables built
// from all of them.
int keywordCount();
const char *keywordSpelling(int index);
