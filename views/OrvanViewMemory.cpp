/*
 * Turns a typed offset and length into a read request and shows the bytes that come back. A valid
 * request marks the shown bytes as obsolete, stores its range and leaves by signalEvaluateMemory;
 * the owner delivers the result through setMemoryData. The stored length also serves as a flag:
 * while it is 0 no range has been requested, and the viewer's reload stays off. While busy is set,
 * the read button aborts instead of reading.
 */
#include "views/OrvanViewMemory.h"

#include "ui_OrvanViewMemory.h"
#include "views/InputHistory.h"

#include <QLineEdit>

namespace {

const int historySize = 10;

} // namespace

OrvanViewMemory::OrvanViewMemory(const FlashViewState &state, bool connected, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::OrvanViewMemory)
{
    ui->setupUi(this);
    // The viewer is a member, not a heap object. It is destroyed before the QWidget base deletes
    // its children and so leaves the child list in time.
    ui->gridLayout->addWidget(&m_viewer, 1, 0);
    m_addressComboBox = ui->orvanViewMemoryAddressComboBox;
    m_lengthComboBox = ui->orvanViewMemoryLengthComboBox;
    m_readButton = ui->readButton;
    for (QComboBox *box : {m_addressComboBox, m_lengthComboBox}) {
        box->setEditable(true);
        // Enter must not add the text by itself; readRequest decides what enters the history.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMaxCount(historySize);
    }
    connect(m_addressComboBox->lineEdit(), &QLineEdit::returnPressed, this,
            &OrvanViewMemory::slotAddressComboBoxReturnPressed);
    connect(m_lengthComboBox->lineEdit(), &QLineEdit::returnPressed, this,
            &OrvanViewMemory::slotLengthComboBoxReturnPressed);
    setMemoryData(0, QByteArray());
    m_viewer.setObsolete();
    connect(&m_viewer, &MemoryViewer::signalReload, this, &OrvanViewMemory::slotReload);
    connect(&m_viewer, &MemoryViewer::signalError, this, &OrvanViewMemory::signalError);
    m_readButton->setText(tr("Read"));

    m_addressComboBox->addItems(state.addressHistory);
    // Has to follow addItems, because filling an empty box selects its first entry and would
    // overwrite the restored text.
    m_addressComboBox->setEditText(state.addressText);
    m_lengthComboBox->addItems(state.lengthHistory);
    m_lengthComboBox->setEditText(state.lengthText);
    m_viewer.setSaveDirectory(state.path);
    m_viewer.setFileFilterIndex(state.fileFilter);
    m_connected = connected;
    setInputsEnabled(connected);
}

OrvanViewMemory::~OrvanViewMemory()
{
    delete ui;
}

QByteArray OrvanViewMemory::testPattern()
{
    QByteArray bytes(200000, Qt::Uninitialized);
    // The loop writes each byte, so the uninitialized buffer is never exposed. Index 255 holds
    // 255, index 256 holds 0 again, and the last index, 199999, holds 63.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 256);
    return bytes;
}

// Mirrors the restore steps in the constructor; a field added here needs its counterpart there.
FlashViewState OrvanViewMemory::viewSettings() const
{
    FlashViewState state;
    state.addressText = m_addressComboBox->currentText();
    state.addressHistory = InputHistory::entries(m_addressComboBox);
    state.lengthText = m_lengthComboBox->currentText();
    state.lengthHistory = InputHistory::entries(m_lengthComboBox);
    state.path = m_viewer.saveDirectory();
    state.fileFilter = m_viewer.fileFilterIndex();
    return state;
}

// A typed offset that is not a number is refused rather than read as offset 0, which would show
// the wrong bytes as if they had been asked for. It may be written in hexadecimal, as the rows
// of the viewer show it.
void OrvanViewMemory::readRequest()
{
    const QString addressText = m_addressComboBox->currentText();
    quint32 address = 0;
    // An empty field skips the parser and keeps the preset 0, so it means the start of the flash.
    if (!addressText.trimmed().isEmpty() && !InputHistory::parseDecimalOrHex(addressText, address)) {
        emit signalWarning(tr("The offset \"%1\" is not a number from 0 to 4294967295 (decimal, or hexadecimal "
                              "after 0x); nothing was read.")
                               .arg(addressText.toHtmlEscaped()));
        return;
    }
    InputHistory::moveToTop(m_addressComboBox, addressText);
    const QString lengthText = m_lengthComboBox->currentText();
    InputHistory::moveToTop(m_lengthComboBox, lengthText);
    quint32 length = 0;
    // Unlike the offset, the length is read as decimal only. Refusing 0 here also keeps
    // m_lastLength usable as the "range requested" flag.
    if (!InputHistory::parseDecimal(lengthText, length) || length == 0) {
        emit signalWarning(tr("Please choose a length greater than 0"));
        return;
    }
    // Mark and range are set before the signal, since a directly connected receiver may deliver
    // data before emit returns.
    m_viewer.setObsolete();
    m_lastAddress = address;
    m_lastLength = length;
    emit signalEvaluateMemory(address, length);
}

// Connected by its name in setupUi, so the slot and the button's object name must change together.
void OrvanViewMemory::on_readButton_clicked()
{
    if (m_busy)
        emit signalAbort();
    else
        readRequest();
}

void OrvanViewMemory::slotAddressComboBoxReturnPressed()
{
    readRequest();
}

void OrvanViewMemory::slotLengthComboBoxReturnPressed()
{
    readRequest();
}

// Repeats the last accepted range, whatever the boxes contain by now.
void OrvanViewMemory::slotReload()
{
    m_viewer.setObsolete();
    emit signalEvaluateMemory(m_lastAddress, m_lastLength);
}

// Only stores the state for setMemoryData; the input widgets follow setInputsEnabled.
void OrvanViewMemory::slotConnected(bool isConnected)
{
    m_connected = isConnected;
}

void OrvanViewMemory::slotSetObsolete()
{
    m_viewer.setObsolete();
}

void OrvanViewMemory::setBusy(bool busy)
{
    m_busy = busy;
    m_readButton->setText(busy ? tr("Abort") : tr("Read"));
    // A reload needs an earlier range to repeat.
    m_viewer.setReloadEnabled(!busy && m_lastLength != 0);
    m_addressComboBox->setEnabled(!busy);
    m_lengthComboBox->setEnabled(!busy);
}

void OrvanViewMemory::setInputsEnabled(bool enabled)
{
    m_readButton->setEnabled(enabled);
    m_addressComboBox->setEnabled(enabled);
    m_lengthComboBox->setEnabled(enabled);
    if (m_lastLength != 0)
        m_viewer.setReloadEnabled(enabled);
}

void OrvanViewMemory::setMemoryData(quint32 address, const QByteArray &bytes)
{
    m_viewer.setData(bytes, address);
    if (m_lastLength != 0)
        m_viewer.setReloadEnabled(m_connected);
}

// Fills in decimal text only; no read starts and the histories stay as they are.
void OrvanViewMemory::setAddressAndLength(quint32 address, quint32 length)
{
    m_addressComboBox->setEditText(QString::number(address));
    m_lengthComboBox->setEditText(QString::number(length));
}
