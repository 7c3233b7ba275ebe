/*
 * Keeps a time-stamped log inside a text edit as a borderless table with an icon column and a text
 * column. The last row is kept empty for the next line: createLogTable makes the first one,
 * appendLine fills it and adds another, and lineCount and lines leave it out. Clearing throws the
 * table away and builds a new one, because the other methods reach the log through m_logTable.
 * Saving writes what lines reads back from the text column.
 */
#include "views/OrvanViewTextEdit.h"

#include "app/theme/Theme.h"

#include <QAction>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextStream>
#include <QTextTable>

OrvanViewTextEdit::OrvanViewTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
    applyStyle();
    createLogTable();
    m_savePath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without this policy QTextEdit would open its own standard menu and the signal connected
    // below would not come.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &OrvanViewTextEdit::slotProvideContextMenu);
    m_clearAction = new QAction(Theme::icon(QStringLiteral(":icons/16x16/delete.png"), QString()), tr("&Clear"), this);
    m_saveAction = new QAction(Theme::icon(QStringLiteral(":icons/16x16/save.png"), QString()), tr("&Save log..."), this);
    connect(m_clearAction, &QAction::triggered, this, &OrvanViewTextEdit::slotClearInfoDebugWindow);
    connect(m_saveAction, &QAction::triggered, this, &OrvanViewTextEdit::slotSaveInfoDebugWindow);
}

int OrvanViewTextEdit::lineCount() const
{
    // The empty last row is not counted: after three appended lines the table has four rows and
    // this gives 3.
    return m_logTable ? m_logTable->rows() - 1 : 0;
}

void OrvanViewTextEdit::createLogTable()
{
    QTextTableFormat format;
    format.setProperty(QTextFormat::FrameBorder, 0);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    m_logTable = cursor.insertTable(1, 2, format);
}

void OrvanViewTextEdit::appendLine(const QString &text, int level)
{
    // The row left empty by the previous call, or by createLogTable for the first line.
    const int row = m_logTable->rows() - 1;
    QTextCursor iconCursor = m_logTable->cellAt(row, 0).firstCursorPosition();
    // Other levels get no icon; the test also keeps the index in levelImage at 0 or 1.
    if (level == 1 || level == 2) {
        const QImage &image = levelImage(level);
        if (!image.isNull())
            iconCursor.insertImage(image);
    }
    QTextCursor textCursor = m_logTable->cellAt(row, 1).firstCursorPosition();
    // The separator's blanks would collapse as HTML; only the message is rich text.
    textCursor.insertText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("  ||  "));
    // The message is parsed as HTML, so a caller that wants a literal "<" or "&" has to escape it.
    textCursor.insertHtml(text);
    m_logTable->appendRows(1);
    scrollToEnd();
}

const QImage &OrvanViewTextEdit::levelImage(int level)
{
    // Each image is rendered on first use and kept. The level must be 1 or higher, as level 1 uses
    // slot 0.
    QImage &image = m_levelImages[level - 1];
    if (image.isNull())
        image = m_levelIcons.icon(level).pixmap(16, 16, QIcon::Normal, QIcon::Off).toImage();
    return image;
}

void OrvanViewTextEdit::scrollToEnd()
{
    // Setting the widget's own cursor makes the view scroll to it; a selection the user had made
    // is dropped.
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
}

void OrvanViewTextEdit::applyStyle()
{
    // Setting a style sheet polishes the view anew even when it is the same one.
    const QString sheet = QStringLiteral("QTextEdit { background-color: %1; color: %2; }")
                              .arg(Theme::baseColor().name(), Theme::textColor().name());
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Theme::baseColor());
    colours.setColor(QPalette::Window, Theme::baseColor());
    colours.setColor(QPalette::Text, Theme::textColor());
    setPalette(colours);
    viewport()->setPalette(colours);
    // Text already in the document carries its own format, so the new colour is merged into all of
    // it. Merging leaves other properties such as bold as they are.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setForeground(Theme::textColor());
    all.mergeCharFormat(format);
}

