#pragma once

#include "views/EvaluateExpressionInterface.h"
#include "views/WatchEntry.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>
#include <QVector>

// The list of watched expressions of a debug session: Expression, Value and Type, with one
// child row per character of a string or element of a fifo. Used twice: the quick watch holds
// the one expression last evaluated, the watch a list that always ends with an empty row to
// type a new expression into. Top-level row i belongs to entries[i].
class OrvanViewVariableWatch : public QTreeWidget, public EvaluateExpressionInterface
{
    Q_OBJECT
public:
    OrvanViewVariableWatch(QWidget *parent, bool quickWatch);

    void setRefreshEnabled(bool enabled);
    void applyStyle();

    void setResult(const QString &expression, int value, int kind, const QString &argument) override;
    void setRealResult(const QString &expression, double value) override;
    void setStringResult(const QString &expression, const QString &text, int length, int maxLength,
                         int offset) override;
    void setFifoResult(const QString &expression, const QByteArray &data, int kind) override;

    bool isQuickWatch() const { return m_quickWatch; }
    const QVector<WatchEntry> &entries() const { return m_entries; }
    QMenu *contextMenu() { return &m_menu; }

    QSize sizeHint() const override;

signals:
    void signalRefresh(QVector<QString> expressions);
    void signalEvaluateString(QString expression);

public slots:
    void slotSetObsolete() override;
    void slotProvideContextMenu(QPoint position);
    void slotShowAsHexadecimal();
    void slotShowAsDecimal();
    void slotRefresh();
    void slotDelete();
    void slotClear();
    void slotItemChanged(QTreeWidgetItem *item, int column);
    void slotCopy();
    void slotPaste();
    void slotEvaluateString();
    void slotItemDoubleClicked(QTreeWidgetItem *item, int column);
    void slotItemSelectionChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    static void initTypeTexts();
    static QString typeText(int kind);
    static QString failureText(int kind, const QString &argument);

    template <typename Fill>
    void deliver(const QString &expression, Fill fill, const QString &argument);
    void updateItem(int row, const QString &expression, const QString &value, int kind, const QString &argument);
    void addChildren(QTreeWidgetItem *item, const QStringList &values, const QStringList &oldValues);
    void addEmptyRow();
    void removeRow(int row);
    void setDisplayBase(int base);
    void setItemColour(QTreeWidgetItem *item, const QColor &colour);

    int m_displayBase = 10;
    QMenu m_menu;
    QAction m_refreshAction;
    QAction m_deleteAction;
    QAction m_clearAction;
    QAction m_showAsDecimalAction;
    QAction m_showAsHexadecimalAction;
    QAction m_copyAction;
    QAction m_pasteAction;
    QAction m_evaluateStringAction;
    QVector<WatchEntry> m_entries;
    bool m_quickWatch = false;
    int m_contextRow = -1;
    // The view's own writes to its items must not look like the user's edits.
    int m_writingItems = 0;
};
