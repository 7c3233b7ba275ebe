#pragma once

#include <QtGlobal>

class NativeFile;
class QByteArray;
class QIODevice;

// Reads up to n bytes of the device straight onto the end of bytes, which keeps only what
// arrived; returns what the read returned, 0 or less at the end or on an error.
qint64 appendRead(QIODevice &device, QByteArray &bytes, int n);
qint64 appendRead(NativeFile &file, QByteArray &bytes, int n);
