#pragma once

#include "help/StdinReaderWorker.h"

#include <QByteArray>
#include <QObject>

// GUI-thread side of the standard-input reader: collects what the worker has read and
// announces it with readyRead().
class StdinReader : public QObject
{
    Q_OBJECT

public:
    explicit StdinReader(QObject *parent = nullptr, int inputFd = STDIN_FILENO);
    ~StdinReader() override;

    QByteArray takeData();

signals:
    void readyRead();

private slots:
    void slotReadyRead();

private:
    StdinReaderWorker worker;
    QByteArray buffer;
};
