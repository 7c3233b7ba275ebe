#include "FrontendFixture.h"

#include "frontend/IntermediateCode.h"
#include "frontend/TaskTable.h"
#include "frontend/TokenCodes.h"

#include <QtTest>
#include <memory>

namespace {

QList<int> chainTypes(IrNode *node)
{
    QList<int> types;
    for (; node; node = node->next)
        types << node->type;
    return types;
}

} // namespace

class TestIntermediateCode : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<FrontendFixture> m_fixture;

private slots:
    void init() { m_fixture = std::make_unique<FrontendFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void appendMovesTailToEndOfChain()
    {
        IrNode *first = newNode(SP_NOP);
        first->next = newNode(SP_RANDOMIZE);
        first->next->next = newNode(SP_TOKEN_C0);
        appendNode(first);
        QCOMPARE(listTail(), first->next->next);
        appendNode(newNode(SP_RETURN));
        QCOMPARE(chainTypes(listHead()), QList<int>() << SP_NOP << SP_RANDOMIZE << SP_TOKEN_C0 << SP_RETURN);
        appendNode(nullptr);
        QCOMPARE(listTail()->type, int(SP_RETURN));
    }

    void savedListsNestAndRestore()
    {
        appendNode(newNode(SP_NOP)); // the routine list
        saveNodeList();
        QCOMPARE(listHead(), nullptr);
        appendNode(newNode(SP_START_EXPR));
        appendNode(newNode(SP_Assign_WORKREG));
        saveNodeList();
        appendNode(newNode(SP_RANDOMIZE));
        restoreNodeList();
        QCOMPARE(chainTypes(listHead()), QList<int>() << SP_START_EXPR << SP_Assign_WORKREG);
        cutLastNode();
        QCOMPARE(chainTypes(listHead()), QList<int>() << SP_START_EXPR);
        dropStartExpr();
        QCOMPARE(listHead(), nullptr);
        // With the one saved level restored, appends go to the routine list again.
        restoreNodeList();
        QCOMPARE(frontendState().code.savedCount, int16_t(0));
        appendNode(newNode(SP_RETURN));
        QCOMPARE(chainTypes(listHead()), QList<int>() << SP_NOP << SP_RETURN);
    }

    void listSaveStackOverflowIsReported()
    {
        for (int i = 0; i < IntermediateCodeState::kListSaveCapacity; ++i)
            saveNodeList();
        QCOMPARE(m_fixture->messageCount(), 0);
        saveNodeList();
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6250);
        QCOMPARE(m_fixture->messageText(0), QString("[11] Syntax error"));
    }

    void nodesCarryTheirPayloadsAndLines()
    {
        compilerState().currentLine = 12;
        IrNode *loop = newNode(SP_FOR);
        QCOMPARE(loop->line, 11);
        QVERIFY(loop->payload);
        QCOMPARE(static_cast<ForPayload *>(loop->payload)->body, nullptr);
        QCOMPARE(newNode(SP_NOP)->payload, nullptr);
        IrNode *assignment = appendNewNode(SP_StrAssign_Init, nullptr, nullptr, 40);
        QCOMPARE(assignment->line, 40);
        QCOMPARE(static_cast<Operand *>(assignment->payload)->kind, int(SP_StrAssign_Init));
    }

    void operandLists()
    {
        void *list = nullptr;
        Operand *a = newOperand(SP_Comma, nullptr, nullptr);
        Operand *b = newOperand(SP_Comma, nullptr, nullptr);
        appendOperand(&list, a);
        appendOperand(&list, b);
        QCOMPARE(list, static_cast<void *>(a));
        QCOMPARE(a->right, static_cast<void *>(b));
        QCOMPARE(bitwiseOperatorFor(SP_OR), int(SP_BITOR));
        QCOMPARE(bitwiseOperatorFor(SP_Plus), 0);
    }

    void builders()
    {
        addTask("MAIN", TaskNormal);
        addTask("WORKER", TaskNormal);
        auto *task = static_cast<TaskControlPayload *>(newTaskNode(SP_RUN_TASK, "WORKER", nullptr)->payload);
        QCOMPARE(task->taskIndex, int16_t(1));
        QCOMPARE(static_cast<TaskControlPayload *>(newTaskNode(SP_ENABLE_TSW, nullptr, nullptr)->payload)->taskIndex,
                 int16_t(-1));

        int address = 0, data = 0, variable = 0, length = 0;
        auto *peek = static_cast<FivePointers *>(newFlashNode(SP_PEEK_FLASH, &address, &data, &variable, &length, nullptr)->payload);
        QCOMPARE(peek->field[1], static_cast<void *>(&variable));
        auto *poke = static_cast<FivePointers *>(newFlashNode(SP_POKE_FLASH, &address, &data, &variable, &length, nullptr)->payload);
        QCOMPARE(poke->field[1], static_cast<void *>(&data));
        QCOMPARE(poke->field[2], static_cast<void *>(&length));
        auto *erase = static_cast<FivePointers *>(newFlashNode(SP_ERASE_FLASH, &address, &data, &variable, &length, nullptr)->payload);
        QCOMPARE(erase->field[1], nullptr);

        auto *fifo = static_cast<FifoPayload *>(newFifoNode(SP_PUT_FIFO, nullptr, nullptr, &data, nullptr)->payload);
        QCOMPARE(fifo->first, static_cast<void *>(&data));
        int timer = 0;
        auto *interrupt = static_cast<InterruptPayload *>(
            newInterruptNode(SP_ENABLE_INT, nullptr, &address, &data, &timer)->payload);
        QCOMPARE(interrupt->third, nullptr);
        QCOMPARE(interrupt->taskIndex, int16_t(-1));
    }
};

QTEST_GUILESS_MAIN(TestIntermediateCode)
#include "tst_intermediatecode.moc"
