#pragma once

#include <QByteArray>
#include <memory>
#include <vector>

struct MessageRef;

// One entry of the id table: a message id and its text, which outlives the entry: the
// program's message texts are static.
class OrvMessPair
{
public:
    OrvMessPair(int id, const char *text);
    virtual ~OrvMessPair();
    OrvMessPair(const OrvMessPair &) = delete;
    OrvMessPair &operator=(const OrvMessPair &) = delete;

    int id() const { return m_id; }
    const char *text() const { return m_text; }

private:
    int m_id;
    const char *m_text;
};

// The id table of one compile; it owns its entries.
class MessageTable
{
public:
    static constexpr int growth = 64;

    void add(std::unique_ptr<OrvMessPair> entry);
    // Text of the first entry with this id, or null.
    const char *find(int id) const;
    int count() const { return int(m_items.size()); }
    int capacity() const { return m_capacity; }

private:
    std::vector<std::unique_ptr<OrvMessPair>> m_items;
    int m_capacity = growth;
};

// The text set that tables built from now on use; English at program start.
void setGermanMessageTexts();
void setEnglishMessageTexts();

// A new current table of every id in the current set, with the default limits.
void initMessageTable();
void buildMessageTable(MessageTable &table);
const MessageTable *currentMessageTable();

// The text that stops a compile at its warning limit, in the current set.
const char *warningLimitMessage();

// Resolves a reference into buffer A (selector non-zero) or buffer B (selector zero), at
// most 255 bytes. An id without an entry resolves to its number in decimal.
const char *messageText(const MessageRef *reference, int selector);

// Second values of initialised declarations: the number 0 and a string of one zero byte.
struct DeclarationDefaults
{
    quint32 number = 0;
    QByteArray string = QByteArray(1, '\0');
};
const DeclarationDefaults &declarationDefaults();
