#include "FrontendFixture.h"

#include "frontend/ConstantTable.h"
#include "frontend/FrontendState.h"
#include "frontend/KeywordTable.h"
#include "frontend/Scopes.h"
#include "frontend/ShortNames.h"
#include "frontend/SymbolTable.h"
#include "frontend/TaskTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <QtTest>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

class TestSymbolTables : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<FrontendFixture> m_fixture;

    // Removes every entry, from `first` on in steps of `stride` (prime to their count); after
    // each removal every name left must still be found, and the names taken out must not be.
    static void removeCheckingProbes(SymbolTable *table, const std::vector<SymbolEntry *> &entries, size_t first, size_t stride)
    {
        std::vector<bool> removed(entries.size());
        for (size_t step = 0; step < entries.size(); ++step) {
            const size_t i = (first + step * stride) % entries.size();
            removeSymbol(table, entries[i]);
            removed[i] = true;
            for (size_t k = 0; k < entries.size(); ++k)
                QCOMPARE(findBytes(table, entries[k]->name(), entries[k]->nameLength), removed[k] ? nullptr : entries[k]);
        }
        QCOMPARE(table->indexUsed, 0);
    }

private slots:
    void init() { m_fixture = std::make_unique<FrontendFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void keywordSpellingsAndNames()
    {
        QCOMPARE(keywordCode("="), int(SP_Assign));
        QCOMPARE(QByteArray(tokenName(SP_E)), QByteArray("="));
        QCOMPARE(QByteArray(tokenName(SP_Assign)), QByteArray("="));
        QCOMPARE(QByteArray(tokenName(SP_Name)), QByteArray("??"));
        QCOMPARE(QByteArray(tokenName(SP_DeviceId)), QByteArray("??"));
        QCOMPARE(QByteArray(tokenName(SP_SAL)), QByteArray("ROL"));
        QCOMPARE(keywordCode("\n"), int(SP_LF));
        QCOMPARE(keywordCode("STRING"), int(SP_STRING));
        QCOMPARE(keywordCode("STRINGS"), 0);
        QCOMPARE(keywordCode("task"), 0);
        // Tokens of the grammar without a spelling of their own are spelled by their name.
        QCOMPARE(keywordCode("CONST"), int(SP_Const));
        QCOMPARE(keywordCode("DOWNTO"), int(SP_DOWNTO));
        QCOMPARE(keywordCode("SLEEP_UNTIL_WAKE"), int(SP_SLEEP_UNTIL_WAKE));
        SymbolEntry *strings = findInScopes("STRINGS");
        QVERIFY(strings);
        QCOMPARE(strings->kind, int(SP_TypeId));
    }

    // The keyword lookup and the names of codes agree with the table every compile
    // registers: the newest entry of a spelling is found, the first one names its code.
    void keywordLookupAgreesWithTheRegisteredTable()
    {
        int spellings = 0;
        for (const SymbolEntry *entry = frontendState().keywordTable->first; entry; entry = entry->orderLink) {
            const QByteArray spelling(entry->name(), entry->nameLength);
            QCOMPARE(keywordCode(spelling.constData(), spelling.size()), symtabFind(frontendState().keywordTable, entry->name())->kind);
            QCOMPARE(keywordCode(spelling.constData()), keywordCode(spelling.constData(), spelling.size()));
            const SymbolEntry *first = frontendState().keywordTable->first;
            while (first->kind != entry->kind)
                first = first->orderLink;
            QCOMPARE(QByteArray(tokenName(entry->kind)), QByteArray(first->name()));
            ++spellings;
        }
        QVERIFY(spellings > 150);
        QCOMPARE(QByteArray(tokenName(SP_AND - 1)), QByteArray("??"));
        QCOMPARE(QByteArray(tokenName(SP_ERASE_FLASH_SECTOR + 1)), QByteArray("??"));
        QCOMPARE(QByteArray(tokenName(0)), QByteArray("??"));
    }

    // Spellings are compared in words and overlapping pieces: a change of any one byte of any
    // spelling, of any length, makes a text that is found only where the table holds it.
    void everyByteOfASpellingCounts()
    {
        const SymbolTable *table = frontendState().keywordTable;
        // The table's own lookup compares bytes the same way as keywordCode: the expected
        // codes come from a hash of the spellings instead.
        QHash<QByteArray, int> codes;
        for (const SymbolEntry *entry = table->first; entry; entry = entry->orderLink)
            codes.insert(QByteArray(entry->name(), entry->nameLength), entry->kind);
        int changed = 0;
        for (const SymbolEntry *entry = table->first; entry; entry = entry->orderLink) {
            for (int at = 0; at < entry->nameLength; ++at) {
                for (char replacement : {'A', '_', '\0'}) {
                    QByteArray text(entry->name(), entry->nameLength);
                    if (text[at] == replacement)
                        continue;
                    text[at] = replacement;
                    QCOMPARE(keywordCode(text.constData(), text.size()), codes.value(text, 0));
                    ++changed;
                }
            }
        }
        QVERIFY(changed > 2000);
    }

    // Texts of two to eight bytes are looked up by a word of their bytes: every spelling of
    // that length, one byte changed, one more or one less (a doubled last byte gives the
    // same word with another length) is found only where the table holds it.
    void shortTextsAreFoundByTheirWord()
    {
        QHash<QByteArray, int> codes;
        for (const SymbolEntry *entry = frontendState().keywordTable->first; entry; entry = entry->orderLink)
            codes.insert(QByteArray(entry->name(), entry->nameLength), entry->kind);
        QList<QByteArray> texts;
        for (const QByteArray &spelling : codes.keys()) {
            texts << spelling << spelling + spelling.right(1) << spelling.left(spelling.size() - 1);
            for (int at = 0; at < spelling.size(); ++at) {
                for (char replacement : {'A', '_', '\0', '\xC1'}) {
                    QByteArray text = spelling;
                    text[at] = replacement;
                    texts << text;
                }
            }
        }
        int found = 0;
        int looked = 0;
        for (const QByteArray &text : texts) {
            if (text.size() < 2 || text.size() > 8)
                continue;
            const int code = shortWordKind(shortNameWord(text.constData(), text.size()), text.size()).code;
            QCOMPARE(code, codes.value(text, 0));
            found += code != 0;
            ++looked;
        }
        QVERIFY(found > 100);
        QVERIFY(looked > 1500);
    }

    // Symbol search order and messages follow the keys: a name's key stays what it was,
    // whichever way it is computed.
    void keysStayTheSame_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<uint>("key");
        QTest::newRow("1") << QByteArray("A") << 0x70b89fc5u;
        QTest::newRow("2") << QByteArray("Z9") << 0x71f928dbu;
        QTest::newRow("3") << QByteArray("AB$") << 0x282efb36u;
        QTest::newRow("4") << QByteArray("ABC_") << 0x87a27830u;
        QTest::newRow("5") << QByteArray("ABCDE") << 0xfc57d269u;
        QTest::newRow("7") << QByteArray("ABCDEFG") << 0xbe247014u;
        QTest::newRow("8") << QByteArray("ABCDEFGH") << 0x95529adau;
        QTest::newRow("9") << QByteArray("ABCDEFGHI") << 0x2277a2c9u;
        QTest::newRow("15") << QByteArray("ABCDEFGHIJKLMNO") << 0xacc95134u;
        QTest::newRow("16") << QByteArray("ABCDEFGHIJKLMNOP") << 0x1efbb548u;
        QTest::newRow("17") << QByteArray("ABCDEFGHIJKLMNOPQ") << 0xd45b8d62u;
        QTest::newRow("32") << QByteArray("NAME_LONGER_THAN_THIRTY_TWO_CHAR") << 0x59afbb31u;
        QTest::newRow("high byte") << QByteArray("\xC4X") << 0xf435db52u;
        QTest::newRow("empty") << QByteArray() << 0u;
    }

    void keysStayTheSame()
    {
        QFETCH(QByteArray, name);
        QFETCH(uint, key);
        QCOMPARE(keyOf(name.constData(), name.size()).check, key);
    }

    void nearMissesAreNoKeywords_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("prefix") << QByteArray("ENDWHIL");
        QTest::newRow("one more") << QByteArray("ENDIFS");
        QTest::newRow("lower case") << QByteArray("Print");
        QTest::newRow("differs between the ends") << QByteArray("PRIXT");
        QTest::newRow("zero inside") << QByteArray("EN\0D", 4);
        QTest::newRow("two-character operator") << QByteArray("=<");
        QTest::newRow("operator and zero") << QByteArray("<\0", 2);
        QTest::newRow("longest plus one") << QByteArray("ERASE_FLASH_SECTORS");
        QTest::newRow("name length") << QByteArray(32, 'A');
        QTest::newRow("first character begins no keyword") << QByteArray("QUIT");
        QTest::newRow("keyword's first character, no keyword of that length") << QByteArray("PRINTS");
        QTest::newRow("high first byte") << QByteArray("\xC9"
                                                       "F");
        QTest::newRow("one character, no operator") << QByteArray("A");
        QTest::newRow("one high byte") << QByteArray("\xBD");
        QTest::newRow("one zero byte") << QByteArray("\0", 1);
    }

    void nearMissesAreNoKeywords()
    {
        QFETCH(QByteArray, text);
        QCOMPARE(keywordCode(text.constData(), text.size()), 0);
    }

    void hashTakesSignedBytes()
    {
        QCOMPARE(symbolHash("AB", 2, 149), 131u);
        const char high[] = {'\x80', 'A'};
        // -128 + 65 = -63, read as unsigned 32-bit.
        QCOMPARE(symbolHash(high, 2, 149), uint32_t(uint32_t(-63) % 149u));
        SymbolTable *table = newSymbolTable(3);
        SymbolEntry *first = insertSymbol(table, SP_Name, "AB", 2);
        SymbolEntry *second = insertSymbol(table, SP_Variable, "AB", 2);
        // Names of odd length lie between the entries; the entries stay aligned.
        QCOMPARE(reinterpret_cast<uintptr_t>(second) % alignof(SymbolEntry), uintptr_t(0));
        QCOMPARE(symtabFind(table, "AB"), second);
        QCOMPARE(table->first, first);
        QCOMPARE(table->beforeLast, first);
    }

    // Thousands of names share a scope table's one chain; with duplicates and removals a
    // lookup must still give the entry met first down that chain.
    void lookupMatchesBucketChainWalk()
    {
        SymbolTable *table = newSymbolTable(3);
        std::vector<QByteArray> names;
        for (int i = 0; i < 5000; ++i)
            names.push_back("S" + QByteArray::number(i));
        names.push_back(QByteArray("\x80Z\0q", 4));
        names.push_back(QByteArray("\x80Z\0r", 4));
        names.push_back(QByteArray());
        std::vector<SymbolEntry *> entries;
        for (int round = 0; round < 3; ++round) {
            for (size_t i = round * 7; i < names.size(); i += 1 + round * 2)
                entries.push_back(insertSymbol(table, SP_Name + round, names[i].constData(), names[i].size()));
        }
        // Take out some newest, some older and some only entries of their names.
        for (size_t i = 0; i < entries.size(); i += 5)
            removeSymbol(table, entries[i]);
        const auto chainWalk = [table](const QByteArray &name) -> SymbolEntry * {
            const uint32_t bucket = symbolHash(name.constData(), name.size(), table->bucketCount);
            for (SymbolEntry *e = table->buckets[bucket]; e; e = e->bucketLink) {
                if (e->nameLength == name.size() && std::memcmp(e->name(), name.constData(), size_t(name.size())) == 0)
                    return e;
            }
            return nullptr;
        };
        names.push_back("ABSENT");
        int found = 0;
        for (const QByteArray &name : names) {
            SymbolEntry *expected = chainWalk(name);
            QCOMPARE(findBytes(table, name.constData(), name.size()), expected);
            found += expected != nullptr;
        }
        QVERIFY(found > 4000);
        QVERIFY(found < int(names.size()) - 1);
        // Membership holds for older entries of a name too, and ends with removal.
        for (size_t i = 0; i < entries.size(); ++i)
            QCOMPARE(containsSymbol(table, entries[i]), i % 5 != 0);
        QVERIFY(!containsSymbol(newSymbolTable(3), entries[1]));
    }

    // Each removal empties its index place, in an index of many probe runs.
    void removalsKeepEveryProbeWhole()
    {
        SymbolTable *table = newSymbolTable(3);
        std::vector<SymbolEntry *> entries;
        for (int i = 0; i < 90; ++i) {
            const QByteArray name = "R" + QByteArray::number(i * 37);
            entries.push_back(insertSymbol(table, SP_Name, name.constData(), name.size()));
        }
        removeCheckingProbes(table, entries, 0, 53);
    }

    // A scope's table of few entries has no index: its chain finds a name's newest entry, and
    // the index made once it holds more finds the same ones.
    void smallScopeTablesSearchTheirChain()
    {
        SymbolTable *table = newSymbolTable(3);
        std::vector<SymbolEntry *> a;
        std::vector<SymbolEntry *> b;
        for (int i = 0; i < 4; ++i) {
            a.push_back(insertSymbol(table, SP_Name, "A", 1));
            b.push_back(insertSymbol(table, SP_Name, "B", 1));
        }
        QCOMPARE(table->indexCapacity, 0);
        QCOMPARE(findBytes(table, "A", 1), a[3]);
        QCOMPARE(findBytes(table, "B", 1), b[3]);
        removeSymbol(table, a[3]);
        QCOMPARE(findBytes(table, "A", 1), a[2]);
        SymbolEntry *c = insertSymbol(table, SP_Name, "C", 1);
        QCOMPARE(table->indexCapacity, 0);
        QCOMPARE(findBytes(table, "D", 1), nullptr);
        SymbolEntry *d = insertSymbol(table, SP_Name, "D", 1);
        QVERIFY(table->indexCapacity > 0);
        QCOMPARE(table->indexUsed, 4);
        QCOMPARE(findBytes(table, "A", 1), a[2]);
        QCOMPARE(findBytes(table, "B", 1), b[3]);
        QCOMPARE(findBytes(table, "C", 1), c);
        QCOMPARE(findBytes(table, "D", 1), d);
        removeSymbol(table, a[2]);
        QCOMPARE(findBytes(table, "A", 1), a[1]);
        QVERIFY(containsSymbol(table, a[0]));
        QVERIFY(!containsSymbol(table, a[3]));
    }

    // A probe run that starts at the index's last places goes on at its first ones: entries
    // there sit below their home, and removals before and after the end must keep them found.
    // The table is one of the constants', indexed from its first entry.
    void removalsKeepProbesThatWrapWhole()
    {
        const uint32_t capacity = 16;
        // Homes in insertion order: the run from place 14 wraps to 0 and the names homed at 0
        // and 1 queue behind it.
        const uint32_t homes[] = {14, 14, 15, 15, 15, 0, 0, 1};
        std::vector<QByteArray> names;
        for (int n = 0; names.size() < std::size(homes); ++n) {
            const QByteArray name = "W" + QByteArray::number(n);
            const uint32_t home = keyOf(name.constData(), name.size()).check & (capacity - 1);
            if (home == homes[names.size()])
                names.push_back(name);
        }
        for (size_t first = 0; first < names.size(); ++first) {
            SymbolTable *table = newSymbolTable(1);
            std::vector<SymbolEntry *> entries;
            for (const QByteArray &name : names)
                entries.push_back(insertSymbol(table, SP_Name, name.constData(), name.size()));
            QCOMPARE(uint32_t(table->indexCapacity), capacity);
            int wrapped = 0;
            for (uint32_t i = 0; i < capacity; ++i)
                wrapped += table->index[i] && i < (table->index[i]->nameCheck & (capacity - 1));
            QCOMPARE(wrapped, 3);
            removeCheckingProbes(table, entries, first, 1);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Names are hashed several bytes at a time: whatever their length, only their own bytes
    // count, and a name one byte shorter or longer, or different in any one byte, is another.
    void lookupReadsOnlyTheNameBytes()
    {
        SymbolTable *table = newSymbolTable(3);
        QByteArray pattern;
        for (int i = 0; i < 40; ++i)
            pattern += char(i % 3 ? 'A' + i : 0x80 + i * 3);
        pattern[5] = 0;
        std::vector<SymbolEntry *> entries;
        for (int length = 0; length <= 40; ++length)
            entries.push_back(insertSymbol(table, SP_Name, (pattern.left(length) + "xxxxxxxx").constData(), length));
        for (int length = 0; length <= 40; ++length) {
            const QByteArray name = pattern.left(length);
            QCOMPARE(findBytes(table, (name + "yyyyyyyy").constData(), length), entries[size_t(length)]);
            for (int at = 0; at < length; ++at) {
                QByteArray changed = name;
                changed[at] = char(changed[at] ^ 0x40);
                QCOMPARE(findBytes(table, changed.constData(), length), nullptr);
            }
        }
    }

    void scopesDeclareAndFind()
    {
        SymbolEntry *global = declareName("X");
        QCOMPARE(global->depth, int8_t(1));
        SymbolEntry *routine = insertSymbol(innermostTable(), SP_Subroutine, "S", 1);
        pushScope(nullptr, routine);
        SymbolEntry *local = declareName("X");
        QVERIFY(local != global);
        QCOMPARE(local->owner, static_cast<void *>(routine));
        QCOMPARE(local->depth, int8_t(2));
        QCOMPARE(m_fixture->messageCount(), 0);

        declareName("X");
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6014);

        SymbolEntry *promoted = promoteToOuterScope(local);
        QCOMPARE(promoted->depth, int8_t(1));
        QCOMPARE(symtabFind(innermostTable(), "X"), nullptr);
        popScope();
        QCOMPARE(symtabFind(innermostTable(), "X"), promoted);
    }

    // A search through the scopes finds what every change before it left: a name declared,
    // taken out or moved, a scope entered or left.
    void scopeSearchesFollowEveryChange()
    {
        SymbolEntry *global = declareName("X");
        QCOMPARE(findInScopes("X"), global);
        SymbolTable *prepared = newSymbolTable(3);
        SymbolEntry *preparedName = insertSymbol(prepared, SP_Name, "X", 1);
        QCOMPARE(findInScopes("X"), global);
        pushScope(prepared, nullptr);
        QCOMPARE(findInScopes("X"), preparedName);
        popScope();
        QCOMPARE(findInScopes("X"), global);

        SymbolEntry *routine = insertSymbol(innermostTable(), SP_Subroutine, "S", 1);
        pushScope(nullptr, routine);
        QCOMPARE(findInScopes("X"), global);
        SymbolEntry *local = insertSymbol(innermostTable(), SP_Name, "X", 1);
        QCOMPARE(findInScopes("X"), local);
        removeSymbol(innermostTable(), local);
        QCOMPARE(findInScopes("X"), global);
        local = insertSymbol(innermostTable(), SP_Name, "X", 1);
        QCOMPARE(findInScopes("X"), local);
        removeSymbol(globalTable(), global);
        SymbolEntry *moved = promoteToOuterScope(local);
        QCOMPARE(findInScopes("X"), moved);
        QCOMPARE(symtabFind(globalTable(), "X"), moved);
        QCOMPARE(scopeDepth(), 2);
        popScope();
        removeSymbol(globalTable(), moved);
        QCOMPARE(findInScopes("X"), nullptr);
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    // The searches remember names by their hash, more names than places: a name made or taken
    // out in the inner scope is found at once, and every other name as before.
    void scopeSearchesFollowChangesOfEachName()
    {
        QList<QByteArray> names = {"A", "AB$", "ABCDEFG", "ABCDEFGH", "ABCDEFGHI", "NAME_LONGER_THAN_THIRTY_TWO_CHAR"};
        for (int i = 0; i < 150; ++i)
            names << "N" + QByteArray::number(i);
        QList<SymbolEntry *> outer, inner;
        for (const QByteArray &name : names)
            outer << insertSymbol(innermostTable(), SP_Name, name.constData(), name.size());
        const auto findsAll = [&names](const QList<SymbolEntry *> &expected) {
            for (int i = 0; i < names.size(); ++i) {
                if (findInScopes(names[i].constData()) != expected[i])
                    return false;
            }
            return true;
        };
        QVERIFY(findsAll(outer));
        pushScope(nullptr, nullptr);
        QList<SymbolEntry *> expected = outer;
        for (int i = 0; i < names.size(); ++i) {
            inner << insertSymbol(innermostTable(), SP_Name, names[i].constData(), names[i].size());
            expected[i] = inner[i];
            QVERIFY2(findsAll(expected), names[i]);
        }
        for (int i = 0; i < names.size(); ++i) {
            removeSymbol(innermostTable(), inner[i]);
            expected[i] = outer[i];
            QVERIFY2(findsAll(expected), names[i]);
        }
    }

    // The searches remember a name in a place its hash picks: names that differ in their last
    // characters only, as numbered names and the compiler's temporaries do, take places of
    // their own, so that a statement's names do not push each other out.
    void namesDifferingAtTheirEndTakeTheirOwnPlaces_data()
    {
        QTest::addColumn<QByteArray>("stem");
        QTest::newRow("up to three characters") << QByteArray("T");
        QTest::newRow("four to eight characters") << QByteArray("TEMP");
        QTest::newRow("numeric temporaries") << QByteArray("$MTEMP_$");
        QTest::newRow("string temporaries") << QByteArray("$MTEMP_$$");
    }

    void namesDifferingAtTheirEndTakeTheirOwnPlaces()
    {
        QFETCH(QByteArray, stem);
        ScopeState &scopes = frontendState().scopes;
        QSet<SymbolEntry **> places;
        for (int n = 1; n <= 20; ++n) {
            const QByteArray name = stem + QByteArray::number(n);
            places.insert(&scopes.recentPlace(keyOf(name.constData(), name.size()).check));
        }
        QVERIFY2(places.size() >= 18, QByteArray::number(places.size()));
    }

    // Leaving a scope takes back only what the searches found in it, entering one with names
    // hides the outer ones at once: every name, found before and after, shows the scopes as
    // they are, with more names than the searches have places.
    void scopeSearchesFollowScopesEnteredAndLeft()
    {
        QList<QByteArray> names;
        for (int i = 0; i < 200; ++i)
            names << "V" + QByteArray::number(i);
        QList<SymbolEntry *> global;
        for (int i = 0; i < names.size(); ++i)
            global << (i % 4 == 3 ? nullptr : insertSymbol(innermostTable(), SP_Name, names[i].constData(), names[i].size()));
        const auto findsAll = [&names](const QList<SymbolEntry *> &expected) {
            for (int i = 0; i < names.size(); ++i) {
                if (findInScopes(names[i].constData()) != expected[i])
                    return false;
            }
            return true;
        };
        QVERIFY(findsAll(global));
        for (int round = 0; round < 2; ++round) {
            pushScope(nullptr, nullptr);
            QVERIFY(findsAll(global));
            QList<SymbolEntry *> local = global;
            for (int i = round; i < names.size(); i += 2)
                local[i] = insertSymbol(innermostTable(), SP_Name, names[i].constData(), names[i].size());
            QVERIFY(findsAll(local));
            popScope();
            QVERIFY2(findsAll(global), QByteArray::number(round));
        }
        SymbolTable *prepared = newSymbolTable(3);
        QList<SymbolEntry *> inPrepared = global;
        for (int i = 0; i < names.size(); i += 3)
            inPrepared[i] = insertSymbol(prepared, SP_Name, names[i].constData(), names[i].size());
        pushScope(prepared, nullptr);
        QVERIFY(findsAll(inPrepared));
        popScope();
        QVERIFY(findsAll(global));
    }

    void declarationInsideRoutineNamesBuiltin()
    {
        SymbolEntry *function = insertSymbol(innermostTable(), SP_StdFunc, "ABS", 3);
        SymbolEntry *global = insertSymbol(innermostTable(), SP_Variable, "G", 1);
        SymbolEntry *routine = insertSymbol(innermostTable(), SP_Subroutine, "S", 1);
        pushScope(nullptr, routine);
        frontendState().parser.declaring = true;
        QCOMPARE(lookupName("G", false), nullptr);
        QCOMPARE(lookupName("ABS", false), nullptr);
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6115);
        // Declared where it is missing, the name is the routine's own.
        SymbolEntry *local = lookupName("G", true);
        QVERIFY(local != global);
        QCOMPARE(local->kind, int(SP_Variable));
        QCOMPARE(local->owner, static_cast<void *>(routine));
        QCOMPARE(lookupName("G", true), local);
        frontendState().parser.declaring = false;
        QCOMPARE(lookupName("G", false), local);
        QCOMPARE(lookupName("ABS", false), function);
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6115);
    }

    void implicitDeclaration()
    {
        SymbolEntry *entry = lookupName("COUNT", true);
        QCOMPARE(entry->kind, int(SP_Variable));
        QCOMPARE(entry->type, basicTypes().longType);
        QCOMPARE(m_fixture->messageCount(), 0);
        frontendState().userVarStrict = true;
        lookupName("OTHER", true);
        lookupName("$HIDDEN", true);
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6012);
    }

    void popEmptyScopeStackEndsCompile()
    {
        popScope();
        QVERIFY(FrontendFixture::stops([] { popScope(); }));
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6460);
    }

    void textEscapes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("message");
        QTest::newRow("decimal") << QByteArray("A<65>B") << QByteArray("AAB") << 0;
        QTest::newRow("hexadecimal") << QByteArray("<41H>") << QByteArray("A") << 0;
        QTest::newRow("double bracket") << QByteArray("<<") << QByteArray("<") << 0;
        QTest::newRow("empty is zero") << QByteArray("x<>y") << QByteArray("x\0y", 3) << 0;
        QTest::newRow("blanks are zero") << QByteArray("< >") << QByteArray("\0", 1) << 0;
        QTest::newRow("low eight bits") << QByteArray("<321>") << QByteArray("A") << 0;
        QTest::newRow("bad digit") << QByteArray("<4G>Z") << QByteArray("Z") << 6026;
        QTest::newRow("unclosed") << QByteArray("ab<12") << QByteArray("ab") << 6239;
    }

    void textEscapes()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, bytes);
        QFETCH(int, message);
        QCOMPARE(decodeTextEscapes(text), bytes);
        QCOMPARE(m_fixture->messageIds(), message ? QList<int>() << message : QList<int>());
    }

    void codeStrings()
    {
        QCOMPARE(decodeCodeString("41 4", '%'), QByteArray("A\x04", 2));
        QCOMPARE(decodeCodeString("414", '%').size(), 2);
        const QByteArray bits = decodeCodeString("0100000111", 'B');
        QCOMPARE(bits.size(), 2);
        QCOMPARE(quint8(bits[0]), quint8(0x41));
        QCOMPARE(quint8(bits[1]), quint8(0xC0));
        QCOMPARE(decodeCodeString("*.*. ....", 'B'), QByteArray("\xA0", 1));
    }

    void constantTypes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("value");
        QTest::newRow("255") << QByteArray("255") << int(TypeByte) << 255.0;
        QTest::newRow("256") << QByteArray("256") << int(TypeWord) << 256.0;
        QTest::newRow("65536") << QByteArray("65536") << int(TypeLong) << 65536.0;
        QTest::newRow("negative") << QByteArray("-1") << int(TypeLong) << -1.0;
        QTest::newRow("1.0") << QByteArray("1.0") << int(TypeReal) << 1.0;
        QTest::newRow("1E2") << QByteArray("1E2") << int(TypeReal) << 100.0;
        QTest::newRow("prefix") << QByteArray("12A") << int(TypeByte) << 12.0;
    }

    void constantTypes()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, code);
        QFETCH(double, value);
        SymbolEntry *entry = internConstant(text.constData(), SP_Num, 0);
        QCOMPARE(entry->type->code, code);
        QCOMPARE(entry->value.number, value);
        QCOMPARE(entry->depth, int8_t(2));
        QCOMPARE(internConstant(text.constData(), SP_Num, 0), entry);
    }

    void stringConstantsShareEntries()
    {
        SymbolEntry *first = internConstant("HELLO", SP_STRING_Text, 0);
        QCOMPARE(internConstant("HEL<76>O", SP_STRING_Text, 0), first);
        QCOMPARE(first->type->size, 5);
        SymbolEntry *a = internConstant("A<0>B", SP_STRING_Text, 0);
        SymbolEntry *b = internConstant("A<0>C", SP_STRING_Text, 0);
        QVERIFY(a != b);
        QCOMPARE(a->type->size, 3);
        // Decoded first and plain after, and a closing mark alone, which is no escape.
        SymbolEntry *escaped = internConstant("X<89>Z", SP_STRING_Text, 0);
        QCOMPARE(internConstant("XYZ", SP_STRING_Text, 0), escaped);
        SymbolEntry *closing = internConstant("A>B", SP_STRING_Text, 0);
        QVERIFY(closing != a && closing != escaped);
        QCOMPARE(closing->type->size, 3);
        QCOMPARE(QByteArray(closing->name(), closing->nameLength), QByteArray("A>B"));
    }

    void rangeTypes()
    {
        QCOMPARE(makeRangeType(-1, 255, 100, 0, nullptr, true)->code, int(TypeByte));
        QCOMPARE(makeRangeType(-1, 255, 1000, 0, nullptr, true)->size, 2);
        QCOMPARE(makeRangeType(-1, 255, 100000, 0, nullptr, true)->size, 4);
        TypeDescriptor *negative = makeRangeType(-1, 255, -5, 0, nullptr, true);
        QCOMPARE(negative->upper, 0.0);
        QCOMPARE(negative->size, 1);
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6082);
    }

    void taskTableNumbersMainFirst()
    {
        addTask("FIRST", TaskNormal);
        addTask("MAIN", TaskNormal);
        addTask("SECOND", TaskSpeed);
        QCOMPARE(taskIndexOf("MAIN"), 0);
        QCOMPARE(taskIndexOf("FIRST"), 1);
        QCOMPARE(taskIndexOf("SECOND"), 2);
        QCOMPARE(taskKind(2), uint8_t(TaskSpeed));
        QCOMPARE(taskIndexOf(nullptr), -1);
        QCOMPARE(taskIndexOf("main"), -1);
        setTaskValue("SECOND", 0x1234);
        QCOMPARE(taskValue(2), 0x1234);
        checkMainTask(false);
        QCOMPARE(m_fixture->messageCount(), 0);
        checkMainTask(true);
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6117);
    }

    void taskTableLimit()
    {
        addTask("MAIN", TaskNormal);
        for (int i = 1; i <= 31; ++i)
            addTask(QByteArray("T" + QByteArray::number(i)).constData(), TaskNormal);
        QCOMPARE(m_fixture->messageCount(), 0);
        QCOMPARE(taskIndexOf("T31"), 31);
        addTask("T32", TaskNormal);
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6043);
        QVERIFY(m_fixture->messageText(0).endsWith("32"));
        QCOMPARE(taskIndexOf("T32"), -1);
    }

    void missingMainTask()
    {
        addTask("OTHER", TaskNormal);
        QCOMPARE(taskIndexOf("OTHER"), -1);
        checkMainTask(true);
        QCOMPARE(m_fixture->messageCount(), 0);
        checkMainTask(false);
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6045);
        QCOMPARE(m_fixture->messageText(0), QString("[45] Main task with name MAIN is missing"));
    }
};

QTEST_GUILESS_MAIN(TestSymbolTables)
#include "tst_symboltables.moc"
