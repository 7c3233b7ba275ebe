/*
 * Turns what is typed into the name, start and length boxes into an evaluation request and shows
 * the answer or its error. readRequest checks the input, keeps the accepted request in the m_last
 * fields and emits signalEvaluateString; the answer comes back through setStringResult, or through
 * setResult when it is an error. slotReload repeats the kept request without looking at the boxes
 * again. The read button doubles as the abort button while m_busy is set. The state that the
 * constructor restores has the same fields that viewSettings collects.
 */
#include "views/OrvanViewString.h"

#include "app/theme/Theme.h"
#include "ui_OrvanViewString.h"
#include "views/InputHistory.h"

#include <QRegularExpression>

namespace {

const int historySize = 10;

} // namespace

OrvanViewString::OrvanViewString(const StringViewState &state, bool connected, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::OrvanViewString)
{
    ui->setupUi(this);
    // The viewer is a member by value, yet the layout makes it a child widget as well. Members are
    // destroyed before the QWidget base, so the viewer has left its parent's child list by the
    // time the base deletes the children.
    ui->gridLayout->addWidget(&m_viewer, 5, 0);
    applyStyle();
    m_nameComboBox = ui->nameComboBox;
    m_startComboBox = ui->startComboBox;
    m_lengthComboBox = ui->lengthComboBox;
    m_useMaxLengthCheckBox = ui->useMaxLengthCheckBox;
    m_wholeStringCheckBox = ui->wholeStringCheckBox;
    m_readButton = ui->readButton;
    m_currentLengthLineEdit = ui->currentLengthLineEdit;
    m_maxLengthLineEdit = ui->maxLengthLineEdit;
    m_errorLineEdit = ui->errorLineEdit;
    m_errorLineEdit->hide();

    for (QComboBox *box : {m_nameComboBox, m_startComboBox, m_lengthComboBox}) {
        box->setEditable(true);
        // NoInsert keeps Return from adding the text to the list on its own; new entries go in
        // through InputHistory::moveToTop.
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    // Names are kept without a limit; numbers are quickly typed again.
    m_startComboBox->setMaxCount(historySize);
    m_lengthComboBox->setMaxCount(historySize);
    connect(m_nameComboBox->lineEdit(), &QLineEdit::returnPressed, this, &OrvanViewString::slotNameComboBoxReturnPressed);
    connect(m_startComboBox->lineEdit(), &QLineEdit::returnPressed, this, &OrvanViewString::slotStartComboBoxReturnPressed);
    connect(m_lengthComboBox->lineEdit(), &QLineEdit::returnPressed, this,
            &OrvanViewString::slotLengthComboBoxReturnPressed);
    m_viewer.setData(QByteArray(), 0);
    m_viewer.setObsolete();
    connect(&m_viewer, &MemoryViewer::signalReload, this, &OrvanViewString::slotReload);
    connect(&m_viewer, &MemoryViewer::signalError, this, &OrvanViewString::signalError);
    m_readButton->setText(tr("Read"));

    m_nameComboBox->addItems(state.nameHistory);
    // Filling an empty editable box also puts its first entry into the edit field, so the saved
    // text has to be set after addItems. The start and length boxes need the same order.
    m_nameComboBox->setEditText(state.nameText);
    m_useMaxLengthCheckBox->setChecked(state.useMaxLength);
    m_startComboBox->addItems(state.startHistory);
    m_startComboBox->setEditText(state.startText);
    m_lengthComboBox->addItems(state.lengthHistory);
    m_lengthComboBox->setEditText(state.lengthText);
    // setupUi connects on_wholeStringCheckBox_stateChanged by its name, so ticking the box here
    // also disables the start and length boxes. The pointers that slot uses must be assigned by
    // then.
    m_wholeStringCheckBox->setChecked(state.wholeString);
    m_viewer.setSaveDirectory(state.path);
    m_viewer.setFileFilterIndex(state.fileFilter);
    m_connected = connected;
    m_readButton->setEnabled(connected);
}

OrvanViewString::~OrvanViewString()
{
    // Frees only the struct of pointers; the widgets it names are children and go with the QWidget
    // base.
    delete ui;
}

QString OrvanViewString::errorText(int kind)
{
    // The kind is the position in this list: 12 gives the out of bounds text, 14 the one whose %1
    // setResult fills in, and -1 or 15 the unknown error. The QString() entries hold their places
    // so that later kinds keep their numbers; a text inserted in the middle would shift the rest.
    static const QStringList texts = {
        tr("<wrong variable type: byte>"),
        tr("<wrong variable type: word>"),
        tr("<wrong variable type: long>"),
        tr("<wrong variable type: real>"),
        QString(),
        tr("<wrong variable type: fifo of byte>"),
        tr("<wrong variable type: fifo of word>"),
        tr("<wrong variable type: fifo of long>"),
        QString(),
        tr("<no such value>"),
        tr("<variable not initialized>"),
        tr("<wrong security code>"),
        tr("<out of bounds>"),
        tr("<syntax error in expression>"),
        tr("<undefined symbol %1>"),
    };
    return kind >= 0 && kind < texts.size() ? texts.at(kind) : tr("<unknown error>");
}

void OrvanViewString::applyStyle()
{
    // The colours go into the sheets as fixed names, so the fields do not follow a theme change
    // until this runs again.
    const QString background = QStringLiteral("QLineEdit{background-color:%1;}").arg(Theme::windowColor().name());
    ui->currentLengthLineEdit->setStyleSheet(background);
    ui->maxLengthLineEdit->setStyleSheet(background);
    ui->errorLineEdit->setStyleSheet(QStringLiteral("QLineEdit { color: %1; }").arg(Theme::errorColor().name()));
}

StringViewState OrvanViewString::viewSettings() const
{
    // The edit texts are stored beside the histories because typed text need not have entered a
    // history yet. The last request is not part of the state.
    StringViewState state;
    state.nameHistory = InputHistory::entries(m_nameComboBox);
    state.nameText = m_nameComboBox->currentText();
    state.useMaxLength = m_useMaxLengthCheckBox->isChecked();
    state.startHistory = InputHistory::entries(m_startComboBox);
    state.startText = m_startComboBox->currentText();
    state.lengthHistory = InputHistory::entries(m_lengthComboBox);
    state.lengthText = m_lengthComboBox->currentText();
    state.wholeString = m_wholeStringCheckBox->isChecked();
    state.path = m_viewer.saveDirectory();
    state.fileFilter = m_viewer.fileFilterIndex();
    return state;
}

void OrvanViewString::addNameToHistory(const QString &name)
{
    InputHistory::moveToTop(m_nameComboBox, name);
}

void OrvanViewString::showError(const QString &text)
{
    m_errorLineEdit->setText(text);
    m_errorLineEdit->show();
}

// A start index that is not a decimal number is refused rather than read from index 0; with
// the whole string the start is not used.
void OrvanViewString::readRequest()
{
    const bool wholeString = m_wholeStringCheckBox->isChecked();
    const QString startText = m_startComboBox->currentText();
    quint32 start = 0;
    const bool startIsNumber = InputHistory::parseDecimal(startText, start);
    // A blank start passes and counts as 0, while "abc" stops here before any history is touched.
    if (!wholeString && !startText.trimmed().isEmpty() && !startIsNumber) {
        showError(tr("The start \"%1\" is not a decimal number from 0 to 4294967295").arg(startText));
        setBusy(false);
        return;
    }
    InputHistory::moveToTop(m_nameComboBox, m_nameComboBox->currentText());
    if (!wholeString) {
        InputHistory::moveToTop(m_startComboBox, startText);
        InputHistory::moveToTop(m_lengthComboBox, m_lengthComboBox->currentText());
    }
    quint32 length = 0;
    if (!InputHistory::parseDecimal(m_lengthComboBox->currentText(), length))
        length = 0;
    // A blank or unreadable length has become 0 and is refused. With the whole string the 0 is let
    // through and goes out with the request.
    if (length == 0 && !wholeString) {
        showError(tr("Please choose a length greater than 0"));
        setBusy(false);
        return;
    }
    // The refusals above return before this point, so they leave the displayed characters and the
    // request that a reload repeats as they were.
    m_viewer.setObsolete();
    m_lastName = m_nameComboBox->currentText();
    m_lastStart = startIsNumber ? start : 0;
    m_lastLength = length;
    m_lastUseMaxLength = m_useMaxLengthCheckBox->isChecked();
    m_lastWholeString = wholeString;
    emit signalEvaluateString(m_lastName, m_lastStart, m_lastLength, m_lastUseMaxLength, m_lastWholeString);
}

void OrvanViewString::on_readButton_clicked()
{
    if (m_busy)
        emit signalAbort();
    else
        readRequest();
}

void OrvanViewString::slotNameComboBoxReturnPressed()
{
    // No check of m_busy is made for Return: setBusy(true) disables the three boxes, so they take
    // no key presses during a read.
    readRequest();
}

void OrvanViewString::slotStartComboBoxReturnPressed()
{
    readRequest();
}

void OrvanViewString::slotLengthComboBoxReturnPressed()
{
    readRequest();
}

void OrvanViewString::slotReload()
{
    m_viewer.setObsolete();
    emit signalEvaluateString(m_lastName, m_lastStart, m_lastLength, m_lastUseMaxLength, m_lastWholeString);
}

void OrvanViewString::slotConnected(bool isConnected)
{
    // Only recorded here; the next setStringResult uses it to decide on reload. The read button
    // and the inputs are not changed.
    m_connected = isConnected;
}

void OrvanViewString::on_wholeStringCheckBox_stateChanged(int state)
{
    if (state == Qt::Unchecked) {
        m_startComboBox->setEnabled(true);
        m_lengthComboBox->setEnabled(true);
    } else if (state == Qt::Checked) {
        m_startComboBox->setEnabled(false);
        m_lengthComboBox->setEnabled(false);
    }
}

void OrvanViewString::setBusy(bool busy)
{
    m_busy = busy;
    m_readButton->setText(busy ? tr("Abort") : tr("Read"));
    // m_lastLength starts at 0, so before the first accepted read there is nothing to reload.
    m_viewer.setReloadEnabled(!busy && m_lastLength != 0);
    // Start and length stay disabled after a read while the whole string is ticked; enabling them
    // with the other inputs would undo what the check box slot did.
    const bool partInputs = !busy && !m_wholeStringCheckBox->isChecked();
    for (QWidget *input : std::initializer_list<QWidget *>{m_nameComboBox, m_useMaxLengthCheckBox, m_wholeStringCheckBox,
                                                           m_currentLengthLineEdit, m_maxLengthLineEdit})
        input->setEnabled(!busy);
    m_startComboBox->setEnabled(partInputs);
    m_lengthComboBox->setEnabled(partInputs);
}

void OrvanViewString::setInputsEnabled(bool enabled)
{
    for (QWidget *input : std::initializer_list<QWidget *>{m_readButton, m_nameComboBox, m_useMaxLengthCheckBox,
                                                           m_wholeStringCheckBox, m_currentLengthLineEdit,
                                                           m_maxLengthLineEdit})
        input->setEnabled(enabled);
    const bool partInputs = enabled && !m_wholeStringCheckBox->isChecked();
    m_startComboBox->setEnabled(partInputs);
    m_lengthComboBox->setEnabled(partInputs);
    if (m_lastLength != 0)
        m_viewer.setReloadEnabled(enabled);
}

void OrvanViewString::setStringResult(const QString &expression, const QString &text, int length, int maxLength,
                                      int offset)
{
    addNameToHistory(expression);
    m_errorLineEdit->hide();
    m_currentLengthLineEdit->setText(QString::number(length));
    m_maxLengthLineEdit->setText(QString::number(maxLength));
    // Latin-1 gives one byte per character, which keeps the viewer's addresses equal to character
    // positions.
    m_viewer.setData(text.toLatin1(), static_cast<quint32>(offset));
    if (m_lastLength != 0)
        m_viewer.setReloadEnabled(m_connected);
}

void OrvanViewString::setResult(const QString &expression, int value, int kind, const QString &argument)
{
    Q_UNUSED(value);
    // Empties the lengths and the characters, but also hides the error field, so showError has to
    // come after it. The expression is passed to the name history although it failed.
    setStringResult(expression, QString(), 0, 0, 0);
    QString text = errorText(kind);
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    // Calling arg on a text without a placeholder makes Qt print a warning. Kind 14 with the
    // argument "abc" gives "<undefined symbol abc>".
    if (text.contains(placeholder))
        text = text.arg(argument);
    showError(text);
    setBusy(false);
}

void OrvanViewString::setRealResult(const QString &, double)
{
}

void OrvanViewString::setFifoResult(const QString &, const QByteArray &, int)
{
}

void OrvanViewString::slotSetObsolete()
{
    m_viewer.setObsolete();
}
