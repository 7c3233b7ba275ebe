#include "frontend/KeywordTable.h"

#include "frontend/ByteWords.h"
#include "frontend/FrontendState.h"
#include "frontend/ShortNames.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct Keyword
{
    const char *spelling;
    int code;
};

// Registration order matters for "=": SP_Assign comes later and is therefore the one found.
constexpr Keyword kKeywords[] = {
    {"AND", SP_AND},
    {"OR", SP_OR},
    {"XOR", SP_XOR},
    {"NOT", SP_NOT},
    {"<", SP_L},
    {"<=", SP_LE},
    {">", SP_G},
    {">=", SP_GE},
    {"<>", SP_NE},
    {"=", SP_E},
    {"=", SP_Assign},
    {"+", SP_Plus},
    {"-", SP_Minus},
    {"*", SP_Times},
    {"/", SP_Divide},
    {"BITAND", SP_BITAND},
    {"BITOR", SP_BITOR},
    {"BITXOR", SP_BITXOR},
    {"SHL", SP_SHL},
    {"SHR", SP_SHR},
    {"ROL", SP_SAL},
    {"ROR", SP_SAR},
    {"SHRA", SP_SHRA},
    {"(", SP_LB},
    {")", SP_RB},
    {",", SP_Comma},
    {":", SP_Colon},
    {";", SP_Semicolon},
    {".", SP_Point},
    {"\n", SP_LF},
    {"ARRAY", SP_ARRAY},
    {"STRING", SP_STRING},
    {"OF", SP_OF},
    {"CALL", SP_CALL},
    {"SUB", SP_SUBR},
    {"RETURN", SP_RETURN},
    {"TASK", SP_PROGRAM},
    {"END", SP_END},
    {"IF", SP_IF},
    {"THEN", SP_THEN},
    {"ELSE", SP_ELSE},
    {"ENDIF", SP_ENDIF},
    {"SWITCHI", SP_SWITCH_INDEX},
    {"SWITCH", SP_SWITCH},
    {"CASE", SP_CASE},
    {"DEFAULT", SP_DEFAULT},
    {"ENDSWITCH", SP_ENDSW},
    {"FOR", SP_FOR},
    {"TO", SP_TO},
    {"STEP", SP_STEP},
    {"NEXT", SP_NEXT},
    {"LOOP", SP_LOOP},
    {"ENDLOOP", SP_ENDLOOP},
    {"GOTO", SP_GOTO},
    {"LABEL", SP_LABEL},
    {"WHILE", SP_WHILE},
    {"ENDWHILE", SP_ENDW},
    {"SET_BIT", SP_SET_BIT},
    {"RES_BIT", SP_RES_BIT},
    {"INV_BIT", SP_INV_BIT},
    {"PEEK_FLASH", SP_PEEK_FLASH},
    {"POKE_FLASH", SP_POKE_FLASH},
    {"ERASE_FLASH", SP_ERASE_FLASH},
    {"CHECK_FLASH", SP_CHECK_FLASH},
    {"WAIT_DURATION", SP_WAIT},
    {"WAIT_CLOCK", SP_WAIT_FOR},
    {"WAIT_NEXT", SP_WAIT_FOR_NEXT},
    {"ENABLE_TSW", SP_ENABLE_TSW},
    {"DISABLE_TSW", SP_DISABLE_TSW},
    {"RUN_TASK", SP_RUN_TASK},
    {"STOP_TASK", SP_STOP_TASK},
    {"EXIT_TASK", SP_EXIT_TASK},
    {"CONT_TASK", SP_CONT_TASK},
    {"RELEASE_TASK", SP_RELEASE_TASK},
    {"SET_TASK_PRIO", SP_SET_TASK_PRIO},
    {"FIFO", SP_FIFO},
    {"CLEAR_FIFO", SP_CLEAR_FIFO},
    {"START_FIFO", SP_START_FIFO},
    {"INTEGRAL_FIFO", SP_INTEGRAL_FIFO},
    {"PUTU_FIFO", SP_PUTU_FIFO},
    {"PUT_FIFO", SP_PUT_FIFO},
    {"GET_FIFO", SP_GET_FIFO},
    {"UNGET_FIFO", SP_UNGET_FIFO},
    {"INSTALL_DEVICE", SP_DEF_DEVICE},
    {"GET", SP_GET},
    {"PUT", SP_PUT},
    {"GET_CTRL", SP_GET_CTRL},
    {"PUT_CTRL", SP_PUT_CTRL},
    {"INPUT", SP_INPUT},
    {"INPUT_LINE", SP_INPUT_LINE},
    {"PRINT", SP_PRINT},
    {"PRINT_USING", SP_PRINT_USING},
    {"USING", SP_USING},
    {"TABS", SP_TABS},
    {"FRAME", SP_FRAME},
    {"IN", SP_IN},
    {"OUT", SP_OUT},
    {"DIR_PIN", SP_DIR_PIN},
    {"DIR_PORT", SP_DIR_PORT},
    {"DIR_OUT", SP_DIR_OUT},
    {"DIR_IN", SP_DIR_IN},
    {"TAB", SP_Tab},
    {"SPC", SP_Spc},
    {"VAR", SP_VAR},
    {"LL_IPORT_OUT", SP_BYTE_TO_IPORT_LL},
    {"LL_IPORT_IN", SP_BYTE_FROM_IPORT_LL},
    {"LL_IPORT_OR", SP_SET_IPORT_LL},
    {"LL_IPORT_AND", SP_RES_IPORT_LL},
    {"LL_IPORT_XOR", SP_INV_IPORT_LL},
    {"LL_IPORT_PULSE", SP_PULS_IPORT_LL},
    {"USER_STACK_SIZE", SP_STACK_SIZE},
    {"USER_STRING_SIZE", SP_STRING_SIZE},
    {"USER_TEMPSTR_SIZE", SP_TEMP_STRING_SIZE},
    {"USER_VAR_STRICT", SP_VAR_STRICT},
    {"USER_SECURITY", SP_SECUR_KEY},
    {"USER_EPORT", SP_EPORT_INSTR},
    {"USER_POWERON", SP_POWERON_INSTR},
    {"USER_VAR_INIT", SP_VAR_INIT},
    {"ON_ERROR_GOTO", SP_ON_ERROR_GOTO},
    {"ON_ERROR_CALL", SP_ON_ERROR_CALL},
    {"ON_ERRTASK_GOTO", SP_ON_ERRTASK_GOTO},
    {"ON_ERRTASK_CALL", SP_ON_ERRTASK_CALL},
    {"ON_ERRTASK_INACT", SP_ON_ERRTASK_INACT},
    {"ON_ERRSUB_GOTO", SP_ON_ERRSUB_GOTO},
    {"ON_ERRSUB_CALL", SP_ON_ERRSUB_CALL},
    {"ON_ERRSUB_INACT", SP_ON_ERRSUB_INACT},
    {"ON_ERROR_RESET", SP_ON_ERROR_RESET},
    {"REFRESH_EPORT", SP_REFRESH_EPORT},
    {"SHUT_DOWN", SP_SHUT_DOWN},
    {"RANDOMIZE", SP_RANDOMIZE},
    {"?", SP_START_OF_PROC},
    {"!", SP_END_OF_PROC},
    {"VERIFY_FLASH", SP_VERIFY_FLASH},
    {"VERIFY_RAM", SP_VERIFY_RAM},
    {"VIRTUAL_OUT", SP_VIRT_OUT},
    {"SHIFT_OUT", SP_SHIFT_OUT},
    {"SHIFT_IN", SP_SHIFT_IN},
    {"DATA", SP_DATA},
    {"SET_DATA_ADDR", SP_SET_DATA_ADDR},
    {"FILE", SP_FILE},
    {"FILTER", SP_FILTER},
    {"DATALABEL", SP_DATA_LABEL_TYPE},
    {"INTTASK", SP_INTTASK},
    {"SET_INT", SP_SET_INT},
    {"ENABLE_INT", SP_ENABLE_INT},
    {"DISABLE_INT", SP_DISABLE_INT},
    {"CONFIG_TIMER_INT", SP_CONFIG_TIMER_INT},
    {"SPEEDTASK", SP_SPEEDTASK},
    {"SPEEDSUB", SP_SPEEDSUB},
    {"UNINSTALL_DEVICE", SP_UNDEF_DEVICE},
    {"USER_FREQUENCY", SP_ORVAN_FREQUENCY},
    {"USER_VFSEC_64K", SP_VFSEC_64K},
    {"USER_CACHE", SP_CACHE_ACT},
    {"OTYPE_PORT", SP_OTYPE_PORT},
    {"OTYPE_PIN", SP_OTYPE_PIN},
    {"PU_PD_PORT", SP_PU_PD_PORT},
    {"PU_PD_PIN", SP_PU_PD_PIN},
    {"ERASE_FLASH_SECTOR", SP_ERASE_FLASH_SECTOR},
    // Tokens that the grammar uses without a spelling above, spelled by their names.
    {"CONST", SP_Const},
    {"DOWNTO", SP_DOWNTO},
    {"NOP", SP_NOP},
    {"DIR_PINS", SP_DIR_PINS},
    {"POKEM_FLASH", SP_POKEM_FLASH},
    {"SET_SERIAL_NO", SP_SET_SERIAL_NO},
    {"DELETE_PROG", SP_DELETE_PROG},
    {"RESTART_PROG", SP_RESTART_PROG},
    {"SLEEP_UNTIL_WAKE", SP_SLEEP_UNTIL_WAKE},
    {"SLEEP_UNTIL_RESET", SP_SLEEP_UNTIL_RESET},
    {"TOKEN_C0", SP_TOKEN_C0},
    {"TOKEN_C1", SP_TOKEN_C1},
    {"TOKEN_FE", SP_TOKEN_FE},
    {"TOKEN_FF", SP_TOKEN_FF},
};

