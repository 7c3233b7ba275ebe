#pragma once

#include "app/settings/ViewStates.h"
#include "views/MemoryViewer.h"

#include <QWidget>

class QComboBox;
class QPushButton;

namespace Ui {
class OrvanViewMemory;
}

// The flash memory view: the user types a decimal address and length, asks the main window to
// read that stretch of the module's flash, and looks at the bytes in the viewer below.
class OrvanViewMemory : public QWidget
{
    Q_OBJECT
public:
    OrvanViewMemory(const FlashViewState &state, bool connected, QWidget *parent = nullptr);
    ~OrvanViewMemory() override;

    FlashViewState viewSettings() const;
    void setMemoryData(quint32 address, const QByteArray &bytes);
    void setAddressAndLength(quint32 address, quint32 length);
    void setBusy(bool busy);
    void setInputsEnabled(bool enabled);

    // 200,000 bytes counting up modulo 256: a block to check the viewer without a module.
    static QByteArray testPattern();

signals:
    void signalEvaluateMemory(quint32 address, quint32 length);
    void signalAbort();
    // Lines for the information log, which reads markup: what the user typed in them is escaped.
    void signalError(QString errMsg);
    void signalWarning(QString errMsg);

public slots:
    void slotConnected(bool isConnected);
    void slotSetObsolete();
    void slotAddressComboBoxReturnPressed();
    void slotLengthComboBoxReturnPressed();
    void on_readButton_clicked();
    void slotReload();

private:
    void readRequest();

    Ui::OrvanViewMemory *ui;
    MemoryViewer m_viewer;
    QComboBox *m_addressComboBox = nullptr;
    QComboBox *m_lengthComboBox = nullptr;
    QPushButton *m_readButton = nullptr;
    bool m_connected = false;
    bool m_busy = false;
    quint32 m_lastAddress = 0;
    quint32 m_lastLength = 0;
};
