/*
 * Builds small include trees, converts them into per-top-file lists and compares the outcome as
 * short strings or counts. Two tests pass hand-made nodes straight to the static conversion. The
 * last one reads its nodes from a Qt model, runs the converter on the thread pool and waits for
 * its signal. All tests share one temporary directory, so a file created by one test is still
 * there for the next.
 */
#include "TestTimeouts.h"
#include "compiler/preprocessor/IncludeFileTree.h"
#include "views/ProjectTreeToListConverter.h"

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

namespace {

ProjectTreeNode node(const QString &name, const QString &path, QVector<ProjectTreeNode> children = {},
                     const QString &statusTip = {}, const QString &toolTip = {})
{
    ProjectTreeNode n;
    n.name = name;
    n.path = path;
    n.children = std::move(children);
    n.statusTip = statusTip;
    n.toolTip = toolTip;
    return n;
}

// Each group as "top: a, b [W tip]" with the paths' last two parts.
QStringList describe(const ProjectTreeToListConverter::Result &list)
{
    // Two parts keep equal file names apart: d/a.inc and e/a.inc would both read "a.inc"
    // otherwise.
    auto shortPath = [](const QString &path) { return path.section(QLatin1Char('/'), -2); };
    QStringList lines;
    for (const ProjectListGroup &group : list) {
        QStringList files;
        for (const ProjectListEntry &entry : group.files)
            files << shortPath(entry.path) + (entry.warned ? QStringLiteral(" [W ") + entry.toolTip + QLatin1Char(']') : QString());
        // A group without files still gives a line, ending in a colon and a space, as in
        // "empty.orv: ".
        lines << group.name + QStringLiteral(": ") + files.join(QStringLiteral(", "));
    }
    return lines;
}

} // namespace

// The conversion of the include tree into the sorted list's content, on plain data.
class TestProjectTreeToListConverter : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Creates an empty file, with its folders, so that the path exists on disk and can be made
    // canonical.
    QString file(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        return path;
    }

private slots:
    void eachFileOnceFirstOccurrenceWins()
    {
        const QString a = file("d/a.inc");
        const QString b = file("d/b.inc");
        const QString c = file("d/c.inc");
        const QString other = file("e/a.inc");
        const QVector<ProjectTreeNode> tree{
            node("main.orv", file("d/main.orv"),
                 {node("b.inc", b, {node("a.inc", a, {node("c.inc", c)})}),
                  // Again, in another spelling of the same file: skipped with what lies below it.
                  node("A.INC", m_dir.filePath("d/../d/A.INC"), {node("x.inc", file("d/x.inc"))}, "Warning",
                       "Warning: This file is already included"),
                  node("a.inc", other, {}, "Warning", "Warning: This filename is not unique")}),
            // Another top file gets its own list, even of the same files.
            node("second.orv", file("d/second.orv"), {node("c.inc", c)}),
            node("empty.orv", file("d/empty.orv")),
        };
        // The expected order is depth first: b.inc, then a.inc and c.inc nested below it, then
        // e/a.inc. The last has a known name but another path, so it stays and keeps its warning.
        QCOMPARE(describe(ProjectTreeToListConverter::convert(tree)),
                 (QStringList{"main.orv: d/b.inc, d/a.inc, d/c.inc, e/a.inc [W Warning: This filename is not unique]",
                              "second.orv: d/c.inc", "empty.orv: "}));
    }

    // The names used here must not be passed to file() by any test, or they would exist in the
    // shared directory.
    void missingFilesStayApart()
    {
        // Files that are gone have no canonical path: two of them must not count as one.
        const QVector<ProjectTreeNode> tree{node("m.orv", m_dir.filePath("m.orv"),
                                                 {node("gone1.inc", m_dir.filePath("gone1.inc")),
                                                  node("gone2.inc", m_dir.filePath("gone2.inc")),
                                                  node("gone1.inc", m_dir.filePath("./gone1.inc"))})};
        const auto list = ProjectTreeToListConverter::convert(tree);
        QCOMPARE(list.size(), 1);
        // Three nodes give two entries, because "./gone1.inc" counts as a repeat of gone1.inc even
        // without a file on disk.
        QCOMPARE(list.at(0).files.size(), 2);
    }

    void runsOnThePoolFromAModelCopy()
    {
        QStandardItemModel model;
        auto *top = new QStandardItem("t.orv");
        top->setData(file("t.orv"), IncludeFileTree::PathRole);
        auto *include = new QStandardItem("i.inc");
        include->setData(file("i.inc"), IncludeFileTree::PathRole);
        include->setData(QStringLiteral("Warning"), Qt::StatusTipRole);
        // The tip speaks of a repeat, yet the path occurs once below this top file, so the entry
        // is expected to stay, marked as warned.
        include->setData(QStringLiteral("Warning: This file is already included"), Qt::ToolTipRole);
        top->appendRow(include);
        model.appendRow(top);

        // The test holds its own reference, so the result can still be read once the pool has
        // deleted the converter.
        auto result = std::make_shared<ProjectTreeToListConverter::Result>();
        // treeOf reads the model here, on the test's thread, before the pool starts.
        auto *converter = new ProjectTreeToListConverter(ProjectTreeToListConverter::treeOf(model), result);
        // The pool deletes the converter after its run, so the pointer must not be used once it is
        // started.
        QVERIFY(converter->autoDelete());
        bool finished = false;
        // Connected before the start, or a quick run could finish unheard. With this as context, a
        // signal from a pool thread is queued to the test's thread, where the wait below processes
        // it.
        connect(converter, &ProjectTreeToListConverter::signalProjectTreeToListConverterFinished, this,
                [&finished] { finished = true; });
        QThreadPool::globalInstance()->start(converter);
        QTRY_VERIFY_WITH_TIMEOUT(finished, scaledTimeout(10000));
        // i.inc lies directly in the temporary directory, whose generated name is therefore the
        // first of the two path parts.
        QCOMPARE(describe(*result), (QStringList{"t.orv: " + QFileInfo(m_dir.path()).fileName()
                                                 + "/i.inc [W Warning: This file is already included]"}));
    }
};

QTEST_MAIN(TestProjectTreeToListConverter)
#include "tst_projecttreetolistconverter.moc"
