/*
 * Ends the dialog with a separate result code for each button; Cancel gives 0, the value of
 * QDialog::Rejected, just as Escape does.
 */
#include "dialogs/EraseModeDialog.h"

#include "ui_EraseModeDialog.h"

EraseModeDialog::EraseModeDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::EraseModeDialog)
{
    ui->setupUi(this);
}

EraseModeDialog::~EraseModeDialog()
{
    delete ui;
}

void EraseModeDialog::on_cancelEraseButton_clicked()
{
    done(0);
}

void EraseModeDialog::on_completeButton_clicked()
{
    done(1);
}

void EraseModeDialog::on_sectorsButton_clicked()
{
    done(2);
}
