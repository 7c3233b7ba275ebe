/*
 * Empties the receive buffer by swapping it with a new array, so a second call without new data
 * returns nothing.
 */
#include "module/AbstractSerialIO.h"

QByteArray AbstractSerialIO::readAll()
{
    QByteArray bytes;
    bytes.swap(m_receiveBuffer);
    return bytes;
}
