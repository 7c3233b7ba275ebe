/*
 * Lists the files with all of them selected and keeps the names chosen when a button is clicked,
 * for the caller to fetch through selectedFiles.
 */
#include "dialogs/SaveFilesOnCloseDialog.h"

#include "ui_SaveFilesOnCloseDialog.h"

#include <QPushButton>

SaveFilesOnCloseDialog::SaveFilesOnCloseDialog(QWidget *parent, const QStringList &files, const QString &infoText)
    : QDialog(parent)
    , ui(new Ui::SaveFilesOnCloseDialog)
{
    ui->setupUi(this);
    ui->infoText->setText(infoText);
    ui->buttonBox->button(QDialogButtonBox::Ignore)->setText(tr("Discard changes"));
    ui->buttonBox->button(QDialogButtonBox::Save)->setText(tr("Save selected"));
    ui->listWidget->addItems(files);
    ui->listWidget->selectAll();
}

SaveFilesOnCloseDialog::~SaveFilesOnCloseDialog()
{
    delete ui;
}

void SaveFilesOnCloseDialog::on_listWidget_itemSelectionChanged()
{
    // Saving an empty selection would do nothing, so the button needs at least one file.
    ui->buttonBox->button(QDialogButtonBox::Save)->setEnabled(!ui->listWidget->selectedItems().isEmpty());
}

void SaveFilesOnCloseDialog::on_buttonBox_clicked(QAbstractButton *button)
{
    // Cleared first, so any button other than the two save buttons leaves the list empty.
    m_selectedFiles.clear();
    const QDialogButtonBox::StandardButton which = ui->buttonBox->standardButton(button);
    // Selecting everything lets both save buttons share the loop below.
    if (which == QDialogButtonBox::SaveAll)
        ui->listWidget->selectAll();
    if (which == QDialogButtonBox::SaveAll || which == QDialogButtonBox::Save) {
        for (const QListWidgetItem *item : ui->listWidget->selectedItems())
            m_selectedFiles << item->text();
    }
}
