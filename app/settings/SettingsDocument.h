#pragma once

#include "app/settings/IdeSettings.h"
#include "app/settings/WorkspaceSettings.h"

#include <QDomDocument>
#include <QDomElement>

// The settings file's XML form: the sections the main window writes and how each key is read
// back, with its fall-back when missing. Numbers that do not parse read as 0; numbers that do
// not fit their field keep the fall-back rather than wrap.
namespace SettingsDocument {

void appendTextElement(QDomDocument &document, QDomElement &parent, const QString &name, const QString &text);
void writeKeywordStyles(QDomDocument &document, QDomElement &parent, const QString &section,
                        const SyntaxStyleList &styles);
void readKeywordStyles(const QDomElement &parent, const QString &section, SyntaxStyleList &styles);

// A whole document, stamped with the version and the save date.
QDomDocument build(const IdeSettings &settings, const WorkspaceSettings &workspace);
// Sections that are missing leave what they would set as it was; what was read is validated
// (validateSettings), so every reader of the record finds it in range.
void read(const QDomDocument &document, IdeSettings &settings, WorkspaceSettings &workspace);
// Whether read takes the COM port from the document, empty or not.
bool namesComPort(const QDomDocument &document);

} // namespace SettingsDocument
