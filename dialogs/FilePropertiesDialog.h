#pragma once

#include <QDialog>

class QFileInfo;
class QFormLayout;

// Shows what the file system knows about one file: its name, folder, size, dates, owner and
// permissions. Read once when the dialog opens.
class FilePropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    FilePropertiesDialog(const QString &fileName, QWidget *parent);

    // The shown value of a row, by the row's object name ("name", "folder", "size", "modified",
    // "created", "owner", "permissions").
    QString value(const QString &row) const;

private:
    void addRow(const QString &row, const QString &label, const QString &text);
    static QString permissionText(const QFileInfo &info);

    QFormLayout *form;
};
