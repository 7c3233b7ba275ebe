#pragma once

#include "views/LevelIcons.h"

#include <QImage>
#include <QTextEdit>

class QAction;
class QMenu;
class QTextTable;

// The information log: one time-stamped row per report, with a warning or error image in front
// of warnings and errors. The last row of the table is always the empty one for the next line.
class OrvanViewTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit OrvanViewTextEdit(QWidget *parent = nullptr);

    void appendLine(const QString &text, int level);
    void applyStyle();
    QString savePath() const { return m_savePath; }
    void setSavePath(const QString &path) { m_savePath = path; }
    int lineCount() const;
    // The text of each log line as it reads on screen, without markup; what a save writes.
    QStringList lines() const;

private slots:
    void slotProvideContextMenu();
    void slotClearInfoDebugWindow();
    void slotSaveInfoDebugWindow();

private:
    void createLogTable();
    void scrollToEnd();
    QMenu *createContextMenu();
    QString startFolderForSave();

    const QImage &levelImage(int level);

    LevelIcons m_levelIcons;
    QImage m_levelImages[2];
    QTextTable *m_logTable = nullptr;
    QString m_savePath;
    QAction *m_clearAction = nullptr;
    QAction *m_saveAction = nullptr;
};
