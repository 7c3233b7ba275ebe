#pragma once

#include "compiler/preprocessor/IncludeFileTree.h"
#include "platform/ExactCaseFileInfo.h"
#include "views/ProjectTreeToListConverter.h"

#include <QModelIndex>
#include <QSplitter>
#include <QStringList>
#include <memory>

class QAction;
class QComboBox;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

// The include tree of every top source file the user puts into the project, as the
// preprocessor finds it, or the same content as a sorted list: each top file with the files it
// includes, once each. The trees come from one preprocessor job at a time on the thread pool.
class OrvanViewProject : public QSplitter
{
    Q_OBJECT
public:
    static constexpr int FilePathRole = IncludeFileTree::PathRole;

    OrvanViewProject(const QStringList &includePaths, const QString &currentEditorFileName,
                     const QString &lastDirectory, QWidget *parent = nullptr);
    ~OrvanViewProject() override;

    void setIncludePaths(const QStringList &paths);
    // Every file of the include tree once (letter case ignored), a file before its includes.
    QStringList projectFiles() const;

public slots:
    void slotUpdateOrAddFileToView(const QString &file);
    void slotUpdateOrAddFilesToView(const QStringList &orvFileList);
    void slotUpdateCurrentEditorFilename(const QString &filename);
    void slotUpdateFilePath(const QString &filePath);

signals:
    void signalPreprocInfo(QString file, int type);
    void signalProjectViewPreprocessorError(QString msg, int type);
    void signalProjectViewPreprocessorFinished(QString file, int errCnt);
    void signalProjectViewNodeClicked(QString absoluteFilePath);
    void signalAskForAllOrvFiles();
    void signalUpdateProjectViewForCurrentFile();
    void signalUpdateLastOpenedFile(QString filePath);
    void signalCodeNavigatorRequested(const QString &fileName);

protected:
    // The "Add file..." dialog; tests answer it here.
    virtual QStringList askOpenFiles(const QString &caption, const QString &folder, const QString &filter);

private slots:
    void on_actionAddCurrentEditorFile();
    void on_actionAddAll();
    void on_actionAddExternalFile();
    void on_actionRefreshSelected();
    void on_actionRefreshAll();
    void on_actionRemoveSelected();
    void on_actionClear();
    void slotCodeNavigatorRequested();
    void slotCustomMenuRequested();
    void slotPreprocessorMessage(QString msg, int errNo, QString file, int line, int type);
    void slotPreprocessorFinished(int errCnt, int warningCnt);
    void slotListModelFinished(const ProjectTreeToListConverter::Result &result);
    void slotViewStyleChanged(int index);
    void slotTreeViewNodeDoubleClicked(const QModelIndex &idx);

private:
    // What a running preprocessor job writes to: it outlives the view while the job runs.
    struct JobSlot
    {
        char breakFlag = 0;
        QStandardItem *rootItem = nullptr;
        ~JobSlot();
    };

    QAction *newAction(const QString &text, void (OrvanViewProject::*slot)(), bool addToView);
    void processNextFile();
    void enqueue(const QStringList &files);
    void setBusy(bool on);
    void insertRootItem(QStandardItem *root);
    void markWarnings(QStandardItem *root);
    void startListConversion();
    QStandardItemModel *currentModel() const;
    void showModel(QStandardItemModel *model);
    static void clearModel(QStandardItemModel *model);
    QStringList selectedTopLevelFiles() const;

    QComboBox *viewStyleBox = nullptr;
    QTreeView *treeView = nullptr;
    QStandardItemModel *treeModel = nullptr;
    QStandardItemModel *listModel = nullptr;
    QAction *actionAddCurrentEditorFile = nullptr;
    QAction *actionAddAll = nullptr;
    QAction *actionAddExternalFile = nullptr;
    QAction *actionRefreshSelected = nullptr;
    QAction *actionRefreshAll = nullptr;
    QAction *actionCodeNavigator = nullptr;
    QAction *actionRemoveSelected = nullptr;
    QAction *actionClear = nullptr;

    int viewStyle = 0;
    bool busy = false;
    // The first entry is the file of the running job. Files added while the view is busy wait
    // here for the next job.
    QStringList pendingFiles;
    QStringList includePaths;
    ExactCaseFileInfo currentEditorFile;
    QString lastDirectory;
    std::shared_ptr<JobSlot> jobSlot;
};
