#pragma once

#include "common/NameList.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

struct SymbolEntry;
struct FilterRequest;

// Element kinds of DATA: the number kinds 0 to 3, a string led by its length, a file.
enum FlashDataElementKind {
    DataKindString = 4,
    DataKindFile = 9,
    // The modifier of a list without a type name: each element takes its own type.
    DataKindOwnType = 35
};

// One element of a DATA statement: a constant, a string constant or a file name. Files
// name the bytes from `offset`, `length` of them or (0) all up to the end.
struct FlashDataItem
{
    int16_t kind;
    const SymbolEntry *element;
    int32_t offset;
    int32_t length;
    int32_t line;
};

// The elements of one DATA statement, placed at the data address where it stands.
struct FlashDataBlock
{
    uint32_t address;
    uint32_t size; // set when the block is placed
    std::vector<FlashDataItem> items;
};

struct FlashDataState
{
    std::vector<FlashDataBlock> blocks;
    int32_t dataAddress = 0;
    NameList dataLabels;
};

// Part of the front end's state (FrontendState.h), which resets it.
FlashDataState &flashDataState();

// A constant list of DATA or of a filter's parameters, from the compile arena.
struct DataConstant
{
    SymbolEntry *value;
    DataConstant *next;
};
struct DataConstantList
{
    DataConstant *first;
    DataConstant *last;
};
DataConstantList *newDataConstantList(SymbolEntry *value);
DataConstantList *appendDataConstant(DataConstantList *list, SymbolEntry *value);
// A number of DATA, negated when written with a leading minus.
SymbolEntry *dataNumber(SymbolEntry *value, bool negated);

// A filter and its parameters as written, from the compile arena.
struct DataFilterSpec
{
    SymbolEntry *name;
    SymbolEntry *id;
    DataConstantList *parameters;
};
DataFilterSpec *newDataFilterSpec(SymbolEntry *name, SymbolEntry *id, DataConstantList *parameters);

void beginDataStatement();
// The modifier is the type name in front of the list (null: none; `stringModifier`: STRING).
void addDataList(SymbolEntry *typeName, bool stringModifier, DataConstantList *list);
void addDataFile(SymbolEntry *fileName, SymbolEntry *offset, SymbolEntry *length);
void addFilteredDataFile(SymbolEntry *fileName, DataFilterSpec *first, DataFilterSpec *second);
void setDataAddress(SymbolEntry *address);
void declareDataLabel(SymbolEntry *name);
void defineDataLabel(SymbolEntry *label);

// The size of a data file as found in the data-file search paths; 0 after a message.
uint32_t dataFileSize(const QByteArray &name, int line);
