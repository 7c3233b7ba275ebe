#pragma once

#include "module/LinkProtocol.h"

#include <QByteArray>
#include <QVector>

// Cuts the module's frames out of the received bytes. Each call of next() yields one step
// in line order, so that a caller can change mode (hardware test) between two steps.
class LinkReceiver
{
public:
    struct Item
    {
        enum Kind {
            Acknowledge,         // ACK byte from the module
            NegativeAcknowledge, // NAK byte from the module
            Reply,               // byte to write back: ACK or NAK for a received frame
            Answer               // decoded body of a new frame, or raw text in hardware-test mode
        };
        Kind kind = Answer;
        QByteArray data;
    };

    explicit LinkReceiver(LinkProtocol &protocol)
        : m_protocol(protocol)
    { }

    void append(const QByteArray &chunk) { m_accumulator.append(chunk); }
    // False when nothing more can be taken before further bytes arrive.
    bool next(Item *item, bool hardwareTest);
    void clear();
    const QByteArray &pending() const { return m_accumulator; }

private:
    bool frameLengthAt(int start, quint32 *length) const;
    bool sumMatchesAt(int start, quint32 length) const;
    // Start of the first complete frame with a matching sum after the first byte, or -1.
    int wholeFrameAfterStart() const;
    bool rejectFrame(Item *item);

    LinkProtocol &m_protocol;
    QByteArray m_accumulator;
    QVector<Item> m_queued;
};
