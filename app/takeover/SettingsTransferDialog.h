#pragma once

#include "app/SettingsStore.h"

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

// Lets the user take over the settings of an earlier version or of any settings file, or
// start with the defaults. It only chooses; start-up loads, filters and writes the settings.
class SettingsTransferDialog : public QDialog
{
    Q_OBJECT
public:
    SettingsTransferDialog(const QList<SettingsFileEntry> &entries, QWidget *parent = nullptr);

    QString selectedFilePath() const;
    bool takeOverFilesAndWindows() const;
    bool takeOverComPortAndSecurityCode() const;

public slots:
    void slotSelectionChanged();
    void slotChooseFile();

protected:
    // The file picker; a test replaces it.
    virtual QString askFileName();
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateCheckText();
    void fitHeight();

    QList<SettingsFileEntry> m_entries;
    QString m_chosenFilePath;
    QRadioButton *m_versionRadio;
    QListWidget *m_versionList;
    QRadioButton *m_fileRadio;
    QPushButton *m_chooseFileButton;
    QLabel *m_chosenFileLabel;
    QRadioButton *m_defaultsRadio;
    QCheckBox *m_takeOverFilesCheck;
    QCheckBox *m_takeOverComPortCheck;
    QLabel *m_checkLabel;
    QDialogButtonBox *m_buttons;
};
