#pragma once

#include <QDialog>

namespace Ui {
class BmpSizeDialog;
}

// Asks for the width and height in pixels of a bitmap saved from the memory viewer.
class BmpSizeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BmpSizeDialog(QWidget *parent = nullptr);
    ~BmpSizeDialog() override;

    // The typed numbers; 0 when a field is empty.
    int bitmapWidth() const;
    int bitmapHeight() const;

private:
    Ui::BmpSizeDialog *ui;
};
