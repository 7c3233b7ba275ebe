#pragma once

#include "PaintRecorder.h"
#include "app/SettingsStore.h"
#include "app/settings/IdeSettings.h"
#include "app/settings/SettingsDocument.h"
#include "views/MemoryViewer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

// What the tests of the views that read the module's memory do with the views' input boxes, see
// in their viewers and find of their state after a restart.

inline QStringList comboItems(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Replaces the box's text by typing: keys reach the box, which hands them to its line edit, as
// they do from the keyboard.
inline void typeInto(QComboBox *box, const QString &text)
{
    box->lineEdit()->clear();
    QTest::keyClicks(box, text);
}

// Bytes out of date are drawn in the disabled text colour.
inline bool greyed(MemoryViewer *viewer)
{
    const PaintRecord record = recordPaint(viewer->viewport());
    return !record.texts.isEmpty()
           && record.texts.first().pen == viewer->viewport()->palette().color(QPalette::Disabled, QPalette::WindowText);
}

// The workspace as the settings file gives it back after it was written, as the next start reads it.
inline void throughSettingsFile(const WorkspaceSettings &written, WorkspaceSettings &read)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("ide.xml"));
    IdeSettings settings;
    QVERIFY(SettingsStore::saveDocument(file, SettingsDocument::build(settings, written)));
    QDomDocument document;
    QVERIFY(SettingsStore::loadDocument(file, document));
    SettingsDocument::read(document, settings, read);
}
