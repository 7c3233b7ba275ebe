#pragma once

struct IrNode;

// Statements that talk to devices, ports, FIFOs and flash, and the instructions that drivers
// define: each becomes one framed instruction that hands its operands to the runtime.
bool isDeviceStatement(int type);
void generateDeviceStatement(IrNode *node);
