#pragma once

#include <QByteArray>
#include <QObject>

// AES (FIPS-197) block cipher with the ECB, CBC, CFB and OFB modes (CFB and OFB with 128-bit
// segments) and three kinds of padding. Configured at construction, no state between calls.
class QAESEncryption : public QObject
{
    Q_OBJECT
public:
    enum Aes {
        AES_128 = 0,
        AES_192 = 1,
        AES_256 = 2
    };
    enum Mode {
        ECB = 0,
        CBC = 1,
        CFB = 2,
        OFB = 3
    };
    enum Padding {
        ZERO = 0,
        PKCS7 = 1,
        ISO = 2
    };

    QAESEncryption(Aes level, Mode mode, Padding padding = ISO, QObject *parent = nullptr);

    // Both give an empty result for an empty input, a key of the wrong length, and, except in
    // ECB, an initialisation vector that is not 16 bytes long. decode also refuses cipher
    // text whose length is not a whole number of blocks. decode leaves the padding attached.
    QByteArray encode(const QByteArray &rawText, const QByteArray &key, const QByteArray &iv = QByteArray()) const;
    QByteArray decode(const QByteArray &rawText, const QByteArray &key, const QByteArray &iv = QByteArray()) const;
    QByteArray removePadding(const QByteArray &rawText) const;

    int keyLength() const { return m_keyLength; }

private:
    QByteArray expandKey(const QByteArray &key) const;
    QByteArray padding(int length) const;
    void cipherBlock(const QByteArray &expandedKey, quint8 *state) const;
    void inverseCipherBlock(const QByteArray &expandedKey, quint8 *state) const;
    bool acceptsInput(const QByteArray &text, const QByteArray &key, const QByteArray &iv) const;
    QByteArray applyMode(QByteArray text, const QByteArray &key, const QByteArray &iv, bool decipher) const;

    const Mode m_mode;
    const Padding m_padding;
    int m_keyWords;
    int m_rounds;
    int m_keyLength;
};
