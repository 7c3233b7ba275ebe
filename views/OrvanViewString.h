/*
 * Joins a set of input boxes to a memory viewer by way of signals and the result interface. The
 * view evaluates nothing itself: signalEvaluateString hands out the request, and the answer is
 * delivered by a call to one of the result methods. setBusy and setInputsEnabled let the caller
 * lock the inputs meanwhile.
 */
#pragma once

#include "app/settings/ViewStates.h"
#include "views/EvaluateExpressionInterface.h"
#include "views/MemoryViewer.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace Ui {
class OrvanViewString;
}

// The string view: reads a string variable of the stopped program, whole or a part from a start
// index, and shows its current and declared lengths and its characters, the viewer's address
// column counting character positions. Results arrive through the evaluation interface.
class OrvanViewString : public QWidget, public EvaluateExpressionInterface
{
    Q_OBJECT
public:
    OrvanViewString(const StringViewState &state, bool connected, QWidget *parent = nullptr);
    ~OrvanViewString() override;

    StringViewState viewSettings() const;
    void addNameToHistory(const QString &name);
    void setBusy(bool busy);
    void setInputsEnabled(bool enabled);
    void applyStyle();

    // A plain value counts as a failure here: kind selects the error text and argument fills its
    // placeholder.
    void setResult(const QString &expression, int value, int kind, const QString &argument) override;
    void setRealResult(const QString &expression, double value) override;
    void setStringResult(const QString &expression, const QString &text, int length, int maxLength,
                         int offset) override;
    void setFifoResult(const QString &expression, const QByteArray &data, int kind) override;

signals:
    void signalError(QString errMsg);
    void signalWarning(QString errMsg);
    // With wholeString set, a start that is not a number goes out as 0 and length may be 0 too.
    void signalEvaluateString(QString name, quint32 start, quint32 length, bool useMaxLength, bool wholeString);
    void signalAbort();

public slots:
    void slotConnected(bool isConnected);
    void slotSetObsolete() override;
    void slotNameComboBoxReturnPressed();
    void slotStartComboBoxReturnPressed();
    void slotLengthComboBoxReturnPressed();
    void on_readButton_clicked();
    void slotReload();
    void on_wholeStringCheckBox_stateChanged(int state);

private:
    void readRequest();
    void showError(const QString &text);
    static QString errorText(int kind);

    Ui::OrvanViewString *ui;
    MemoryViewer m_viewer;
    QComboBox *m_nameComboBox = nullptr;
    QComboBox *m_startComboBox = nullptr;
    QComboBox *m_lengthComboBox = nullptr;
    QCheckBox *m_useMaxLengthCheckBox = nullptr;
    QCheckBox *m_wholeStringCheckBox = nullptr;
    QPushButton *m_readButton = nullptr;
    QLineEdit *m_currentLengthLineEdit = nullptr;
    QLineEdit *m_maxLengthLineEdit = nullptr;
    QLineEdit *m_errorLineEdit = nullptr;
    // Decides whether a string result enables reload.
    bool m_connected = false;
    // Changed by setBusy alone; a click on the read button aborts while it is true.
    bool m_busy = false;
    // From here to m_lastWholeString: the last accepted request, written together by readRequest
    // and sent again by slotReload.
    QString m_lastName;
    quint32 m_lastStart = 0;
    quint32 m_lastLength = 0;
    bool m_lastUseMaxLength = false;
    bool m_lastWholeString = false;
};
