#include "OrvanIDE.h"

#include "OrvanViewTextEdit.h"
#include "SettingsDocument.h"
#include "SettingsStore.h"

#include <QDir>

void OrvanIDE::validateSettings()
{
    ::validateSettings(m_settings);
}

bool OrvanIDE::saveSettings()
{
    WorkspaceSettings workspace = m_workspace;
    const QRect frame = normalGeometry();
    workspace.geometry = WindowGeometry{frame.x(), frame.y(), frame.width(), frame.height(), isMaximized()};
    workspace.hasLogSavePath = m_infoDebugView != nullptr;
    if (m_infoDebugView)
        workspace.logSavePath = m_infoDebugView->savePath();
    IdeSettings settings = m_settings;
    settings.comPort = m_currentComPort.isEmpty() ? m_settings.comPort : m_currentComPort;
    workspace.breakpoints.clear();
    for (int i = 0; i < m_breakpoints.size(); ++i) {
        const Breakpoint& b = m_breakpoints.at(i);
        if (b.isRunToCursor())
            continue;
        workspace.breakpoints << StoredBreakpoint{i, QDir::toNativeSeparators(b.file().absoluteFilePath()), b.line(),
                                                  b.isEnabled(), b.passCount(), b.lineText()};
    }
    QString error;
    if (!SettingsStore::saveDocument(SettingsStore::xmlFilePath(), SettingsDocument::build(settings, workspace), &error)) {
        logInfo(error, true, 2);
        return false;
    }
    return true;
}

void OrvanIDE::loadSettings()
{
    QDomDocument document;
    if (!SettingsStore::loadDocument(SettingsStore::xmlFilePath(), document)
        || !SettingsStore::isSettingsDocument(document))
        return;
    const QRect frame = geometry();
    m_workspace.geometry = WindowGeometry{frame.x(), frame.y(), frame.width(), frame.height(), false};
    SettingsDocument::read(document, m_settings, m_workspace);
    if (m_infoDebugView && m_workspace.hasLogSavePath)
        m_infoDebugView->setSavePath(m_workspace.logSavePath);
    m_currentComPort = m_settings.comPort;
    const WindowGeometry& g = m_workspace.geometry;
    setGeometry(g.x, g.y, g.width, g.height);
    if (g.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    m_breakpoints.clear();
    for (const StoredBreakpoint& stored : m_workspace.breakpoints) {
        Breakpoint b(QFileInfo(stored.filePath), stored.line);
        b.setEnabled(stored.enabled);
        b.setPassCount(stored.passCount);
        b.setLineText(stored.lineText);
        m_breakpoints << b;
    }
}