// The first words of composite keywords: the scanner joins the words after them.
constexpr const char *kFirstWords[] = {
    "ENABLE",
    "DISABLE",
    "RUN",
    "EXIT",
    "STOP",
    "CONT",
    "RELEASE",
    "SET",
    "RES",
    "INV",
    "INSTALL",
    "CLEAR",
    "START",
    "INTEGRAL",
    "PUTU",
    "PUT",
    "GET",
    "UNGET",
    "PRINT",
    "INPUT",
    "SIZE",
    "ON",
    "DEFAULT",
    "WAIT",
    "DIR",
    "LL",
    "PEEK",
    "POKE",
    "POKEM",
    "ERASE",
    "CHECK",
    "VERIFY",
    "USER",
    "REFRESH",
    "SHUT",
    "VIRTUAL",
    "SHIFT",
    "DELETE",
    "RESTART",
    "SLEEP",
};

constexpr int kFirstCode = SP_AND;
constexpr int kLastCode = SP_ERASE_FLASH_SECTOR;
// A power of two; each index (spellings of up to eight bytes, and longer ones) holds about
// 80 spellings in it.
constexpr uint32_t kPlaceCount = 1024;

constexpr int spellingLength(const char *text)
{
    int length = 0;
    while (text[length])
        ++length;
    return length;
}

