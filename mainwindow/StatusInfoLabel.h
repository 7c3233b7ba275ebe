#pragma once

#include <QLabel>

// The status bar's information message: whole where the bar has room for it; where it has not,
// shortened in the middle of the file path it names (or of the message), so that its start and
// its end still read, and whole in its tool tip.
class StatusInfoLabel : public QLabel
{
    Q_OBJECT
public:
    explicit StatusInfoLabel(QWidget *parent);

    void setMessage(const QString &text);
    QString message() const { return m_message; }
    // As wide as the whole message, whatever is shown of it now.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int messageWidth() const;
    void fitText();
    // The message in no more than room pixels.
    QString shortened(int room) const;

    QString m_message;
};
