#pragma once

#include <QLabel>
#include <QString>
#include <QTextDocument>

// What a widget shows of a text it was given, read as plain text. A label, a message box or a
// tool tip that takes the text for markup shows it without its tags: a name that should read as
// written then reads otherwise.
inline QString shownText(const QString &text, Qt::TextFormat format = Qt::AutoText)
{
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

inline QString shownText(const QLabel *label)
{
    return shownText(label->text(), label->textFormat());
}
