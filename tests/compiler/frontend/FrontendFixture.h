#pragma once

#include "common/Arena.h"
#include "common/CommonState.h"
#include "common/CompilerState.h"
#include "common/MessageTable.h"
#include "driver/OrvanCompiler.h"
#include "frontend/DeviceActions.h"
#include "frontend/FrontendState.h"
#include "frontend/IntermediateCode.h"
#include "frontend/NodeCompaction.h"
#include "frontend/Scanner.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <QSignalSpy>
#include <initializer_list>
#include <memory>

// A compile job to report through, a fresh compiler state and arena, and the front end's
// tables initialised as the core compile does.
class FrontendFixture
{
public:
    FrontendFixture()
        : m_job(QString(), &m_break, OrvanCompiler::englishLanguage)
        , m_spy(&m_job, &OrvanCompiler::signalCompileMessage)
        , m_arena(32768)
    {
        resetCommonState();
        resetFrontendState();
        initMessageTable();
        setCurrentArena(&m_arena);
        initCompilerCore();
        initCharClasses();
    }

    ~FrontendFixture()
    {
        if (currentArena() == &m_arena)
            setCurrentArena(nullptr);
    }

    // Puts a new fixture in place of the old one, which goes first: both set up the same
    // process-wide compiler state.
    static void renew(std::unique_ptr<FrontendFixture> &fixture)
    {
        fixture.reset();
        fixture = std::make_unique<FrontendFixture>();
    }

    // Runs f and tells whether the message report ended the compile.
    template <typename F>
    static bool stops(F f)
    {
        try {
            f();
        } catch (int) {
            return true;
        }
        return false;
    }

    QList<int> messageIds() const
    {
        QList<int> ids;
        for (const QVariantList &message : m_spy)
            ids << message.at(1).toInt();
        return ids;
    }
    QString messageText(int index) const { return m_spy.at(index).at(0).toString(); }
    int messageLine(int index) const { return m_spy.at(index).at(3).toInt(); }
    int messageCount() const { return m_spy.count(); }

    // The source framed as the preprocessor writes it: "?" line, program lines, "!" line.
    static QByteArray framed(const QByteArray &lines) { return "?\r\n" + lines + "!\r\n"; }

    // The type of ARRAY A(outerBound, innerBound) OF BYTE: an array over 0..outerBound of
    // arrays over 0..innerBound, the inner one being the element type of the outer one.
    static TypeDescriptor *byteMatrix(int outerBound, int innerBound)
    {
        TypeDescriptor *inner = newTypeDescriptor(-1, TypeArray, nullptr);
        inner->indexType = makeRangeType(1, TypeByte, innerBound, 0, nullptr, true);
        inner->elementType = basicTypes().byteType;
        TypeDescriptor *outer = newTypeDescriptor(-1, TypeArray, nullptr);
        outer->indexType = makeRangeType(1, TypeByte, outerBound, 0, nullptr, true);
        outer->elementType = inner;
        return outer;
    }

    // The nodes linked in their order, as the parser links them; the first of them.
    static IrNode *linked(std::initializer_list<IrNode *> nodes)
    {
        IrNode *first = nullptr;
        IrNode *last = nullptr;
        for (IrNode *node : nodes) {
            if (last)
                linkWhileBuilt(last) = node;
            else
                first = node;
            last = node;
        }
        return first;
    }

    // The nodes in their order as the code generator reads them: linked, then moved into an
    // array, with the chains their payloads hold, as at a routine's end; the first of them.
    // A payload's chain is made with chain() or linked() before its node is chained.
    static IrNode *chain(std::initializer_list<IrNode *> nodes) { return compactChain(linked(nodes), false); }

    // The first node of the type from the given node on along its chain, or null.
    static IrNode *firstOfType(IrNode *node, int type)
    {
        while (node && node->type != type)
            node = nextNode(node);
        return node;
    }

    // The symbol entry of a numeric constant, as operands refer to it.
    static SymbolEntry *number(double value)
    {
        SymbolEntry *entry = newSymbolEntry("", 0);
        entry->kind = SP_Num;
        entry->value.number = value;
        return entry;
    }

    // A constant operand as the parser leaves it: a free-standing SP_Immediate_VALUE node.
    static IrNode *immediate(double value) { return immediateConstant(number(value)); }

private:
    char m_break = 0;
    OrvanCompiler m_job;
    QSignalSpy m_spy;
    Arena m_arena;
};
