/*
 * Passes bytes from the worker's thread on to this object's own thread, where they pile up until
 * takeData() empties the buffer.
 */
#include "help/StdinReader.h"

StdinReader::StdinReader(QObject *parent, int inputFd)
    : QObject(parent)
    , worker(inputFd)
{
    // The signal is emitted in the worker's thread, so the slot is queued and buffer needs no
    // lock.
    connect(&worker, &StdinReaderWorker::signalReadyRead, this, &StdinReader::slotReadyRead);
    worker.start(QThread::InheritPriority);
}

StdinReader::~StdinReader()
{
    worker.stop();
}

QByteArray StdinReader::takeData()
{
    QByteArray data = buffer;
    buffer.clear();
    return data;
}

void StdinReader::slotReadyRead()
{
    const QByteArray data = worker.takeData();
    if (data.isEmpty())
        return;
    buffer.append(data);
    emit readyRead();
}
