#pragma once

#include <QByteArray>
#include <QString>

// Frames of the module link: ':' 'P' length(4) sequence(2) 'Z' check(2+2) body sum(8) CR.
// Bodies are scrambled with the link key table; the frame ends in a weighted sum.
class LinkProtocol
{
public:
    static constexpr int NoSequence = 256;
    static constexpr int FrameOverhead = 22; // every byte of a frame but its body
    // The most a frame can carry: its length field has four hexadecimal digits.
    static constexpr int LargestBody = 0xFFFF - FrameOverhead;
    static constexpr char Ack = 0x06;
    static constexpr char Nak = 0x15;
    static constexpr int SumDigits = 8;
    // Start of the module's answer to a reset; it is handed on even with a repeated sequence number.
    static constexpr char Greeting[] = "!AJ,BASIC-Orvan";

    struct Decoded
    {
        bool valid = false;
        bool isNew = false;
        QByteArray body;
    };

    // Command frame of the environment: "!" letters parameters data ";" with sequence 01.
    static QByteArray encodeFrame(char first, char second, const QString &parameters, const QByteArray &data);
    // Any frame around a ready body; the module side sends its own sequence numbers.
    static QByteArray buildFrame(const QByteArray &body, int sequence);
    static quint32 weightedSum(const char *bytes, int count);
    // Strict hexadecimal field; false on any other character.
    static bool parseHex(const char *digits, int count, quint32 *value);
    // Length field of a frame that starts at frame and holds available bytes; false when the
    // field is not there yet, is not hexadecimal or is below the shortest frame.
    static bool frameLength(const char *frame, int available, quint32 *length);

    // Decodes one whole frame (from its ':' on) and tracks repeated sequence numbers.
    Decoded decodeFrame(const QByteArray &frame);
    void reset() { m_lastSequence = NoSequence; }
    int lastSequence() const { return m_lastSequence; }
    void setLastSequence(int sequence) { m_lastSequence = sequence; }

    QString instanceName() const { return m_instanceName; }
    void setInstanceName(const QString &name) { m_instanceName = name; }

private:
    int m_lastSequence = NoSequence;
    QString m_instanceName;
};
