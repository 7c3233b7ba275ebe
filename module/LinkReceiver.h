#pragma once

#include "module/LinkProtocol.h"

#include <QByteArray>
#include <QVector>

#include <map>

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
    bool wholeFrameAt(int start, quint32 length) const;
    // Start of the first complete frame with a matching sum after the first byte, or -1.
    int wholeFrameAfterStart();
    void dropFront(int count);
    void dropAll();
    bool rejectFrame(Item *item);

    LinkProtocol &m_protocol;
    QByteArray m_accumulator;
    QVector<Item> m_queued;
    // The search behind an unfinished first frame goes on where it stopped, so that bytes read
    // one at a time are not searched through again with each one. Positions count every byte
    // received, those dropped from the front too.
    qint64 m_dropped = 0;
    qint64 m_searchedTo = 0;                 // no frame starts before this that is not among the waiting ones
    std::multimap<qint64, qint64> m_waiting; // end and start of frames whose last byte is to come
};
