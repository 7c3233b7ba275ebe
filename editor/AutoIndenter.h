#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Re-indents a whole Orvan-BASIC source in one pass from a table of the leading keywords that
// open a block, close one, or do both (as ELSE does).
class AutoIndenter
{
public:
    enum Kind {
        Opens = 0,
        Closes = 1,
        Both = 2
    };

    AutoIndenter() = default;
    AutoIndenter(const QStringList &opening, const QStringList &closing, const QStringList &both, int width,
                 bool lineComments, bool blockComments, bool preprocessor);

    void init(int width, bool lineComments, bool blockComments, bool preprocessor);
    void setKeywords(const QStringList &opening, const QStringList &closing, const QStringList &both);
    void clearKeywords();
    QStringList openingKeywords() const;
    QStringList closingKeywords() const;
    QStringList bothKeywords() const;

    int indentWidth() const;
    void setIndentWidth(int width);
    bool indentLineComments() const;
    void setIndentLineComments(bool on);
    bool indentBlockComments() const;
    void setIndentBlockComments(bool on);
    bool indentPreprocessor() const;
    void setIndentPreprocessor(bool on);

    QString indent(const QString &text, const QString &lineEnd) const;

private:
    QStringList keywordsOfKind(int kind) const;

    QMap<QString, int> keywords;
    int width = 2;
    bool lineComments = true;
    bool blockComments = false;
    bool preprocessor = false;
};
