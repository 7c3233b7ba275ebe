/*
 * Limits both fields to integers and converts their texts only when the caller asks for the
 * numbers.
 */
#include "views/BmpSizeDialog.h"

#include "ui_BmpSizeDialog.h"

#include <QIntValidator>

BmpSizeDialog::BmpSizeDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::BmpSizeDialog)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The dialog is the validators' parent and deletes them.
    ui->widthLineEdit->setValidator(new QIntValidator(this));
    ui->heightLineEdit->setValidator(new QIntValidator(this));
}

BmpSizeDialog::~BmpSizeDialog()
{
    delete ui;
}

int BmpSizeDialog::bitmapWidth() const
{
    // toInt() also gives 0 for a lone minus sign.
    return ui->widthLineEdit->text().toInt();
}

int BmpSizeDialog::bitmapHeight() const
{
    return ui->heightLineEdit->text().toInt();
}
