#pragma once

#include <QDialog>

namespace Ui {
class EraseModeDialog;
}

// Asks how much of the module's flash to erase. exec gives 1 for the complete flash, 2 for the
// used sectors only, 0 for Cancel, Escape or closing the window.
class EraseModeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EraseModeDialog(QWidget *parent);
    ~EraseModeDialog() override;

private slots:
    void on_cancelEraseButton_clicked();
    void on_completeButton_clicked();
    void on_sectorsButton_clicked();

private:
    Ui::EraseModeDialog *ui;
};
