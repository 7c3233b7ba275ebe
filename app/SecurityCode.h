#pragma once

#include <QByteArray>
#include <QString>

// The module security code as the settings file stores it: AES-256-CBC with ISO padding,
// written as Base64 text in the attribute SECURITYCODE of "Communications".
namespace SecurityCode {

QByteArray key();
QByteArray initialisationVector();

QString encipher(const QString &code);
// Text that is not Base64 or not a whole number of cipher blocks reads as an empty code.
QString decipher(const QString &stored);

} // namespace SecurityCode
