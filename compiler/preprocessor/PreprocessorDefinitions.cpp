// The "#DEFINE", "#UNDEF" and conditional directives of the preprocessor.
#include "preprocessor/Preprocessor.h"
#include "preprocessor/PreprocessorTexts.h"
#include "preprocessor/PreprocessorWords.h"

// Handles a definition line, and treats every keyword other than "#DEFINE" as an undefine. Each
// way out, the early returns included, emits exactly one empty line in place of the directive. A
// warning leaves the returned status at the PpOk text; errors replace it.
QString Preprocessor::handleDefinition(const QString &line)
{
    QString status = m_texts[PpOk];
    const QStringList words = splitWords(line);
    const QString keyword = words.value(0).toUpper();
    bool inString = false;
    if (words.size() < 2) {
        status = errorStatus(m_texts[PpMissingArgument] + words.value(0));
    } else if (MacroTable::tokenize(words.at(1), inString).size() >= 2) {
        status = errorStatus(m_texts[PpInvalidDefineNameColon] + words.at(1));
    } else if (keyword == QLatin1String("#DEFINE")) {
        const QString name = words.at(1).toUpper();
        QString value = QStringLiteral("1");
        if (words.size() > 2) {
            // The name is looked for behind the keyword, wherever the keyword stands.
            const int keywordEnd = line.indexOf(words.at(0)) + words.at(0).size();
            // Searching from the keyword's end matters for short names: in "#define E 5" a search
            // ignoring case from the start would hit the "e" at index 2. From index 7 it finds the
            // name at 8, and the value becomes "5".
            const int nameAt = line.indexOf(words.at(1), keywordEnd, Qt::CaseInsensitive);
            value = line.mid(nameAt + words.at(1).size()).trimmed();
        }
        QString buffer;
        QStringView substituted;
        // Macros in the value are replaced now, while the directive is handled, so the table
        // receives the finished value and not the text as written.
        switch (m_macros.substitute(value, inString, buffer, substituted)) {
        case MacroTable::Done:
            break;
        case MacroTable::TooLong:
            emitEmptyLine();
            return errorStatus(m_texts[PpLineTooLong]);
        case MacroTable::Recursion:
            emitEmptyLine();
            return errorStatus(m_texts[PpDefineRecursion]);
        }
        const QString prepared = m_macros.evaluateExpression(substituted.toString()).trimmed();
        if (m_macros.isDefined(name)) {
            // The first definition stays in force. The comparison uses the substituted and
            // evaluated value, so repeating a definition with the same result passes silently.
            if (m_macros.value(name) != prepared)
                reportWarning(m_texts[PpIgnoringRedefinition] + name);
        } else if (name.contains(QLatin1Char('"'))) {
            status = errorStatus(m_texts[PpInvalidDefineName]);
        } else {
            m_macros.define(name, prepared);
            if (m_macros.refersTo(prepared, name))
                status = errorStatus(m_texts[PpDefineRecursion]);
        }
    } else if (words.size() > 2) {
        status = errorStatus(m_texts[PpTooManyArguments] + QLatin1String("#undef"));
    } else if (!m_macros.undefine(words.at(1).toUpper())) {
        reportWarning(words.at(1).toUpper() + m_texts[PpNotDefined]);
    }
    emitEmptyLine();
    return status;
}

// Keeps m_conditions as a stack of open conditionals and m_inactiveConditions as the number of its
// entries that are not active. Every change of an entry's active flag has to adjust that count, or
// it no longer matches the stack.
QString Preprocessor::handleCondition(const QStringList &words)
{
    QString status = m_texts[PpOk];
    const QString keyword = words.first().toUpper();
    const bool takesName = keyword == QLatin1String("#IFDEF") || keyword == QLatin1String("#IFNDEF") || keyword == QLatin1String("#ELIF");
    if (takesName && words.size() < 2) {
        status = errorStatus(m_texts[PpMissingArgument] + keyword);
    } else if (words.size() > (takesName ? 2 : 1)) {
        status = errorStatus(m_texts[PpTooManyArguments] + keyword);
    } else if (keyword == QLatin1String("#IFDEF") || keyword == QLatin1String("#IFNDEF")) {
        const QString symbol = words.at(1).toUpper();
        // Comparing the two booleans serves both keywords: for an undefined name, "#IFNDEF" gives
        // false == false, so its branch is taken.
        const bool taken = m_macros.isDefined(symbol) == (keyword == QLatin1String("#IFDEF"));
        m_conditions.push_back({taken, taken, false, m_files.back().path, m_files.back().lineIndex});
        m_inactiveConditions += taken ? 0 : 1;
    } else if (m_conditions.empty()) {
        status = errorStatus(keyword + m_texts[PpWithoutIfdef]);
    } else if (keyword == QLatin1String("#ENDIF")) {
        // The entry's share of the count must be read before the pop removes it.
        m_inactiveConditions -= m_conditions.back().active ? 0 : 1;
        m_conditions.pop_back();
    } else {
        ConditionEntry &entry = m_conditions.back();
        const bool wasActive = entry.active;
        if (entry.elseSeen) {
            status = errorStatus(m_texts[keyword == QLatin1String("#ELIF") ? PpFalseElif : PpFalseElse]);
        } else if (keyword == QLatin1String("#ELIF")) {
            if (entry.matched)
                entry.active = false;
            else
                entry.active = entry.matched = m_macros.isDefined(words.at(1).toUpper());
        } else {
            // "#ELSE" is active only if no earlier branch matched. With A undefined and B defined,
            // "#IFDEF A", "#ELIF B", "#ELSE" gives inactive, active, inactive.
            entry.active = !entry.matched;
            entry.matched = true;
            entry.elseSeen = true;
        }
        // Going from active to inactive adds 1, the reverse subtracts 1. A rejected "#ELIF" or
        // "#ELSE" left the entry alone and adds 0.
        m_inactiveConditions += int(wasActive) - int(entry.active);
    }
    emitEmptyLine();
    return status;
}
