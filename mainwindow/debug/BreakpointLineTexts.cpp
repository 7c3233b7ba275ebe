/*
 * Reads source lines from open editors, makes them fit for one row and stores them in the matching
 * breakpoints. update pairs a breakpoint with an editor by file and calls lineText for the text,
 * writing only what differs.
 */
#include "mainwindow/debug/BreakpointLineTexts.h"

#include "editor/OrvanEditor.h"
#include "platform/ExactCaseFileInfo.h"

#include <QPair>
#include <QRegularExpression>

namespace BreakpointLineTexts {

QString lineText(const OrvanEditor *editor, int line)
{
    constexpr int maxLength = 300;
    if (!editor || line < 0 || line >= editor->lines())
        return QString();
    static const QRegularExpression control(QStringLiteral("[\\x{0000}-\\x{001F}\\x{007F}]"));
    // Control characters go first, since simplified leaves those that are not white space, such as
    // a NUL, in place.
    QString text = editor->text(line).replace(control, QStringLiteral(" ")).simplified();
    if (text.size() > maxLength) {
        text.truncate(maxLength);
        // No half of a character is left at the cut.
        if (text.at(text.size() - 1).isHighSurrogate())
            text.chop(1);
        // A line of 301 characters ends up with 303, or 302 when a surrogate pair was split.
        text += QStringLiteral("...");
    }
    return text;
}

bool update(QList<Breakpoint> &breakpoints, const QList<OrvanEditor *> &editors)
{
    if (breakpoints.isEmpty())
        return false;
    QList<QPair<ExactCaseFileInfo, OrvanEditor *>> open;
    for (OrvanEditor *editor : editors)
        open.append({ExactCaseFileInfo(editor->fileName()), editor});
    bool changed = false;
    for (Breakpoint &entry : breakpoints) {
        if (entry.isRunToCursor())
            continue;
        for (const auto &fileAndEditor : qAsConst(open)) {
            if (fileAndEditor.first != entry.file())
                continue;
            const QString text = lineText(fileAndEditor.second, entry.line());
            // A line beyond the end keeps the text it had.
            if (entry.line() >= 0 && entry.line() < fileAndEditor.second->lines() && text != entry.lineText()) {
                entry.setLineText(text);
                changed = true;
            }
            // The first editor with the file decides, even when nothing changed.
            break;
        }
    }
    return changed;
}

} // namespace BreakpointLineTexts
