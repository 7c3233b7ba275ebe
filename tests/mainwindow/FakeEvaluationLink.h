#pragma once

#include "mainwindow/evaluation/EvaluationLink.h"
#include "module/WatchExpressionParser.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>

#include <functional>

// A module link that the test steers: the parser is the real one over a fixture's tables, but
// which address, type and length a name has, which bytes the RAM and the flash hold, which
// requests are refused and when each answer comes are the test's. Answers wait in order until
// the test releases them, as a module answers one command after the other.
class FakeEvaluationLink : public EvaluationLink
{
    Q_OBJECT
public:
    struct Place
    {
        quint32 address = 0;
        int type = 0;
        quint32 length = 0;
    };

    WatchExpressionParser tables;
    bool valid = true;
    // By upper-case name; a name without a place answers address 0.
    QHash<QString, Place> places;
    QMap<quint32, quint8> ram;
    QByteArray flash;
    // Results of the next requests of each kind; 0 when none is left.
    QList<int> addressResults;
    QList<int> readResults;
    QList<int> flashResults;
    // The next read answers as a module that refuses the security code, or not at all.
    bool refuseSecurityCode = false;
    bool timeOut = false;
    // The next data answer brings only this many of the bytes asked for; -1 all of them.
    int cutAnswer = -1;
    // What was asked, in order: "address NAME line file global", "read ADDRESS COUNT", "flash OFFSET COUNT".
    QStringList requests;
    QString securityCode;

    WatchExpressionParser &parser() override { return tables; }
    bool isDebugInfoValid() const override { return valid; }

    int requestVariableAddress(const QString &name, int line, const QString &sourceFile, bool global) override
    {
        requests << QStringLiteral("address %1 %2 %3 %4").arg(name).arg(line).arg(sourceFile).arg(global);
        const int result = addressResults.isEmpty() ? 0 : addressResults.takeFirst();
        if (result == 0) {
            const Place place = places.value(name.toUpper());
            m_pending << [this, place] { emit signalVariableAddr(place.address, place.type, place.length); };
        }
        return result;
    }

    int readVariable(quint32 address, quint32 length) override
    {
        requests << QStringLiteral("read %1 %2").arg(address, 0, 16).arg(length);
        const int result = readResults.isEmpty() ? 0 : readResults.takeFirst();
        if (result == 0)
            m_pending << answerOf(bytesAt(address, length));
        return result;
    }

    int readFlashMemory(quint32 offset, quint32 length) override
    {
        requests << QStringLiteral("flash %1 %2").arg(offset).arg(length);
        const int result = flashResults.isEmpty() ? 0 : flashResults.takeFirst();
        if (result == 0)
            m_pending << answerOf(flash.mid(int(offset), int(length)));
        return result;
    }

    void setSecurityCode(const QString &code) override { securityCode = code; }

    void abortQueue() override
    {
        m_pending.clear();
        emit signalQueueDropped();
    }

    void poke(quint32 address, const QByteArray &bytes)
    {
        for (int i = 0; i < bytes.size(); ++i)
            ram[address + quint32(i)] = quint8(bytes.at(i));
    }

    int pendingAnswers() const { return m_pending.size(); }
    // The module's next answer; false when none is due.
    bool answerNext()
    {
        if (m_pending.isEmpty())
            return false;
        m_pending.takeFirst()();
        return true;
    }

private:
    QByteArray bytesAt(quint32 address, quint32 length) const
    {
        QByteArray bytes;
        for (quint32 i = 0; i < length; ++i)
            bytes.append(char(ram.value(address + i, 0)));
        return bytes;
    }

    std::function<void()> answerOf(const QByteArray &bytes)
    {
        if (refuseSecurityCode) {
            refuseSecurityCode = false;
            // As the module does: the refusal, then the failed command.
            return [this] {
                emit signalWrongSecurityCode();
                emit signalFinalTimeout(QStringLiteral("2DH"), false);
                m_pending.clear();
            };
        }
        if (timeOut) {
            timeOut = false;
            return [this] {
                m_pending.clear();
                emit signalFinalTimeout(QStringLiteral("DEBUGREADVARIABLE"), true);
            };
        }
        const QByteArray given = cutAnswer < 0 ? bytes : bytes.left(cutAnswer);
        cutAnswer = -1;
        return [this, bytes = given] {
            emit signalEvaluateVariableProgress(100);
            emit signalEvaluateVariableData(bytes);
        };
    }

    QList<std::function<void()>> m_pending;
};