QMenu *OrvanViewTextEdit::createContextMenu()
{
    // The caller owns the returned menu and has to delete it.
    QMenu *menu = createStandardContextMenu();
    const QList<QAction *> entries = menu->actions();
    if (!entries.isEmpty())
        entries.first()->setIcon(Theme::icon(QStringLiteral(":icons/16x16/copy.png"), QString()));
    QAction *second = entries.size() > 1 ? entries.at(1) : nullptr;
    // Both actions go before the second standard entry, Clear first; with no second entry, nullptr
    // appends them. They belong to this widget, so they outlive each menu and can be inserted
    // again.
    menu->insertAction(second, m_clearAction);
    menu->insertAction(second, m_saveAction);
    // appendLine does not touch the actions, so their state is worked out each time a menu is
    // built.
    const bool hasLines = lineCount() > 0;
    m_clearAction->setEnabled(hasLines);
    m_saveAction->setEnabled(hasLines);
    return menu;
}

void OrvanViewTextEdit::slotProvideContextMenu()
{
    QMenu *menu = createContextMenu();
    menu->exec(QCursor::pos());
    delete menu;
}

void OrvanViewTextEdit::slotClearInfoDebugWindow()
{
    // This also destroys the table that m_logTable points to, so the pointer must not be used
    // until createLogTable has set it again.
    clear();
    m_clearAction->setEnabled(false);
    m_saveAction->setEnabled(false);
    createLogTable();
}

QString OrvanViewTextEdit::startFolderForSave()
{
    if (QFileInfo(m_savePath).isDir())
        return m_savePath;
    // After a save m_savePath names a file, so the path is cut back at each separator until a
    // folder exists. "/data/logs/run.txt" gives "/data/logs/", or "/data/" if logs is gone. The
    // separator stays in the prefix, so a root folder remains valid.
    for (int i = m_savePath.size() - 1; i >= 0; --i) {
        const QChar c = m_savePath.at(i);
        if (c != QLatin1Char('/') && c != QLatin1Char('\\'))
            continue;
        const QString prefix = m_savePath.left(i + 1);
        if (QFileInfo(prefix).isDir())
            return m_savePath = prefix;
    }
    return m_savePath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QStringList OrvanViewTextEdit::lines() const
{
    // Read from the text column alone: the plain text of the whole document would also hold one
    // line per image cell, made of the image's placeholder character.
    QStringList result;
    for (int row = 0; row + 1 < m_logTable->rows(); ++row) {
        const QTextTableCell cell = m_logTable->cellAt(row, 1);
        QTextCursor cursor = cell.firstCursorPosition();
        // Selects the content of this one cell, from its first to its last position.
        cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        QString text = cursor.selectedText();
        text.replace(QChar::Nbsp, QLatin1Char(' '));
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        // A table inside a message (the module's status) marks its cells with the frame
        // characters; each cell reads as a line of its own.
        text.replace(QChar(0xFDD0), QLatin1Char('\n'));
        text.replace(QChar(0xFDD1), QLatin1Char('\n'));
        // One message can give several lines: "a", two line breaks and "b" become "a" after the
        // time stamp and then "b", as the empty piece between them is dropped.
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            if (!line.isEmpty())
                result.append(line);
        }
    }
    return result;
}

void OrvanViewTextEdit::slotSaveInfoDebugWindow()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save log"), startFolderForSave(),
                                                      tr("Text files (*.txt) ;; All files (*.*)"));
    if (path.isEmpty())
        return;
    // Written beside the target and renamed over it at the end: a failed write leaves an
    // earlier log of that name as it was.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (written) {
        QTextStream stream(&file);
        for (const QString &line : lines())
            stream << line << "\n";
        // The stream buffers its text, so it must be flushed before its status is read and the
        // file is committed. If the status is bad, commit is not called and the target stays
        // untouched.
        stream.flush();
        written = stream.status() == QTextStream::Ok && file.commit();
    }
    if (!written) {
        QMessageBox box(QMessageBox::Warning, tr("Error"), tr("Save log \"%1\" failed.").arg(path), QMessageBox::Ok, this);
        // A chosen name that looks like markup is shown as written.
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    // Reached only after a successful save; the next dialog starts in this file's folder.
    m_savePath = path;
}
