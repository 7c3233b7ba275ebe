#pragma once

#include <QDialog>
#include <QStringList>

class QAbstractButton;
namespace Ui {
class SaveFilesOnCloseDialog;
}

// Asks which of the modified files to save before they are closed.
class SaveFilesOnCloseDialog : public QDialog
{
    Q_OBJECT
public:
    SaveFilesOnCloseDialog(QWidget *parent, const QStringList &files, const QString &infoText);
    ~SaveFilesOnCloseDialog() override;

    QStringList selectedFiles() const { return m_selectedFiles; }

private slots:
    void on_listWidget_itemSelectionChanged();
    void on_buttonBox_clicked(QAbstractButton *button);

private:
    Ui::SaveFilesOnCloseDialog *ui;
    QStringList m_selectedFiles;
};
