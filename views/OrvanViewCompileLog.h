#pragma once

#include "views/CompileMessage.h"
#include "views/LevelIcons.h"
#include "views/TextWidths.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QSet>
#include <QTimer>

class QAction;
class QMenu;

// The messages of the last compile, one painted row each: an icon for warnings and errors, then
// the line, the file name and the text in three columns. Rows arrive while the compiler runs,
// so the column widths grow with each row instead of being measured over all rows at paint.
class OrvanViewCompileLog : public QAbstractScrollArea
{
    Q_OBJECT
public:
    OrvanViewCompileLog();
    ~OrvanViewCompileLog() override;

    void addMessage(const QString &message, int errorNumber, const QString &filename, int lineNumber,
                    int messageType);
    void clear();
    QList<CompileMessage> messagesForFile(const QString &path) const;

    const QList<CompileMessage> &messages() const { return m_messages; }
    // The selected row indices in ascending order.
    QList<int> selectedRows() const;

    QSize sizeHint() const override;

signals:
    // A file and a line counted from 0 to be shown in the editor.
    void signalDoubleClick(QString filename, int lineNumber);

public slots:
    void slotCompileMessage(QString message, int errorNumber, QString filename, int lineNumber, int messageType);
    void slotAdjustContent();
    void slotProvideContextMenu(const QPoint &pos);
    void slotScrollTimer();
    void slotSelectAll();
    void slotCopyWhole();
    void slotCopyMessage();
    void slotShowInEditor();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int rowHeight() const { return m_fontHeight + m_lineSpacing; }
    int rowAt(const QPoint &position) const;
    bool rowExists(int row) const { return row >= 0 && row < m_messages.size(); }
    void extendSelection(int row);
    void setCopyEnabled(bool enabled);
    void updateContentWidth();
    QString lineText(const CompileMessage &row) const;

    QList<CompileMessage> m_messages;
    const int m_columnGapChars = 5;
    const int m_lineSpacing = 5;
    int m_charWidth = 0;
    int m_fontHeight = 0;
    int m_fontDescent = 0;
    LevelIcons m_levelIcons;
    int m_visibleRows = 0;
    int m_firstVisibleRow = 0;
    int m_lastVisibleRow = -1;
    int m_hoveredRow = -1;
    // The widest text of each column over all rows, kept as rows arrive.
    int m_lineColumnWidth = 0;
    int m_fileColumnWidth = 0;
    int m_messageColumnWidth = 0;
    const TextWidths m_textWidths;
    int m_contentWidth = 0;
    bool m_adjusting = false;
    int m_anchorRow = 0;
    QSet<int> m_selectedRows;
    QSet<int> m_savedSelection;
    bool m_dragging = false;
    QTimer m_scrollTimer;
    int m_scrollStep = 0;
    int m_pressX = 0;
    int m_pressY = 0;
    QAction *m_copyWholeAction = nullptr;
    QAction *m_copyMessageAction = nullptr;
    QAction *m_selectAllAction = nullptr;
    QAction *m_showInEditorAction = nullptr;
    QMenu *m_copyMenu = nullptr;
};
