#pragma once

#include <cstdint>

enum TaskKind : uint8_t {
    TaskFree = 0,
    TaskNormal = 1,
    TaskInterrupt = 2,
    TaskSpeed = 3,
};

struct TaskEntry
{
    uint8_t kind;
    char name[33];
    int32_t index;
    int32_t value; // start address of the task's code
};

// At most 32 tasks; entry 0 is kept for MAIN, the others count from 1 in order of appearance.
struct TaskTable
{
    static constexpr int kMaxTasks = 32;
    TaskEntry entries[kMaxTasks];
    int32_t used;
};

void initTaskTable();
void addTask(const char *name, uint8_t kind);
int taskIndexOf(const char *name);
uint8_t taskKind(int n);
void setTaskValue(const char *name, int32_t value);
int32_t taskValue(int n);
// After the whole program: MAIN must exist, and must not exist when a library file is made.
void checkMainTask(bool makingLibrary);
