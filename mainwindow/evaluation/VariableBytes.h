#pragma once

#include <QByteArray>

// The bytes of a variable read from the module, decoded as the debug tables' types say; nothing
// is read past the end of the bytes that came.
namespace VariableBytes {

// The bytes a number of the debug type takes: 0 byte, 1 word, 2 long, 3 real; 0 for others.
int numberSize(int type);
// The little-endian number at the start of the data: 0 and 1 unsigned, 2 signed, 3 an IEEE-754
// double. False when the data is shorter than the type or the type is no number.
bool number(const QByteArray &data, int type, double *value);
// A string's current length from its header of 2 or 4 bytes; false when the data is shorter.
bool stringHeader(const QByteArray &data, int headerSize, quint32 *length);
// The fifo kind of an element size, 0 for a size that has none.
int fifoKind(int elementWidth);
// The value as an integer result shows it: toward zero, held within 32 bits, 0 for no number.
int truncated(double value);

} // namespace VariableBytes
