/*
 * Builds the id table in the chosen language and resolves message references into the two shared
 * text buffers. initMessageTable() has to run before ids are resolved, or they come out as bare
 * numbers. The table keeps the texts picked while it was built, so a later language switch shows
 * only after the next build, whereas warningLimitMessage() follows the switch at once.
 */
#include "common/MessageTable.h"

#include "common/CommonState.h"
#include "common/CompilerState.h"
#include "common/MessageReport.h"
#include "common/MessageTexts.h"

#include <cstring>

namespace {
const DeclarationDefaults defaults;

const char *currentText(const MessageText &entry)
{
    return commonState().germanTexts ? entry.german : entry.english;
}
} // namespace

OrvMessPair::OrvMessPair(int id, const char *text)
    : m_id(id)
    , m_text(text)
{
}

OrvMessPair::~OrvMessPair() = default;

void MessageTable::add(std::unique_ptr<OrvMessPair> entry)
{
    // Raises the figure while a place is still free: at 63 entries, 64 becomes 128. The vector
    // manages its own storage.
    if (count() + 1 >= m_capacity)
        m_capacity += growth;
    m_items.push_back(std::move(entry));
}

const char *MessageTable::find(int id) const
{
    for (const auto &item : m_items) {
        if (item->id() == id)
            return item->text();
    }
    return nullptr;
}

void setGermanMessageTexts()
{
    commonState().germanTexts = true;
}

void setEnglishMessageTexts()
{
    commonState().germanTexts = false;
}

void buildMessageTable(MessageTable &table)
{
    for (int i = 0; i < messageTextCount; ++i)
        table.add(std::make_unique<OrvMessPair>(messageTexts[i].id, currentText(messageTexts[i])));
}

void initMessageTable()
{
    auto table = std::make_unique<MessageTable>();
    buildMessageTable(*table);
    // The finished table replaces the previous one, which is destroyed with its entries.
    commonState().messageTable = std::move(table);
    CompilerState &state = compilerState();
    state.errorLimit = 10;
    state.errorLimitCopy = 10;
    state.warningLimit = 20;
}

const MessageTable *currentMessageTable()
{
    return commonState().messageTable.get();
}

const char *warningLimitMessage()
{
    return currentText(warningLimitText);
}

const char *messageText(const MessageRef *reference, int selector)
{
    CommonState &state = commonState();
    // Two buffers let a message and its extra text be held at the same time.
    char *target = selector ? state.textBufferA : state.textBufferB;
    // Declared out here so that the digits text may point to live until the copy below.
    QByteArray unknownId;
    const char *text = "";
    if (reference && reference->isId) {
        text = state.messageTable ? state.messageTable->find(reference->id) : nullptr;
        if (!text) {
            unknownId = QByteArray::number(reference->id);
            text = unknownId.constData();
        }
    } else if (reference && reference->text) {
        text = reference->text;
    }
    std::strncpy(target, text, 255);
    target[255] = '\0';
    return target;
}

const DeclarationDefaults &declarationDefaults()
{
    return defaults;
}