// From the length and three characters only: no loop over the spelling for a name that
// is no keyword, and few spellings share a place.
constexpr uint32_t spellingHash(const char *text, int length)
{
    uint32_t hash = static_cast<unsigned char>(text[0]) * 0x9e3779b1u;
    hash ^= static_cast<unsigned char>(text[length / 2]) * 0xc2b2ae3du;
    hash ^= static_cast<unsigned char>(text[length - 1]) * 0x85ebca77u;
    hash ^= uint32_t(length) * 0x27d4eb2fu;
    return hash ^ (hash >> 15);
}

constexpr uint32_t wordHash(uint64_t word, int length)
{
    return uint32_t(((word ^ uint64_t(length)) * kNameKeyMultiplier) >> 54);
}
static_assert(kPlaceCount == 1024, "wordHash gives ten bits");

// A place of the short index: a text's word and length, and what it is.
struct ShortPlace
{
    uint64_t word = 0;
    ShortWordKind kind = {};
    uint8_t length = 0; // 0 for an empty place
};

// The spellings by their hash, and the first spelling of every code, fixed when the
// program is built: every compile reads the same table without building it again.
struct KeywordIndex
{
    // 1 + the index in kKeywords, 0 for an empty place: the spellings of more than eight
    // characters by their hash.
    int16_t places[kPlaceCount] = {};
    // The keywords and first words of two to eight characters by the hash of their word.
    ShortPlace shortPlaces[kPlaceCount] = {};
    // Bit n set: a text of n characters that begins with this character has a short place.
    uint16_t shortLengthsByFirst[256] = {};
    int16_t firstOfCode[kLastCode - kFirstCode + 1] = {};
    uint8_t lengths[sizeof(kKeywords) / sizeof(kKeywords[0])] = {};
    // Bit n set: a spelling of n characters begins with this character. Most names of a
    // program are turned away here, before the hash.
    uint32_t lengthsByFirst[256] = {};
    // The operators of one character, the most frequent tokens, by their character.
    int16_t oneCharacter[256] = {};
    int longest = 0;

    constexpr int16_t &placeOf(const char *text, int length)
    {
        uint32_t i = spellingHash(text, length) & (kPlaceCount - 1);
        while (places[i]) {
            if (lengths[places[i] - 1] == length && std::char_traits<char>::compare(kKeywords[places[i] - 1].spelling, text, size_t(length)) == 0)
                break;
            i = (i + 1) & (kPlaceCount - 1);
        }
        return places[i];
    }

