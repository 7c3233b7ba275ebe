#include "app/SecurityCode.h"

#include "app/QAESEncryption.h"

#include <QCryptographicHash>

namespace SecurityCode {

QByteArray key()
{
    static const QByteArray digest = QCryptographicHash::hash(
        QByteArrayLiteral("Qw7#Lp2$Vx9&Mz4!Tb6*Hn8@Rk3^Jd5%"), QCryptographicHash::Sha256);
    return digest;
}

QByteArray initialisationVector()
{
    static const QByteArray digest = QCryptographicHash::hash(
        QByteArrayLiteral("fG3)hJ6+kL9=mN2-pQ5_sT8[vW1]yZ4;"), QCryptographicHash::Md5);
    return digest;
}

QString encipher(const QString &code)
{
    const QAESEncryption cipher(QAESEncryption::AES_256, QAESEncryption::CBC, QAESEncryption::ISO);
    QByteArray plain = code.toLatin1();
    // ISO padding adds nothing to a whole number of blocks, so a code that itself ends like
    // padding (0x80, then only zero bytes) would lose its end when read back. Such a code
    // gets an explicit padding block, which every reader of the format strips again.
    if (!plain.isEmpty() && plain.size() % 16 == 0 && cipher.removePadding(plain) != plain)
        plain += QByteArray(1, char(0x80)) + QByteArray(15, '\0');
    return QString::fromLatin1(cipher.encode(plain, key(), initialisationVector()).toBase64());
}

QString decipher(const QString &stored)
{
    if (stored.isEmpty())
        return QString();
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return QString();
    const QAESEncryption cipher(QAESEncryption::AES_256, QAESEncryption::CBC, QAESEncryption::ISO);
    QByteArray plain = cipher.removePadding(cipher.decode(decoded.decoded, key(), initialisationVector()));
    const int nul = plain.indexOf('\0');
    if (nul >= 0)
        plain.truncate(nul);
    return QString::fromLatin1(plain);
}

} // namespace SecurityCode
