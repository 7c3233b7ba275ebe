#include "mainwindow/OrvanIDE.h"

#include "app/AppConstants.h"
#include "app/SettingsStore.h"
#include "app/settings/SettingsDocument.h"
#include "editor/KeywordTable.h"
#include "mainwindow/DockViews.h"
#include "platform/ExactCaseFileInfo.h"
#include "views/OrvanViewTextEdit.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

// The settings file: read once while the window is built, written when it closes.

bool OrvanIDE::saveSettings()
{
    WorkspaceSettings workspace = m_workspace;
    const QRect frame = normalGeometry();
    workspace.geometry = WindowGeometry{frame.x(), frame.y(), frame.width(), frame.height(), isMaximized()};
    const OrvanViewTextEdit *log = m_docks->infoDebugView();
    workspace.hasLogSavePath = log != nullptr;
    if (log)
        workspace.logSavePath = log->savePath();
    workspace.editorFiles = editorFilesState();
    IdeSettings settings = m_settings;
    settings.comPort = m_currentComPort.isEmpty() ? m_settings.comPort : m_currentComPort;
    workspace.breakpoints.clear();
    for (int i = 0; i < m_control.breakpoints.size(); ++i) {
        const Breakpoint &b = m_control.breakpoints.at(i);
        if (b.isRunToCursor())
            continue;
        workspace.breakpoints << StoredBreakpoint{i, QDir::toNativeSeparators(b.file().absoluteFilePath()), b.line(),
                                                  b.isEnabled(), b.passCount(), b.lineText()};
    }
    m_settingsError.clear();
    if (!SettingsStore::saveDocument(SettingsStore::xmlFilePath(), SettingsDocument::build(settings, workspace),
                                     &m_settingsError)) {
        logInfo(m_settingsError, true, 2);
        return false;
    }
    return true;
}

// A window stored on a screen that is gone or smaller than it was is pulled back into reach.
void OrvanIDE::fitGeometry(const WindowGeometry &stored)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableVirtualGeometry();
    const int width = qMin(stored.width, area.width());
    const int height = qMin(stored.height, area.height());
    int left = qMax(stored.x, area.left());
    int top = qMax(stored.y, area.top());
    if (left > area.right())
        left = area.right() - width;
    if (top > area.bottom())
        top = area.bottom() - height;
    setGeometry(left, top, width, height);
    move(left, top);
    if (stored.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void OrvanIDE::loadSettings()
{
    QDir().mkpath(QFileInfo(SettingsStore::xmlFilePath()).absolutePath());
    QDomDocument document;
    const QString path = SettingsStore::currentFilePath();
    if (!path.isEmpty() && SettingsStore::loadDocument(path, document) && SettingsStore::isSettingsDocument(document)) {
        SettingsDocument::read(document, m_settings, m_workspace);
        if (OrvanViewTextEdit *log = m_docks->infoDebugView(); log && m_workspace.hasLogSavePath)
            log->setSavePath(m_workspace.logSavePath);
        m_currentComPort = m_settings.comPort;
        if (!document.documentElement().firstChildElement(QStringLiteral("Geometry")).isNull())
            fitGeometry(m_workspace.geometry);
        m_autoIndenter.setIndentWidth(m_settings.indentWidth);
        m_autoIndenter.setIndentLineComments(m_settings.indentLineComments);
        m_autoIndenter.setIndentBlockComments(m_settings.indentBlockComments);
        m_autoIndenter.setIndentPreprocessor(m_settings.indentPreprocessor);
        m_control.breakpoints.clear();
        for (const StoredBreakpoint &stored : m_workspace.breakpoints) {
            Breakpoint b(ExactCaseFileInfo(stored.filePath), stored.line);
            b.setEnabled(stored.enabled);
            b.setPassCount(stored.passCount);
            b.setLineText(stored.lineText);
            m_control.breakpoints << b;
        }
    }
    readKeywordTable();
}

void OrvanIDE::readKeywordTable()
{
    const QString name = AppConstants::keywordTableFileName;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        logInfo(tr("Cannot open %1. Please reinstall OrvanIDE.").arg(name), true, 2);
        m_autoIndenter.setKeywords({}, {}, {});
        return;
    }
    const KeywordTable table = ::readKeywordTable(file);
    if (table.errorCount > 0)
        logInfo(tr("%1 Error(s) reading %2. Please reinstall OrvanIDE.").arg(table.errorCount).arg(name), true, 2);
    m_autoIndenter.setKeywords(table.opening, table.closing, table.both);
}
