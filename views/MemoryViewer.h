#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QPalette>
#include <QStaticText>
#include <QStringList>
#include <QTimer>
#include <QVector>

class QAction;

// A read-only viewer of one block of bytes read from the module: per line of 16 bytes the
// address, the bytes in hexadecimal and the bytes as characters. Bytes are selected with the
// mouse in either column, copied, and the whole block is saved in one of four formats. Only
// the lines on screen (and one more) are converted, so scrolling costs the same for any size.
class MemoryViewer : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum FileFilter {
        FilterBinary = 0,
        FilterHex = 1,
        FilterAsciiHex = 2,
        FilterBitmap = 3,
    };

    explicit MemoryViewer(QWidget *parent = nullptr);

    void setData(const QByteArray &data, quint32 startAddress);
    void setObsolete();
    void setReloadEnabled(bool enabled);
    QString saveDirectory() const { return m_saveDirectory; }
    void setSaveDirectory(const QString &directory) { m_saveDirectory = directory; }
    int fileFilterIndex() const { return m_fileFilterIndex; }
    void setFileFilterIndex(int index) { m_fileFilterIndex = index; }

    QSize sizeHint() const override;

signals:
    // A line for the information log, which reads markup: the names in it are escaped.
    void signalError(QString errMsg);
    void signalReload();

public slots:
    void slotSaveInFile();
    void slotProvideContextMenu(QPoint position);
    void slotScrollTimer();
    void slotSelectAll();
    void slotCopy();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The questions of "Save in file...", replaceable where no one can answer a dialog. The
    // target: false when cancelled, else the file and the chosen filter's position in
    // nameFilters() (-1 for none of them). The bitmap's size: false when cancelled.
    virtual bool askSaveTarget(QString &file, int &filterIndex);
    virtual bool askBitmapSize(int &width, int &height);

private:
    enum class Column {
        Hex,
        Character,
    };

    void computeMetrics();
    void adjustContent();
    QByteArray readData(qint64 start, qint64 count) const;
    qint64 byteIndexAt(int x, int y) const;
    int availableHeight() const;
    int contentX(const QMouseEvent *event) const;
    void setSelectionValid(bool valid);
    void clampSelection();
    void saveBitmap(class QSaveFile &file, const QByteArray &bytes);

    QByteArray m_data;
    quint32 m_startAddress = 0;
    int m_charWidth = 1;
    int m_lineHeight = 1;
    int m_descent = 0;
    int m_ascent = 0;
    QFont m_cellFont;
    QVector<QStaticText> m_hexCells;
    QVector<QStaticText> m_characterCells;
    qint64 m_firstVisibleByte = 0;
    qint64 m_lastVisibleByte = -1;
    int m_visibleRows = 0;
    QByteArray m_windowBytes;
    QPalette::ColorGroup m_colorGroup = QPalette::Disabled;

    qint64 m_anchor = 0;
    qint64 m_cursor = 0;
    bool m_selectionValid = false;
    Column m_selectionColumn = Column::Hex;
    bool m_selecting = false;
    int m_pressX = 0;
    int m_pressY = 0;
    int m_moveX = 0;
    int m_moveY = 0;
    int m_scrollStep = 0;
    QTimer m_scrollTimer;

    QAction *m_saveAction = nullptr;
    QAction *m_reloadAction = nullptr;
    QAction *m_selectAllAction = nullptr;
    QAction *m_copyAction = nullptr;

    QStringList m_nameFilters;
    int m_fileFilterIndex = 0;
    QString m_saveDirectory;
};
