#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Texts of the link, debugger and loader error codes and of the module's own error codes,
// translated for the current language; the runtime-error texts are always English.
class ErrorCodes : public QObject
{
    Q_OBJECT
public:
    static QString errorText(int code);
    // code: two hexadecimal digits and "H", as the state machine reports it; a code without a
    // text of its own gives "unknown module error <code>".
    static QString moduleErrorText(const QString &code);
};

const QStringList &moduleRuntimeErrorTexts();
// Numbers outside the list give its last entry.
QString moduleRuntimeErrorText(int number);
