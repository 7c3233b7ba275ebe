/*
 * Turns a stream of received bytes into single steps for the caller: acknowledgements, replies to
 * write back and decoded answers. append() only collects; next() looks at the front of the
 * collected bytes, drops what it has used and may queue an answer behind its ACK. Positions in the
 * search state count from the first byte ever received, so they stay valid while the buffer
 * shrinks at the front.
 */
#include "module/LinkReceiver.h"

namespace {

constexpr int SumEnd = LinkProtocol::SumDigits + 1; // the sum's digits and the CR close every frame
constexpr int LengthEnd = 6;                        // the length field ends after the sixth byte

} // namespace

void LinkReceiver::clear()
{
    dropAll();
    m_queued.clear();
}

void LinkReceiver::dropFront(int count)
{
    m_accumulator.remove(0, count);
    // Must grow with each removal, since buffer index = absolute position - m_dropped.
    m_dropped += count;
    if (m_accumulator.isEmpty())
        m_waiting.clear();
}

void LinkReceiver::dropAll()
{
    m_dropped += m_accumulator.size();
    m_accumulator.clear();
    m_waiting.clear();
}

bool LinkReceiver::frameLengthAt(int start, quint32 *length) const
{
    return LinkProtocol::frameLength(m_accumulator.constData() + start, m_accumulator.size() - start, length);
}

bool LinkReceiver::sumMatchesAt(int start, quint32 length) const
{
    // The frame must be complete here. With length 27 the sum covers bytes 0 to 17, its digits are
    // bytes 18 to 25 and the CR is byte 26.
    const int summed = int(length) - SumEnd;
    quint32 sent = 0;
    return LinkProtocol::parseHex(m_accumulator.constData() + start + summed, LinkProtocol::SumDigits, &sent)
           && sent == LinkProtocol::weightedSum(m_accumulator.constData() + start, summed);
}

bool LinkReceiver::wholeFrameAt(int start, quint32 length) const
{
    return m_accumulator.at(start + int(length) - 1) == '\r' && sumMatchesAt(start, length);
}

int LinkReceiver::wholeFrameAfterStart()
{
    const qint64 received = m_dropped + m_accumulator.size();
    // The waiting frames that are complete now; any of them starts before the bytes not searched.
    qint64 first = -1;
    // The map is ordered by end position, so the loop can stop at the first frame that is still
    // incomplete. Matching frames stay in the map because the search below does not visit them
    // again; failed ones and those no longer behind the front are erased.
    for (auto it = m_waiting.begin(); it != m_waiting.end() && it->first <= received;) {
        const qint64 start = it->second - m_dropped;
        if (start > 0 && wholeFrameAt(int(start), quint32(it->first - it->second))) {
            first = first < 0 ? it->second : qMin(first, it->second);
            ++it;
        } else {
            it = m_waiting.erase(it);
        }
    }
    if (first >= 0)
        return int(first - m_dropped);
    // At least 1, because index 0 is the unfinished frame itself.
    const int from = int(qMax<qint64>(m_searchedTo - m_dropped, 1));
    for (int start = m_accumulator.indexOf(':', from); start > 0; start = m_accumulator.indexOf(':', start + 1)) {
        quint32 length = 0;
        if (m_accumulator.size() - start < LengthEnd) {
            m_searchedTo = m_dropped + start; // its length is still to come
            return -1;
        }
        m_searchedTo = m_dropped + start + 1;
        if (!frameLengthAt(start, &length))
            continue;
        // With 100 bytes dropped, a start at 30 and length 50, the entry is end 180, start 130.
        if (quint32(m_accumulator.size() - start) < length)
            m_waiting.emplace(m_dropped + start + length, m_dropped + start);
        else if (wholeFrameAt(start, length))
            return start;
    }
    m_searchedTo = received;
    return -1;
}

bool LinkReceiver::rejectFrame(Item *item)
{
    // With a bad length or sum the frame's end cannot be relied on, so all collected bytes go and
    // the NAK asks for a new start.
    dropAll();
    item->kind = Item::Reply;
    item->data = QByteArray(1, LinkProtocol::Nak);
    return true;
}

bool LinkReceiver::next(Item *item, bool hardwareTest)
{
    // A queued answer goes out before more bytes are looked at, which keeps it right behind its
    // ACK.
    if (!m_queued.isEmpty()) {
        *item = m_queued.takeFirst();
        return true;
    }
    if (m_accumulator.isEmpty())
        return false;
    if (m_accumulator.at(0) == LinkProtocol::Ack) {
        dropFront(1);
        *item = {Item::Acknowledge, {}};
        return true;
    }
    if (m_accumulator.at(0) == LinkProtocol::Nak) {
        dropAll();
        *item = {Item::NegativeAcknowledge, {}};
        return true;
    }
    if (hardwareTest) {
        *item = {Item::Answer, m_accumulator};
        dropAll();
        return true;
    }
    const int start = m_accumulator.indexOf(':');
    if (start < 0) {
        dropAll();
        return false;
    }
    dropFront(start);
    if (m_accumulator.size() < LengthEnd)
        return false;
    quint32 length = 0;
    // Six bytes are present, so failure means a field that is not hexadecimal or is below 22, not
    // a short read.
    if (!frameLengthAt(0, &length))
        return rejectFrame(item);
    if (quint32(m_accumulator.size()) < length) {
        // A whole frame behind an unfinished one: the unfinished one was noise or is the rest of
        // a cut line and will never be completed. An ACK right before the whole frame still counts.
        const int whole = wholeFrameAfterStart();
        if (whole < 0)
            return false;
        dropFront(m_accumulator.at(whole - 1) == LinkProtocol::Ack ? whole - 1 : whole);
        // The front is now an ACK or a complete frame, so this call yields a step without
        // searching again.
        return next(item, hardwareTest);
    }
    if (!sumMatchesAt(0, length))
        return rejectFrame(item);

    const LinkProtocol::Decoded decoded = m_protocol.decodeFrame(m_accumulator.left(int(length)));
    dropFront(int(length));
    *item = {Item::Reply, QByteArray(1, LinkProtocol::Ack)};
    // A repeated frame is acknowledged again, but its body is not delivered a second time.
    if (decoded.isNew || decoded.body.startsWith(LinkProtocol::Greeting))
        m_queued.append({Item::Answer, decoded.body});
    return true;
}
