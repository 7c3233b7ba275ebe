/*
 * Ends the dialog with a different result code from each button, so the value of exec alone
 * carries the answer.
 */
#include "dialogs/ReloadFileDialog.h"

#include "ui_ReloadFileDialog.h"

#include <QStyle>

ReloadFileDialog::ReloadFileDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ReloadFileDialog)
{
    ui->setupUi(this);
    ui->iconLabel->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
}

ReloadFileDialog::~ReloadFileDialog()
{
    delete ui;
}

void ReloadFileDialog::setInfoText(const QString &text)
{
    ui->InfoLabel->setText(text);
}

void ReloadFileDialog::on_ReloadButton_clicked()
{
    // QDialog itself returns 0 on Escape, so no button may use that code.
    done(1);
}
void ReloadFileDialog::on_ReloadAllButton_clicked()
{
    done(2);
}
void ReloadFileDialog::on_NoButton_clicked()
{
    done(3);
}
void ReloadFileDialog::on_NoToAllButton_clicked()
{
    done(4);
}
