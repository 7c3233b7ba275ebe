#pragma once

#include <cstdint>

struct IrNode;
struct Operand;
struct SymbolEntry;

// Actions of the statements that talk to devices, ports, FIFOs and flash. Values between
// the rules are result nodes of the expression protocol (numbers, targets) or the heads of
// item lists built between saveNodeList and restoreNodeList.

// A device designator: the value without the REAL check that parameters get.
IrNode *deviceNumber(Operand *value);
// The device numbers of a device statement; an absent one is null.
struct DeviceDesignators
{
    IrNode *main;
    IrNode *auxiliary;
    IrNode *function;
};
// The statement's designators, in a record that the next device statement's take over.
void *deviceDesignators(IrNode *main, IrNode *auxiliary, IrNode *function);
// A numeric or string variable that the statement writes: its result node.
IrNode *targetParameter(Operand *variable, bool string);
// A string value as a parameter.
IrNode *stringParameter(Operand *value);

// Item lists (PUT, UNDEF_DEVICE, device parameters, driver instructions).
void beginItemList();
void beginItem();
void appendItem(Operand *value);
void appendFifoItem(SymbolEntry *fifo);
// Restores the statement's list; the head of the items, or null. 255 items fit a count byte.
IrNode *finishItemList();

// PRINT lists: every item follows an SP_PRINT_EXPR marker; commas tab, and the line ends
// unless the list ends in a semicolon.
void beginPrintList();
void beginPrintItem();
void finishPrintItem();
void printSeparator(int separator);
// TAB( ) and SPC( ): the opened item becomes the code; its argument, a parameter, follows.
void beginPrintFunction(int code);
IrNode *finishPrintList();

void deviceStatement(int type, const DeviceDesignators *designators, IrNode *data);
void getStatement(const DeviceDesignators *designators, IrNode *length, IrNode *target);
void defineDeviceStatement(SymbolEntry *main, SymbolEntry *auxiliary, IrNode *parameters);
void formatStatement(int type, SymbolEntry *task, Operand *format);

// Ports and pins: `first` and `second` are the two values of the data pair.
void portStatement(int type, IrNode *port, IrNode *first, IrNode *second, IrNode *mask);
// Low-level ports take constants, carried as immediate nodes.
IrNode *immediateConstant(SymbolEntry *constant);
void lowLevelPortStatement(int type, IrNode *port, IrNode *data, IrNode *mask);
void shiftStatement(int type, IrNode *port, IrNode *dataPin, IrNode *clockPin, IrNode *data, IrNode *length, IrNode *flag);

// FIFOs: the declaration rounds the size to a power of two from 16 to 4194304 bytes.
int32_t fifoSizeFor(int64_t bytes);
void declareFifo(SymbolEntry *name, SymbolEntry *count, SymbolEntry *elementType);
void fifoStatement(int type, SymbolEntry *fifo, IrNode *first, IrNode *second, void *handler);

void bitStatement(int type, IrNode *variable, IrNode *bitNumber);
// An ON_ERROR_GOTO or ON_ERROR_CALL suffix: {mode, target}.
void *errorSuffix(SymbolEntry *label, SymbolEntry *subroutine);
void flashStatement(int type, IrNode *address, IrNode *second, IrNode *third, void *fourth, void *handler);

void beginDriverInstruction();
void finishDriverInstruction(int type);
