#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class GoToWindow;
}

// Asks for a line to go to, absolute or as an offset up or down from the cursor line, and
// reports it, limited to the editor's lines, by signalGoToLine.
class GoToWindow : public QDialog
{
    Q_OBJECT
public:
    explicit GoToWindow(QWidget *parent = nullptr);
    ~GoToWindow() override;

    // Line counted from 0.
    void setCurrentLine(qint64 line);
    void setLineCount(qint64 count);
    void focusLineEdit();

signals:
    // Counted from 1.
    void signalGoToLine(qlonglong line);

public slots:
    void slotGoToLineEnditTextChanged(const QString &text);
    void slotGoButtonPressed();
    void slotCloseGoToWindowRequested();
    void slotRadioButtonsChanged();

private:
    void refreshLabels();
    bool offsetMode() const;

    std::unique_ptr<Ui::GoToWindow> ui;
    qint64 currentLine = 1;
    qint64 lineCount = 1;
};
