#include "module/LinkReceiver.h"

namespace {

constexpr int SumEnd = LinkProtocol::SumDigits + 1; // the sum's digits and the CR close every frame

} // namespace

void LinkReceiver::clear()
{
    m_accumulator.clear();
    m_queued.clear();
}

bool LinkReceiver::frameLengthAt(int start, quint32 *length) const
{
    return LinkProtocol::frameLength(m_accumulator.constData() + start, m_accumulator.size() - start, length);
}

bool LinkReceiver::sumMatchesAt(int start, quint32 length) const
{
    const int summed = int(length) - SumEnd;
    quint32 sent = 0;
    return LinkProtocol::parseHex(m_accumulator.constData() + start + summed, LinkProtocol::SumDigits, &sent)
           && sent == LinkProtocol::weightedSum(m_accumulator.constData() + start, summed);
}

int LinkReceiver::wholeFrameAfterStart() const
{
    for (int start = m_accumulator.indexOf(':', 1); start > 0; start = m_accumulator.indexOf(':', start + 1)) {
        quint32 length = 0;
        if (frameLengthAt(start, &length) && quint32(m_accumulator.size() - start) >= length
            && m_accumulator.at(start + int(length) - 1) == '\r' && sumMatchesAt(start, length))
            return start;
    }
    return -1;
}

bool LinkReceiver::rejectFrame(Item *item)
{
    m_accumulator.clear();
    item->kind = Item::Reply;
    item->data = QByteArray(1, LinkProtocol::Nak);
    return true;
}

bool LinkReceiver::next(Item *item, bool hardwareTest)
{
    if (!m_queued.isEmpty()) {
        *item = m_queued.takeFirst();
        return true;
    }
    if (m_accumulator.isEmpty())
        return false;
    if (m_accumulator.at(0) == LinkProtocol::Ack) {
        m_accumulator.remove(0, 1);
        *item = {Item::Acknowledge, {}};
        return true;
    }
    if (m_accumulator.at(0) == LinkProtocol::Nak) {
        m_accumulator.clear();
        *item = {Item::NegativeAcknowledge, {}};
        return true;
    }
    if (hardwareTest) {
        *item = {Item::Answer, m_accumulator};
        m_accumulator.clear();
        return true;
    }
    const int start = m_accumulator.indexOf(':');
    if (start < 0) {
        m_accumulator.clear();
        return false;
    }
    m_accumulator.remove(0, start);
    if (m_accumulator.size() < 6)
        return false;
    quint32 length = 0;
    if (!frameLengthAt(0, &length))
        return rejectFrame(item);
    if (quint32(m_accumulator.size()) < length) {
        // A whole frame behind an unfinished one: the unfinished one was noise or is the rest of
        // a cut line and will never be completed. An ACK right before the whole frame still counts.
        const int whole = wholeFrameAfterStart();
        if (whole < 0)
            return false;
        m_accumulator.remove(0, m_accumulator.at(whole - 1) == LinkProtocol::Ack ? whole - 1 : whole);
        return next(item, hardwareTest);
    }
    if (!sumMatchesAt(0, length))
        return rejectFrame(item);

    const LinkProtocol::Decoded decoded = m_protocol.decodeFrame(m_accumulator.left(int(length)));
    m_accumulator.remove(0, int(length));
    *item = {Item::Reply, QByteArray(1, LinkProtocol::Ack)};
    if (decoded.isNew || decoded.body.startsWith(LinkProtocol::Greeting))
        m_queued.append({Item::Answer, decoded.body});
    return true;
}
