#pragma once

#include <QByteArray>
#include <QString>

// What an evaluation yielded: the `kind` of a result and the watch view's type column share
// these codes.
namespace ResultKind {
enum : int {
    Byte = 0,
    Word = 1,
    Long = 2,
    Real = 3,
    String = 4,
    FifoOfByte = 5,
    FifoOfWord = 6,
    FifoOfLong = 7,
    NoValue = 8, // the watch view's empty input row; never delivered
    NoSuchValue = 9,
    NotInitialised = 10, // a string whose current length exceeds its declared length
    WrongSecurityCode = 11,
    IndexOverflow = 12,
    SyntaxError = 13,
    UndefinedSymbol = 14, // the argument names the symbol
    Count = 15
};
} // namespace ResultKind

// The one way in which the main window hands the final result of an expression or string read
// to the view that asked for it. The main window keeps a pointer to this interface per request
// and recognises the string view's requests by comparing it.
class EvaluateExpressionInterface
{
public:
    virtual ~EvaluateExpressionInterface() = default;

    // An integer value (kinds Byte to Long) or a failure (NoSuchValue to UndefinedSymbol).
    virtual void setResult(const QString &expression, int value, int kind, const QString &argument) = 0;
    virtual void setRealResult(const QString &expression, double value) = 0;
    // `text` holds one character per byte read (Latin-1); `offset` is the index of its first
    // character within the string.
    virtual void setStringResult(const QString &expression, const QString &text, int length, int maxLength,
                                 int offset) = 0;
    // The raw bytes of a fifo; `kind` is FifoOfByte, FifoOfWord or FifoOfLong, elements are
    // little-endian.
    virtual void setFifoResult(const QString &expression, const QByteArray &data, int kind) = 0;
    // The values shown are no longer current; they stay until the next result arrives.
    virtual void slotSetObsolete() = 0;
};
