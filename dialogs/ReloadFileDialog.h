#pragma once

#include <QDialog>

namespace Ui {
class ReloadFileDialog;
}

// Asks what to do with one file changed outside; the caller keeps one dialog for a whole check.
// exec gives 1 Yes, 2 Yes to all, 3 No, 4 No to all, 0 when closed otherwise.
class ReloadFileDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ReloadFileDialog(QWidget *parent);
    ~ReloadFileDialog() override;

    void setInfoText(const QString &text);

private slots:
    void on_ReloadButton_clicked();
    void on_ReloadAllButton_clicked();
    void on_NoButton_clicked();
    void on_NoToAllButton_clicked();

private:
    Ui::ReloadFileDialog *ui;
};
