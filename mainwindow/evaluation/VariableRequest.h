#pragma once

#include <QString>
#include <QtGlobal>

class EvaluateExpressionInterface;

// One evaluation request: an expression for a watch view or the string view, or a stretch of
// the module's flash for the memory view.
struct VariableRequest
{
    static constexpr qint32 unknownType = 255;
    static constexpr qint32 stringType = 4;
    static constexpr qint32 fifoType = 6;
    static constexpr qint32 flashType = 8;

    QString expression;
    // The view that receives the result; null for a flash read.
    EvaluateExpressionInterface *target = nullptr;
    // The variable's debug type code: 0 byte, 1 word, 2 long, 3 real, 4 string, 6 fifo; taken
    // from the address answer while unknown.
    qint32 type = unknownType;
    // The variable's address plus the offset of the selected element; the offset of a flash read.
    quint32 address = 0;
    // Bytes to read next; for strings, characters.
    quint32 readLength = 0;
    // Strings: index of the first character wanted.
    quint32 offset = 0;
    // Strings: the current length from the string's header; -1 until the header was read.
    qint32 stringLength = -1;
    // The variable's length from the address answer; for a string its declared length.
    quint32 length = 0;
    // Strings: the read is limited by the declared length instead of the current one.
    bool useMaxLength = false;

    // A string's header read: the current length bounds the characters to read (the declared
    // one with useMaxLength). 0 when they are to be read next, readLength of them from *first;
    // else the result kind that ends the request, NotInitialised or IndexOverflow.
    int takeStringHeader(quint32 current, int headerSize, quint32 *first);

    // The same expression for the same view; flash reads also of the same stretch.
    bool sameAs(const VariableRequest &other) const
    {
        if (expression != other.expression || target != other.target || (type == flashType) != (other.type == flashType))
            return false;
        return type != flashType || (address == other.address && readLength == other.readLength);
    }
};
