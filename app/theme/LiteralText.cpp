#include "app/theme/LiteralText.h"

#include <QTextDocument>

QString LiteralText::forAutoText(const QString &text)
{
    // Blanks stay unbreakable, so that a tip wraps no more than the plain text would.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}