    constexpr ShortPlace &shortPlaceOf(uint64_t word, int length)
    {
        uint32_t i = wordHash(word, length);
        while (shortPlaces[i].length && !(shortPlaces[i].word == word && shortPlaces[i].length == length))
            i = (i + 1) & (kPlaceCount - 1);
        ShortPlace &place = shortPlaces[i];
        place.word = word;
        place.length = uint8_t(length);
        shortLengthsByFirst[uint8_t(word)] |= uint16_t(1u << length);
        return place;
    }
};

constexpr KeywordIndex buildIndex()
{
    KeywordIndex index;
    for (size_t i = 0; i < sizeof(kKeywords) / sizeof(kKeywords[0]); ++i) {
        const Keyword &keyword = kKeywords[i];
        const int length = spellingLength(keyword.spelling);
        index.lengths[i] = uint8_t(length);
        index.lengthsByFirst[static_cast<unsigned char>(keyword.spelling[0])] |= uint32_t(1) << length;
        if (length == 1)
            index.oneCharacter[static_cast<unsigned char>(keyword.spelling[0])] = int16_t(keyword.code);
        // The later of two entries with one spelling is the one found.
        if (length > 8)
            index.placeOf(keyword.spelling, length) = int16_t(i + 1);
        else if (length >= 2)
            index.shortPlaceOf(spelledNameWord(keyword.spelling, length), length).kind.code = int16_t(keyword.code);
        int16_t &first = index.firstOfCode[keyword.code - kFirstCode];
        if (!first)
            first = int16_t(i + 1);
        if (length > index.longest)
            index.longest = length;
    }
    for (const char *word : kFirstWords) {
        const int length = spellingLength(word);
        // Only names of two to eight characters ask the short index whether they are one.
        if (length < 2 || length > 8)
            throw "a first word of a composite keyword has two to eight characters";
        index.shortPlaceOf(spelledNameWord(word, length), length).kind.firstWord = true;
    }
    return index;
}

constexpr KeywordIndex kIndex = buildIndex();
static_assert(kIndex.longest < 32, "one bit of lengthsByFirst per length");

Q_ALWAYS_INLINE ShortWordKind findShortWord(uint64_t word, int length)
{
    for (uint32_t i = wordHash(word, length);; i = (i + 1) & (kPlaceCount - 1)) {
        const ShortPlace &place = kIndex.shortPlaces[i];
        if (!place.length)
            return ShortWordKind{};
        if (place.word == word && place.length == length)
            return place.kind;
    }
}

} // namespace

void registerKeywords()
{
    SymbolTable *table = newSymbolTable(0);
    frontendState().keywordTable = table;
    for (const Keyword &keyword : kKeywords) {
        SymbolEntry *entry = insertSymbol(table, keyword.code, keyword.spelling, int(std::strlen(keyword.spelling)));
        entry->owner = nullptr;
        entry->depth = 0;
    }
}

int keywordCode(const char *text, int length)
{
    if (length <= 0 || length > kIndex.longest || !(kIndex.lengthsByFirst[static_cast<unsigned char>(text[0])] >> length & 1))
        return 0;
    if (length == 1)
        return operatorCode(text[0]);
    if (length <= 8)
        return findShortWord(shortNameWord(text, length), length).code;
    uint32_t i = spellingHash(text, length) & (kPlaceCount - 1);
    while (const int16_t place = kIndex.places[i]) {
        if (kIndex.lengths[place - 1] == length && sameBytes(kKeywords[place - 1].spelling, text, length))
            return kKeywords[place - 1].code;
        i = (i + 1) & (kPlaceCount - 1);
    }
    return 0;
}

ShortWordKind shortWordKind(uint64_t word, int length)
{
    if (!(kIndex.shortLengthsByFirst[uint8_t(word)] >> length & 1))
        return ShortWordKind{};
    return findShortWord(word, length);
}

int operatorCode(char c)
{
    return kIndex.oneCharacter[static_cast<unsigned char>(c)];
}

bool beginsTwoCharacterKeyword(char c)
{
    return kIndex.lengthsByFirst[static_cast<unsigned char>(c)] >> 2 & 1;
}

int keywordCode(const char *text)
{
    return keywordCode(text, int(std::strlen(text)));
}

const char *tokenName(int code)
{
    if (code < kFirstCode || code > kLastCode || !kIndex.firstOfCode[code - kFirstCode])
        return "??";
    return kKeywords[kIndex.firstOfCode[code - kFirstCode] - 1].spelling;
}

int keywordCount()
{
    return int(sizeof(kKeywords) / sizeof(kKeywords[0]));
}

const char *keywordSpelling(int index)
{
    Q_ASSERT(index >= 0 && index < keywordCount());
    return kKeywords[index].spelling;
}
