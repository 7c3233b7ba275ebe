#pragma once

#include "module/DebugIntelligence.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>

// Turns a watch expression (a variable, an array element, a short sum, display-format letters
// after ";") into what must be read from the module. It never reads memory itself: it stops
// with a result code that names the variable, and the caller hands the read value back with
// feedValue, which continues where the parse stopped.
class WatchExpressionParser : public DebugIntelligence
{
public:
    enum Result {
        Complete = 0,
        Failed = 1,
        NeedValue = 2,
        StringElement = 3,
        ArrayElement = 4,
        BlockItem = 5
    };
    enum FailureKind {
        FailedByAction = 0,
        FailedRange = 1,
        FailedSyntax = 2,
        FailedToken = 3
    };

    static constexpr int maxIndices = 8;
    static constexpr int maxTokenLength = 31;

    struct NumericResult
    {
        double value = 0;
        qint32 typeCode = 0;
    };
    struct ValueInfo
    {
        quint32 displayFlags = 0;
        qint32 layoutStart = 0;
        qint32 layoutCount = 0;
        quint8 elementWidth = 0;
    };

    WatchExpressionParser() = default;

    void parse(const QString &expression, const QString &sourceFile, int sourceLine, bool globalOnly);
    int run();
    int feedValue(double value, int typeCode);

    NumericResult numericResult() const { return {m_value, m_typeCode}; }
    ValueInfo valueInfo() const { return {m_displayFlags, m_layoutStart, m_layoutCount, m_elementWidth}; }
    qint32 resultSize() const { return m_resultSize; }
    QString symbolName() const { return m_symbolName; }
    qint32 resultFlags() const { return m_resultFlags; }

private:
    enum TokenClass {
        Invalid = 0,
        Name,
        StringName,
        BlockName,
        Number,
        Open,
        Close,
        Plus,
        Minus,
        Comma,
        Semicolon,
        End
    };
    enum class Mode {
        Name,
        Format
    };
    enum class ItemKind {
        None,
        String,
        Block
    };
    struct Token
    {
        int tokenClass = Invalid;
        QByteArray text; // Latin-1, at most maxTokenLength characters
        qint32 number = 0;
    };

    int nextToken();
    Token readToken(int returnedClass);
    int takeAction(int newState, int tokenClass);
    int endOfExpression();
    int fail(int kind);
    void applySign(double operand);
    void formatLetter();
    int closeIndexList();
    int lookUp(const QByteArray &name) const;

    QString m_expression;
    QString m_sourceFile;
    int m_sourceLine = -1;
    bool m_globalOnly = false;
    int m_position = 0;
    Mode m_mode = Mode::Name;
    Token m_lookahead;
    Token m_current;
    int m_state = 0;
    bool m_ok = true;
    bool m_finished = false; // a string element ends the parse for good
    char m_pendingSign = 0;
    bool m_signSeen = false;
    bool m_inIndex = false;
    std::array<qint32, maxIndices> m_indices{};
    int m_indexCount = 0;
    QByteArray m_arrayName;
    int m_recordIndex = -1;
    int m_itemKind = 0;
    double m_value = 0;
    qint32 m_typeCode = 0;
    ItemKind m_mainKind = ItemKind::None;
    QByteArray m_mainName;
    int m_mainRecord = -1;
    qint32 m_mainElement = 0;
    quint32 m_displayFlags = 0;
    qint32 m_layoutStart = 0;
    qint32 m_layoutCount = 0;
    quint8 m_elementWidth = 0;
    qint32 m_resultSize = 0;
    QString m_symbolName;
    qint32 m_resultFlags = 0;
};
