/*
 * Turns what is typed into the dialog into a line number counted from 1 and emits it. Setters and
 * mode changes go through refreshLabels, so the limits shown fit the current line, line count and
 * mode. Cancelling emits the current line through the same signal, and none of the slots hides the
 * dialog.
 */
#include "editor/GoToWindow.h"

#include "ui_GoToWindow.h"

#include <QRegularExpression>

GoToWindow::GoToWindow(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::GoToWindow>())
{
    ui->setupUi(this);
    connect(ui->goToLineEdit, &QLineEdit::textChanged, this, &GoToWindow::slotGoToLineEnditTextChanged);
    connect(ui->goButton, &QPushButton::clicked, this, &GoToWindow::slotGoButtonPressed);
    connect(ui->cancelButton, &QPushButton::clicked, this, &GoToWindow::slotCloseGoToWindowRequested);
    connect(ui->ChangeGoToModeGroup, &QButtonGroup::idClicked, this, &GoToWindow::slotRadioButtonsChanged);
    // Closing the dialog with Escape takes the same path as the Cancel button.
    connect(this, &QDialog::rejected, this, &GoToWindow::slotCloseGoToWindowRequested);
    refreshLabels();
}

GoToWindow::~GoToWindow() = default;

void GoToWindow::setCurrentLine(qint64 line)
{
    currentLine = line + 1;
    refreshLabels();
}

void GoToWindow::setLineCount(qint64 count)
{
    lineCount = count;
    refreshLabels();
}

void GoToWindow::focusLineEdit()
{
    ui->goToLineEdit->setFocus();
}

bool GoToWindow::offsetMode() const
{
    return ui->offsetRadioButton->isChecked();
}

void GoToWindow::refreshLabels()
{
    ui->currentLineLabel->setText(QString::number(currentLine));
    if (offsetMode()) {
        ui->limitLabel->setText(tr("upwards: %1 downwards: %2").arg(currentLine - 1).arg(lineCount - currentLine));
        ui->GoUpOrDownBox->show();
    } else {
        ui->limitLabel->setText(QString::number(lineCount));
        ui->GoUpOrDownBox->hide();
    }
}

void GoToWindow::slotGoToLineEnditTextChanged(const QString &text)
{
    static const QRegularExpression nonDigits(QStringLiteral("[^0-9]*"));
    const int cursor = ui->goToLineEdit->cursorPosition();
    QString digits = text;
    digits.remove(nonDigits);
    if (digits == text)
        return;
    const int removed = text.size() - digits.size();
    // Setting the text emits textChanged again; that nested call finds only digits and returns.
    // The cursor is put back afterwards: "12a3" with the cursor at 3 becomes "123" with it at 2.
    ui->goToLineEdit->setText(digits);
    ui->goToLineEdit->setCursorPosition(qMax(0, cursor - removed));
}

void GoToWindow::slotGoButtonPressed()
{
    const QString text = ui->goToLineEdit->text();
    if (text.isEmpty()) {
        ui->goToLineEdit->setFocus();
        return;
    }
    // At most fifteen digits: the number and the offsets below stay within 64 bits.
    qint64 line = text.toLongLong();
    if (offsetMode())
        line = ui->goUpRadioButton->isChecked() ? currentLine - line : currentLine + line;
    ui->goToLineEdit->clear();
    line = qMax<qint64>(line, 1);
    line = qMin(line, lineCount);
    emit signalGoToLine(line);
}

void GoToWindow::slotCloseGoToWindowRequested()
{
    ui->goToLineEdit->clear();
    emit signalGoToLine(currentLine);
}

void GoToWindow::slotRadioButtonsChanged()
{
    refreshLabels();
    ui->goToLineEdit->selectAll();
    ui->goToLineEdit->setFocus();
}
