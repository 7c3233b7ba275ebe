/*
 * Keeps the program's tasks in a fixed array reached through the frontend state. initTaskTable
 * creates it; without a table, additions are dropped, lookups by name give -1 and reads by number
 * give TaskFree or 0. addTask fills an entry, setTaskValue later finds it by name, and taskValue
 * reads the value back by index.
 */
#include "frontend/TaskTable.h"

#include "common/MessageIds.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"

#include <cstring>

void initTaskTable()
{
    FrontendState &state = frontendState();
    state.taskTable = frontendMake<TaskTable>();
    state.taskTable->used = 1;
    state.taskStackSize = 2048;
}

static void fillEntry(TaskEntry &entry, const char *name, uint8_t kind, int index)
{
    entry.kind = kind;
    // strncpy writes no terminator when the name fills the space, so the last byte is set by hand;
    // 32 characters of a name are kept.
    std::strncpy(entry.name, name, sizeof(entry.name) - 1);
    entry.name[sizeof(entry.name) - 1] = 0;
    entry.index = index;
}

void addTask(const char *name, uint8_t kind)
{
    TaskTable *table = frontendState().taskTable;
    if (!table)
        return;
    // MAIN goes to entry 0 whenever it appears and leaves `used` alone, so it still finds its
    // place when the other entries are full.
    if (std::strcmp(name, "MAIN") == 0) {
        fillEntry(table->entries[0], name, kind, 0);
        return;
    }
    // The last place is 31. Once it is taken `used` is 32, and a further task is reported and left
    // out.
    if (table->used > TaskTable::kMaxTasks - 1) {
        reportSourceMessage(MessageId::TooManyTasks, QByteArray::number(table->used), 0, SeverityError);
        return;
    }
    fillEntry(table->entries[table->used], name, kind, table->used);
    ++table->used;
}

int taskIndexOf(const char *name)
{
    TaskTable *table = frontendState().taskTable;
    if (!name || !table)
        return -1;
    for (int i = 0; i < TaskTable::kMaxTasks; ++i) {
        const TaskEntry &entry = table->entries[i];
        if (entry.kind == TaskFree)
            break;
        if (std::strcmp(entry.name, name) == 0)
            return entry.index;
    }
    return -1;
}

uint8_t taskKind(int n)
{
    TaskTable *table = frontendState().taskTable;
    return (table && n >= 0 && n < TaskTable::kMaxTasks) ? table->entries[n].kind : uint8_t(TaskFree);
}

void setTaskValue(const char *name, int32_t value)
{
    int index = taskIndexOf(name);
    // An index of 0 or more also proves that the table exists, because taskIndexOf gives -1
    // without one.
    if (index >= 0)
        frontendState().taskTable->entries[index].value = value;
}

int32_t taskValue(int n)
{
    TaskTable *table = frontendState().taskTable;
    return (table && n >= 0 && n < TaskTable::kMaxTasks) ? table->entries[n].value : 0;
}

void checkMainTask(bool makingLibrary)
{
    TaskTable *table = frontendState().taskTable;
    bool hasMain = table && table->entries[0].kind != TaskFree;
    if (hasMain && makingLibrary)
        reportSourceMessage(MessageId::MainTaskInLibrary, QByteArray(), 0, SeverityError);
    else if (!hasMain && !makingLibrary)
        reportSourceMessage(MessageId::MainTaskMissing, QByteArray(), 0, SeverityError);
}
