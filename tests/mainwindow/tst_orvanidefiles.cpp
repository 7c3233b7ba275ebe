/*
 * Drives the main window through opening, saving, closing, reloading, printing and editing files,
 * then checks the bytes on the disk, the tab titles and the questions put to the user. ScriptedIDE
 * overrides the window's prompts: a test queues the answers first, triggers a menu action by its
 * object name, and then reads what was asked. The small guard classes change a mount or the
 * effective user for the length of a scope, so that writes fail for root too. The tests share one
 * home and one folder of files for the whole run, while init() removes the stored settings before
 * each test, so a window does not start from what an earlier one left.
 */
#include "FileSizeLimit.h"
#include "HostileFiles.h"
#include "IsolatedHome.h"
#include "PageAccess.h"
#include "PipeWatchdog.h"
#include "TestTimeouts.h"
#include "WindowTestFiles.h"
#include "app/SettingsStore.h"
#include "editor/AutoIndenter.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/OrvanIDE.h"
#include "views/OrvanViewTextEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// Root writes read-only files whatever their mode; a read-only bind mount of the folder stops
// root too, as a write-protected disk would. The mount goes with the object.
class ReadOnlyFolder
{
public:
    // Mounts the folder onto itself and then makes that mount read-only. Construction does not
    // report failure, so the caller has to ask isReadOnly() before relying on it.
    explicit ReadOnlyFolder(const QString &folder)
        : path(QFile::encodeName(folder))
    {
        // The bind gives the folder a mount of its own, so the read-only flag set next falls on
        // this folder and not on the whole file system it lies in.
        mounted = ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0;
        // Linux ignores the read-only flag on the call that creates a bind mount; it takes a
        // second call, a remount of the bind, to set it.
        if (mounted
            && ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            ::umount2(path.constData(), MNT_DETACH);
            // A bind that stayed writable has just been undone, so a true value here means that
            // both steps worked and that the destructor has one mount to remove.
            mounted = false;
        }
    }
    ~ReadOnlyFolder()
    {
        // MNT_DETACH takes the mount out of the folder tree even while something in it is still
        // open; a plain unmount would fail as busy and leave the folder read-only.
        if (mounted)
            ::umount2(path.constData(), MNT_DETACH);
    }
    bool isReadOnly() const { return mounted; }

private:
    // The path in the file system's encoding, kept because the destructor has to name the same
    // mount point again.
    QByteArray path;
    bool mounted = false;
};

// A disk of a few kilobytes (a small memory file system on the folder), which fills up as a
// real one does; root alone may make one. It goes with the object.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &folder)
        : path(QFile::encodeName(folder))
    {
        // The user is tested first, so an ordinary user does not even try to mount. A successful
        // mount hides what the folder held before, so files for the small disk must be written
        // after this object exists.
        mounted = geteuid() == 0 && ::mount("tmpfs", path.constData(), "tmpfs", 0, "size=16k,mode=0700") == 0;
    }
    ~SmallDisk()
    {
        // The files on the disk live in memory and go with the mount; the folder shows its former
        // contents again.
        if (mounted)
            ::umount2(path.constData(), MNT_DETACH);
    }
    bool isMounted() const { return mounted; }

private:
    QByteArray path;
    bool mounted = false;
};

// While it lives, the process acts on files as the user "nobody" (root only); otherwise as
// itself. Root could write into any folder.
class ActingAsNobody
{
public:
    // Changes the effective ids and leaves the saved ones, which is what lets the destructor
    // become root again.
    ActingAsNobody()
    {
        // The group first: once the user is no longer root, it could not be changed.
        switched = geteuid() == 0 && ::setegid(65534) == 0;
        // With the user unchanged the group is put back as well, so the process does not go on
        // half switched. The flag stays true then, and the destructor merely sets ids that already
        // hold.
        if (switched && ::seteuid(65534) != 0)
            (void)::setegid(0);
    }
    ~ActingAsNobody()
    {
        // The user comes back first, the reverse of the constructor. A failure ends the whole run,
        // since later tests would otherwise go on with the wrong rights and fail for reasons of
        // their own.
        if (switched && (::seteuid(0) != 0 || ::setegid(0) != 0))
            qFatal("cannot act as root again");
    }

private:
    bool switched = false;
};

// The main window with scripted answers: every question it asks is recorded and answered
// from a queue, so the tests see what the user would have been asked.
class ScriptedIDE : public OrvanIDE
{
public:
    ScriptedIDE()
        : OrvanIDE(QString())
    { }

    // Taken from the front, one for each question. An answer left over goes to the next question,
    // so a test queues exactly as many as it expects to be asked.
    QList<QMessageBox::StandardButton> answers;
    // Each entry is "title|text", the form in which the tests compare it.
    QStringList questions;
    // Used up one per save dialog; with none left the dialog counts as cancelled.
    QStringList saveNames;
    // Where each save dialog would have started.
    QStringList saveStarts;
    // True makes the list of unsaved files answer "cancel", whatever was chosen in it.
    bool cancelFileList = false;
    // "Save all": every listed file; otherwise filesToSave.
    bool chooseAllListed = false;
    // Left empty with chooseAllListed false, it stands for closing without saving anything.
    QStringList filesToSave;
    // The list from the latest question alone; fileListQuestions tells how often it was asked.
    QStringList listedFiles;
    int fileListQuestions = 0;
    // The document name the printer carried when the window asked for settings, kept even if
    // printing is then refused.
    QString printedDocument;
    QString printTo;

protected:
    QMessageBox::StandardButton askUser(QMessageBox::Icon, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton) override
    {
        questions << title + QLatin1Char('|') + text;
        // The queued answer is returned without checking that the question offers such a button.
        if (!answers.isEmpty())
            return answers.takeFirst();
        // An unexpected question must not block the run: a plain message is confirmed, anything
        // else is cancelled, and the entry in questions gives it away to the test.
        return (buttons & QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Cancel;
    }
    QString askSaveFileName(const QString &start) override
    {
        // Recorded before the answer is looked up, so a cancelled dialog still shows where it
        // would have started.
        saveStarts << start;
        return saveNames.isEmpty() ? QString() : saveNames.takeFirst();
    }
    QStringList askOpenFileNames(const QString &) override { return {}; }
    bool askFilesToSave(const QStringList &files, const QString &, QStringList &chosen) override
    {
        ++fileListQuestions;
        listedFiles = files;
        // The choice is filled in even when the question is cancelled; the return value alone
        // tells the window to stop.
        chosen = chooseAllListed ? files : filesToSave;
        return !cancelFileList;
    }
    // Prints into the PDF file printTo; nothing when it is empty.
    bool askPrintSettings(QPrinter &printer, bool) override
    {
        // Read before the output settings are changed below, so it is the name the window itself
        // set.
        printedDocument = printer.docName();
        if (printTo.isEmpty())
            return false;
        // Output to a PDF file needs no printer on the machine that runs the tests.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printTo);
        return true;
    }
};

// Qt Test runs the private slots in the order of their declaration, and a slot with a "_data"
// partner once for each of its rows. Each test makes its own window, but the files in m_files
// outlast it, so tests use names of their own, rewrite the file or remove it first.
class TestOrvanIDEFiles : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QTemporaryDir m_files;

    // Creates or overwrites a file under m_files and returns its full path, or an empty string if
    // it cannot be opened. A folder within the name must already exist.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        // An earlier test may have left a file of this name read-only, and an ordinary user could
        // not open it for writing then. For a name that does not exist yet the call fails, which
        // does not matter here.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        // The bytes may still sit in the buffer after this; the file is closed when it goes out of
        // scope, so they are written by the time the caller gets the path.
        file.write(bytes);
        return path;
    }

    static QByteArray readFile(const QString &path) { return WindowTestFiles::read(path); }

    static EditorTabWidget *tabs(OrvanIDE &window)
    {
        return window.findChild<EditorTabWidget *>(QStringLiteral("editorsTabWidget"));
    }

    // The name has to be that of an existing action, as the result of the search is used
    // unchecked. The action's slots run within the call, so a test can check their effect on the
    // next line.
    static void trigger(OrvanIDE &window, const char *name)
    {
        window.findChild<QAction *>(QLatin1String(name))->trigger();
    }

    // Sends real key events, so the text goes in where the cursor stands. After a load that is the
    // start of the file, which is why the tests expect typed text in front of the old.
    static void type(OrvanEditor *editor, const QString &text)
    {
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_files.isValid());
        // Has to happen before the first window is made, so that the run works on the temporary
        // home and not on the user's own settings.
        useIsolatedHome(m_home);
    }

    // A window reopens the editors the previous one left open; each test starts with none.
    void init()
    {
        QFile::remove(SettingsStore::xmlFilePath());
    }

    void editAndSaveKeepBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("note");
        // The bytes e4, f6 and fc do not form valid UTF-8, so this row shows that they come back
        // as single bytes and are not converted.
        QTest::newRow("latin-1, CR LF") << QByteArray("Dim a\r\nPrint \xe4\xf6\xfc\r\n") << QString();
        QTest::newRow("utf-8 bytes, LF") << QByteArray("Print \"\xc3\xa4\"\nEnd\n") << QString();
        // CR LF, LF and a lone CR in one text, with no line end after the last line. The note is
        // what the log must say about it; the other rows expect no such message.
        QTest::newRow("mixed line ends") << QByteArray("a\r\nb\nc\rd")
                                         << QStringLiteral("has mixed line ends; they are kept as they are.");
    }

    void editAndSaveKeepBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, note);
        const QString path = writeFile(QStringLiteral("keep.orv"), bytes);
        ScriptedIDE window;
        window.show();
        QVERIFY(window.loadFile(path, 0));
        QCOMPARE(tabs(window)->count(), 1);
        QCOMPARE(tabs(window)->tabText(0), QStringLiteral("keep.orv"));
        auto *logView = window.findChild<OrvanViewTextEdit *>();
        QVERIFY(logView);
        const QString log = logView->toPlainText();
        // Checked both ways: the message appears for mixed line ends and stays away when the row
        // has no note.
        QCOMPARE(log.contains(QStringLiteral("mixed line ends")), !note.isEmpty());
        if (!note.isEmpty())
            QVERIFY2(log.contains(note), qPrintable(log));
        OrvanEditor *editor = window.currentEditor();
        QVERIFY(editor->lexerHighlighting());
        type(editor, QStringLiteral("x"));
        type(editor, QStringLiteral("y"));
        QCOMPARE(tabs(window)->tabText(0), QStringLiteral("keep.orv*"));

        trigger(window, "actionSave_file");
        // The two typed letters come first and the rest is unchanged byte for byte: the mixed row
        // ends up as "xya", CR LF, "b", LF, "c", CR, "d".
        QCOMPARE(readFile(path), QByteArray("xy") + bytes);
        QCOMPARE(tabs(window)->tabText(0), QStringLiteral("keep.orv"));
        QVERIFY(!editor->isTextModified());
        QCOMPARE(window.questions, QStringList());
    }

    void saveAsOrvSwitchesHighlightingOn()
    {
        ScriptedIDE window;
        trigger(window, "actionNew_file");
        OrvanEditor *editor = window.currentEditor();
        QVERIFY(editor);
        // An unnamed editor has no file ending to go by; highlighting comes with the name chosen
        // in the save dialog.
        QVERIFY(!editor->lexerHighlighting());
        type(editor, QStringLiteral("Print 1"));
        const QString path = m_files.filePath(QStringLiteral("saved.orv"));
        QFile::remove(path);
        // One name for one dialog. The second save further down finds the queue empty, which is
        // how that dialog is cancelled.
        window.saveNames << path;
        trigger(window, "actionSave_file");
        QCOMPARE(readFile(path), QByteArray("Print 1"));
        QVERIFY(editor->lexerHighlighting());
        QCOMPARE(tabs(window)->tabText(0), QStringLiteral("saved.orv"));
        QCOMPARE(window.currentFileName(), path);

        // A cancelled save dialog saves nothing and says nothing.
        trigger(window, "actionNew_file");
        type(window.currentEditor(), QStringLiteral("z"));
        trigger(window, "actionSave_file");
        QVERIFY(window.currentEditor()->isTextModified());
        QCOMPARE(window.questions, QStringList());
    }

    // A save writes a new file and puts it in the old one's place: the new one takes the old
    // one's mode and owner, whoever saves it. Root may write a read-only file and another
    // user's file; both stay as they were.
    void savingKeepsModeAndOwner_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::newRow("private") << 0600 << false;
        QTest::newRow("executable script") << 0755 << false;
        QTest::newRow("group may read, others nothing") << 0640 << false;
        QTest::newRow("read-only") << 0444 << false;
        // The mode has four octal digits: the leading 2 is the set-group-id bit, which the
        // comparison at the end covers too.
        QTest::newRow("another user's, set-group-id") << 02664 << true;
    }

    void savingKeepsModeAndOwner()
    {
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        // 0200 is the owner's write bit: 0444 lacks it and is skipped for an ordinary user, while
        // 0640 has it and runs for everyone.
        if ((otherOwner || !(mode & 0200)) && ::geteuid() != 0)
            QSKIP("only root saves a read-only file or another user's file");
        const QString path = writeFile(QStringLiteral("modes.orv"), "old");
        const QByteArray name = QFile::encodeName(path);
        if (otherOwner)
            QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        // Set after the owner, because a change of owner can clear the set-id bits.
        QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
        struct stat before
        {
        };
        QCOMPARE(::stat(name.constData(), &before), 0);
        ScriptedIDE window;
        QVERIFY(window.loadFile(path, 0));
        type(window.currentEditor(), QStringLiteral("new "));

        trigger(window, "actionSave_file");
        QCOMPARE(window.questions, QStringList());
        QCOMPARE(readFile(path), QByteArray("new old"));
        struct stat after
        {
        };
        QCOMPARE(::stat(name.constData(), &after), 0);
        // The mask drops the file type and keeps the permission, set-id and sticky bits. Compared
        // as octal text, a failure prints "640" and not 416.
        QCOMPARE(QString::number(after.st_mode & 07777, 8), QString::number(mode, 8));
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
    }

    // A file the save makes anew gets the mode every new file of the process gets.
    void newFileGetsTheUsualMode()
    {
        // The mask can be read only by setting another one, so it is set to 0 for a moment and put
        // back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ScriptedIDE window;
        trigger(window, "actionNew_file");
        type(window.currentEditor(), QStringLiteral("Print 1"));
        const QString path = m_files.filePath(QStringLiteral("fresh.orv"));
        // With an old file there the save would carry over that file's mode, and the test would
        // not see how a new one is made.
        QFile::remove(path);
        window.saveNames << path;
        trigger(window, "actionSave_file");
        QCOMPARE(readFile(path), QByteArray("Print 1"));
        struct stat made
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &made), 0);
        // With the common mask 022 this expects 0666 & ~022 = 0644.
        QCOMPARE(QString::number(made.st_mode & 07777, 8), QString::number(0666 & ~mask, 8));
        QCOMPARE(made.st_uid, ::geteuid());
    }

    // A new file is saved, at first, outside the program folder: in the user's home before any
    // source folder was used, then in the folder used last, also when closing asks for a name.
    void newFileIsSavedBesideTheSources()
    {
        ScriptedIDE window;
        trigger(window, "actionNew_file");
        type(window.currentEditor(), QStringLiteral("Print 1"));
        // No name is queued, so the dialog is cancelled and the editor stays unnamed; what counts
        // here is the folder it would have started in.
        trigger(window, "actionSave_file");
        QCOMPARE(window.saveStarts.size(), 1);
        // Holds because init() removed the settings: no folder used earlier is remembered.
        QCOMPARE(window.saveStarts.last(), QDir::homePath());
        QVERIFY(window.saveStarts.last() != QCoreApplication::applicationDirPath());

        const QString path = m_files.filePath(QStringLiteral("first.orv"));
        QFile::remove(path);
        window.saveNames << path;
        trigger(window, "actionSave_file");
        QCOMPARE(readFile(path), QByteArray("Print 1"));

        trigger(window, "actionNew_file");
        type(window.currentEditor(), QStringLiteral("Print 2"));
        trigger(window, "actionSave_file");
        // The save of first.orv just before went to this folder, and the next dialog has to start
        // there.
        QCOMPARE(window.saveStarts.last(), m_files.path());
        trigger(window, "actionSave_as");
        QCOMPARE(window.saveStarts.last(), m_files.path());
        const QString unnamed = window.currentEditor()->fileName();
        // Yes to "save before closing" leads an unnamed editor to the save dialog. That one
        // proposes the editor's provisional name inside the folder used last, not the folder alone
        // as above.
        window.answers << QMessageBox::Yes;
        trigger(window, "actionClose_file");
        QCOMPARE(window.saveStarts.last(), QDir(m_files.path()).filePath(unnamed));
    }

    void closingModifiedTabHonoursAnswer_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::newRow("yes saves and closes") << int(QMessageBox::Yes) << false << QByteArray("new old");
        QTest::newRow("no closes unsaved") << int(QMessageBox::No) << false << QByteArray("old");
        QTest::newRow("abort keeps the tab") << int(QMessageBox::Abort) << true << QByteArray("old");
    }

    void closingModifiedTabHonoursAnswer()
    {
        QFETCH(int, answer);
        QFETCH(bool, staysOpen);
        QFETCH(QByteArray, onDisk);
        const QString path = writeFile(QStringLiteral("close.orv"), "old");
        ScriptedIDE window;
        QVERIFY(window.loadFile(path, 0));
        type(window.currentEditor(), QStringLiteral("new "));
        window.answers << QMessageBox::StandardButton(answer);
        trigger(window, "actionClose_file");
        // value(0) gives an empty string when nothing was asked, so the comparison fails with a
        // message where at(0) would stop the run.
        QCOMPARE(window.questions.value(0),
                 QStringLiteral("Save file|File close.orv has been modified. Save before closing?"));
        QCOMPARE(tabs(window)->count(), staysOpen ? 1 : 0);
        QCOMPARE(readFile(path), onDisk);
        // The tab that stays must still hold the edit, not the text from the disk.
        if (staysOpen)
            QCOMPARE(window.currentEditor()->text(), QStringLiteral("new old"));
    }

    void latin1LossIsAskedAbout()
    {
        // A single byte e4, which is the letter "ä" in Latin-1. The euro sign inserted below has
        // no place in that encoding, so the file can no longer be saved as it was read.
        const QString path = writeFile(QStringLiteral("euro.orv"), "\xe4");
        ScriptedIDE window;
        QVERIFY(window.loadFile(path, 0));
        OrvanEditor *editor = window.currentEditor();
        // The insertion leaves the cursor where it was, at the start, so the euro sign comes
        // before the "ä".
        editor->insert(QString(QChar(0x20ac)));

        // Cancelling the question about the loss has to leave both the file and the modified mark
        // alone.
        window.answers << QMessageBox::Cancel;
        trigger(window, "actionSave_file");
        QCOMPARE(window.questions.size(), 1);
        QVERIFY2(window.questions.at(0).contains(QChar(0x20ac)), qPrintable(window.questions.at(0)));
        QCOMPARE(readFile(path), QByteArray("\xe4"));
        QVERIFY(editor->isTextModified());

        // Cancelled there, the tab does not close either.
        window.answers << QMessageBox::Yes << QMessageBox::Cancel;
        trigger(window, "actionClose_file");
        QCOMPARE(tabs(window)->count(), 1);
        QCOMPARE(readFile(path), QByteArray("\xe4"));

        window.answers << QMessageBox::Yes;
        trigger(window, "actionSave_file");
        // After a yes the whole text is written as UTF-8: e2 82 ac for the euro sign, then c3 a4
        // for the letter that was the single byte e4.
        QCOMPARE(readFile(path), QString(QChar(0x20ac)).toUtf8() + QByteArray("\xc3\xa4"));
        QVERIFY(!editor->isTextModified());
    }

    void badFilesAreRefusedWithAMessage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("vanished") << "vanished"
                                  << "does not exist";
        QTest::newRow("folder") << "folder"
                                << "folder";
        QTest::newRow("binary") << "binary"
                                << "binary data";
        QTest::newRow("50 MB") << "large"
                               << "too large";
        // The open of a pipe held the window until some process wrote to it; /dev/zero grew the
        // editor's text for about 50 s.
        QTest::newRow("named pipe") << "pipe"
                                    << "not a regular file";
        QTest::newRow("/dev/null") << "/dev/null"
                                   << "not a regular file";
        QTest::newRow("/dev/zero") << "/dev/zero"
                                   << "not a regular file";
        // An empty editor in place of the file, which a save wrote over it.
        QTest::newRow("a read that fails") << "unreadable" << qt_error_string(EIO);
    }

    void badFilesAreRefusedWithAMessage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // The kind doubles as the file's name. For "vanished" nothing is created there, so this
        // path is the missing file itself.
        QString path = m_files.filePath(kind);
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("binary")) {
            // The length is given because the text holds a NUL, at which a plain literal would
            // end: 7 characters of "Print 1", 3 control bytes and 5 of " tail" make 15.
            path = writeFile(QStringLiteral("binary.orv"), QByteArray("Print 1\0\x01\x02 tail", 15));
        } else if (kind == QLatin1String("large")) {
            path = writeFile(QStringLiteral("large.orv"), QByteArray(50 * 1024 * 1024, 'a'));
        } else if (kind == QLatin1String("pipe")) {
            // Nothing ever writes to this pipe by itself, so an open that waits for a writer would
            // not return.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("unreadable")) {
            QVERIFY(HostileFiles::replaceFile(path, HostileFiles::Replacement::Unreadable));
        } else if (kind.startsWith(QLatin1Char('/'))) {
            path = kind;
        }
        // Made before the file is opened, since an open that blocks holds this thread and no later
        // line would run.
        const PipeWatchdog watchdog(path, scaledTimeout(10000));
        ScriptedIDE window;
        window.show();
        QElapsedTimer clock;
        clock.start();
        // The slot is called by name and runs directly, as window and test share a thread. The
        // time measured below therefore covers the whole attempt; the check here shows just that
        // the slot was found.
        QVERIFY(QMetaObject::invokeMethod(&window, "slotOpenOrGetFocusOfFile", Q_ARG(QString, path)));
        QVERIFY(clock.elapsed() < scaledTimeout(10000));
        QCOMPARE(tabs(window)->count(), 0);
        // One message and no tab: the refusal is told once and leaves no empty editor that a later
        // save could write over the file.
        QCOMPARE(window.questions.size(), 1);
        QVERIFY2(window.questions.at(0).startsWith(QStringLiteral("Error|Loading file \"%1\" failed.").arg(path)),
                 qPrintable(window.questions.at(0)));
        QVERIFY2(window.questions.at(0).contains(reason), qPrintable(window.questions.at(0)));
    }

    // What another program put in the file's place and the editor cannot hold is not read: the
    // user is told and the editor keeps its text. A named pipe held the window in the reload's
    // open; a file of 8 GB (sparse, taking no disk) was read whole, which fails within the
    // address space given here as it fails on a machine whose memory it exceeds; a file with a
    // NUL byte was cut short there, and a read that failed emptied the editor.
    void reloadRefusesWhatTheEditorCannotHold_data()
    {
        using HostileFiles::Replacement;
        QTest::addColumn<Replacement>("replacement");
        QTest::addColumn<qint64>("size");
        QTest::newRow("named pipe") << Replacement::NamedPipe << qint64(0);
        // The cast makes the shift a 64-bit one; 8 << 30 is 8,589,934,592 and does not fit in an
        // int.
        QTest::newRow("8 GB") << Replacement::SparseFile << (qint64(8) << 30);
        QTest::newRow("a NUL byte") << Replacement::NulByte << qint64(0);
        QTest::newRow("a read that fails") << Replacement::Unreadable << qint64(0);
    }

    void reloadRefusesWhatTheEditorCannotHold()
    {
        QFETCH(HostileFiles::Replacement, replacement);
        QFETCH(qint64, size);
        QTemporaryDir dir;
        const QString path = HostileFiles::programLines(dir.filePath(QStringLiteral("replaced.orv")), 8);
        ScriptedIDE window;
        QVERIFY(window.loadFile(path, 0));
        // Done after the load, so the editor holds the old text while the path already leads to
        // something else.
        QVERIFY(HostileFiles::replaceFile(path, replacement, size));
        const PipeWatchdog watchdog(path, scaledTimeout(10000));
        {
            // The limit is taken from what the process has mapped by now, window included, plus
            // 256 MB. That leaves room for ordinary work but none for a text of 8 GB. It ends with
            // this block, so the checks below run without it.
            const AddressSpaceLimit limit(mappedBytes() + (size_t(256) << 20));
            if (limit.alreadyLower())
                QSKIP("the address space is limited below what the test sets already");
            QVERIFY(limit.applied());
            QVERIFY(QMetaObject::invokeMethod(&window, "slotReloadFile"));
        }
        QCOMPARE(window.questions,
                 QStringList(QStringLiteral("Error|Reloading file \"%1\" failed; the editor keeps its text.").arg(path)));
        QCOMPARE(window.currentEditor()->text(), QStringLiteral("Print 1\n"));
    }

    // Makes writing the file fail: a read-only file (for root, on a read-only mount), or a
    // folder that vanished.
    static std::unique_ptr<ReadOnlyFolder> blockWriting(const QString &path, bool readOnly)
    {
        // The folder is removed with everything in it, so the path must lie in a folder made for
        // the test, such as "sub" or "win", and not directly in m_files.
        if (!readOnly) {
            QDir(QFileInfo(path).absolutePath()).removeRecursively();
            return nullptr;
        }
        QFile::setPermissions(path, QFile::ReadOwner);
        // For an ordinary user the file's mode is enough. A null result thus means that no mount
        // was needed, not that blocking failed.
        if (geteuid() != 0)
            return nullptr;
        // The block lasts as long as the returned object, so the caller has to hold it until its
        // last check.
        return std::make_unique<ReadOnlyFolder>(QFileInfo(path).absolutePath());
    }

    void unwritableFileKeepsItsTextAndTab_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only file") << true;
        QTest::newRow("folder vanished") << false;
    }

    void unwritableFileKeepsItsTextAndTab()
    {
        QFETCH(bool, readOnly);
        QVERIFY(QDir().mkpath(m_files.filePath(QStringLiteral("sub"))));
        const QString path = writeFile(QStringLiteral("sub/locked.orv"), "locked");
        ScriptedIDE window;
        QVERIFY(window.loadFile(path, 0));
        const std::unique_ptr<ReadOnlyFolder> mount = blockWriting(path, readOnly);
        // A mount object that is not read-only means that root could still write the file, so the
        // row would prove nothing.
        if (mount && !mount->isReadOnly())
            QSKIP("running as root without the right to mount: a read-only file cannot be made");
        if (readOnly)
            QVERIFY(!QFileInfo(path).isWritable());
        type(window.currentEditor(), QStringLiteral("more "));

        trigger(window, "actionSave_file");
        QCOMPARE(window.questions.size(), 1);
        QVERIFY2(window.questions.at(0).startsWith(QStringLiteral("Error|Save file \"%1\" failed.").arg(path)),
                 qPrintable(window.questions.at(0)));
        if (readOnly)
            QCOMPARE(readFile(path), QByteArray("locked"));
        QVERIFY(window.currentEditor()->isTextModified());

        // Yes asks for the save, which fails again; the question that follows offers to close
        // without saving, and Cancel there keeps the tab. With the first error that makes three
        // questions.
        window.answers << QMessageBox::Yes << QMessageBox::Cancel;
        trigger(window, "actionClose_file");
        QCOMPARE(window.questions.size(), 3);
        QVERIFY(window.questions.at(2).contains(QStringLiteral("Close without saving or cancel and keep editor?")));
        QCOMPARE(tabs(window)->count(), 1);
        QCOMPARE(window.currentEditor()->text(), QStringLiteral("more locked"));
        if (readOnly)
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    // A write that fails says why in the system's words (it said "Unknown error"); the file on
    // the disk keeps its old contents and nothing is left beside it.
    void fullDiskNamesTheCause()
    {
        const QString folder = m_files.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(folder));
        const SmallDisk disk(folder);
        // Written after the mount, so that the file lies on the small disk and not in the folder
        // hidden beneath it.
        const QString path = writeFile(QStringLiteral("disk/full.orv"), "Print 1\n");
        ScriptedIDE window;
        QVERIFY(window.loadFile(path, 0));
        // 256 KB is more than either obstacle lets through: the disk holds 16 KB and the limit
        // used in its place allows 64 KB.
        window.currentEditor()->append(QString(256 * 1024, QLatin1Char('x')));
        QString cause;
        {
            // Without the right to mount, a limit on the size of files fails the write instead.
            std::unique_ptr<FileSizeLimit> limit;
            if (disk.isMounted()) {
                cause = qt_error_string(ENOSPC);
            } else {
                // Held by a pointer outside the branch, so it still applies during the save and is
                // lifted right after it, before the checks.
                limit = std::make_unique<FileSizeLimit>(64 * 1024);
                QVERIFY(limit->isActive());
                cause = qt_error_string(EFBIG);
            }
            trigger(window, "actionSave_file");
        }
        QCOMPARE(window.questions, QStringList(QStringLiteral("Error|Save file \"%1\" failed.\n%2").arg(path, cause)));
        // The failed save must not have cut or replaced the old contents, even though part of the
        // new text may have been written somewhere.
        QCOMPARE(readFile(path), QByteArray("Print 1\n"));
        QVERIFY(window.currentEditor()->isTextModified());
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList(QStringLiteral("full.orv")));
    }

    void fileInAClosedFolderIsWrittenInPlace_data()
    {
        QTest::addColumn<int>("sizeLimit");
        QTest::addColumn<QString>("cause");
        // 0 means no limit, and an empty cause means that the save is expected to succeed.
        QTest::newRow("written") << 0 << QString();
        QTest::newRow("write fails") << 64 * 1024 << qt_error_string(EFBIG);
    }

    // A file that takes writes in a folder that takes no new file could not be saved at all
    // ("Permission denied"): it is written in place. A write that fails there puts the old
    // contents back and says why.
    void fileInAClosedFolderIsWrittenInPlace()
    {
        QFETCH(int, sizeLimit);
        QFETCH(QString, cause);
        const QString folder = m_files.filePath(QStringLiteral("closed"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = writeFile(QStringLiteral("closed/inside.orv"), "old\n");
        // Others get read and write access because the save may run as "nobody", who is neither
        // the owner nor in the group.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
        const QFileDevice::Permissions filesMode = QFile::permissions(m_files.path());
        // A temporary folder is open to its owner alone; without this bit "nobody" could not pass
        // through it to the file.
        QVERIFY(QFile::setPermissions(m_files.path(), filesMode | QFile::ExeOther));
        // No write bit for anyone: files inside can be reached, but none can be created or renamed
        // there.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        // Runs however the test ends, also after a skip or a failed check, so that later tests and
        // the removal of the temporary folder find the usual modes.
        const auto reopen = qScopeGuard([&] {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::setPermissions(m_files.path(), filesMode);
        });
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        ScriptedIDE window;
        QVERIFY(window.loadFile(path, 0));
        QString text = QStringLiteral("more ");
        // The new text comes to 5 + 65,536 + 4 = 65,545 bytes against a limit of 65,536, so the
        // write fails near its end, when the old contents have already been overwritten.
        if (sizeLimit > 0)
            text += QString(sizeLimit, QLatin1Char('x'));
        window.currentEditor()->insertAt(text, 0, 0);
        {
            // Covers the save alone: the window was made and the file loaded with the process's
            // own rights, and the checks below need them again.
            const ActingAsNobody nobody;
            // By the effective user, whom the window's writes act as.
            if (::euidaccess(QFile::encodeName(folder).constData(), W_OK) == 0
                || ::euidaccess(QFile::encodeName(path).constData(), W_OK) != 0)
                QSKIP("the folder cannot be closed to this user while the file stays writable");
            std::unique_ptr<FileSizeLimit> limit;
            if (sizeLimit > 0) {
                limit = std::make_unique<FileSizeLimit>(sizeLimit);
                QVERIFY(limit->isActive());
            }
            trigger(window, "actionSave_file");
        }
        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        // The same inode shows that the file itself was written; a new file put in its place would
        // have another number.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList(QStringLiteral("inside.orv")));
        if (cause.isEmpty()) {
            QCOMPARE(window.questions, QStringList());
            QCOMPARE(readFile(path), QByteArray("more old\n"));
            QVERIFY(!window.currentEditor()->isTextModified());
        } else {
            QCOMPARE(window.questions, QStringList(QStringLiteral("Error|Save file \"%1\" failed.\n%2").arg(path, cause)));
            QCOMPARE(readFile(path), QByteArray("old\n"));
            QVERIFY(window.currentEditor()->isTextModified());
        }
    }

    void closingTheWindowAsksAboutModifiedFiles()
    {
        // A folder of its own, because blockWriting() below removes it with its contents.
        QVERIFY(QDir().mkpath(m_files.filePath(QStringLiteral("win"))));
        const QString path = writeFile(QStringLiteral("win/window.orv"), "w");
        ScriptedIDE window;
        window.show();
        QVERIFY(window.loadFile(path, 0));
        type(window.currentEditor(), QStringLiteral("v"));
        // Cancelling the list must keep the window open and the file unsaved.
        window.cancelFileList = true;
        QVERIFY(!window.close());
        QCOMPARE(window.listedFiles, QStringList{window.currentFileName()});

        // A file chosen for saving that cannot be written keeps the window open.
        window.cancelFileList = false;
        window.filesToSave = window.listedFiles;
        // The removal happens inside this check; the result is null because a vanished folder
        // needs no mount.
        QVERIFY(!blockWriting(path, false));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!window.close());
        QVERIFY(window.questions.value(0).startsWith(QStringLiteral("Error saving files|")));

        // With the folder back, the same choice of files succeeds: filesToSave still names the
        // file, and the save creates it anew.
        QVERIFY(QDir().mkpath(m_files.filePath(QStringLiteral("win"))));
        QVERIFY(window.close());
        QCOMPARE(readFile(path), QByteArray("vw"));
    }

    void closingAsksOnceForBothViews_data()
    {
        QTest::addColumn<bool>("saveAll");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QByteArray>("right");
        QTest::newRow("save all") << true << false << true << QByteArray("1left") << QByteArray("2right");
        QTest::newRow("discard changes") << false << false << true << QByteArray("left") << QByteArray("right");
        // "Save all" is chosen here as well, so the row shows that cancelling wins and neither
        // file is written.
        QTest::newRow("cancel") << true << true << false << QByteArray("left") << QByteArray("right");
    }

    // Unsaved files in both editor views are listed in one question, and its answer covers them all.
    void closingAsksOnceForBothViews()
    {
        QFETCH(bool, saveAll);
        QFETCH(bool, cancel);
        QFETCH(bool, closed);
        QFETCH(QByteArray, left);
        QFETCH(QByteArray, right);
        // Both files are written afresh for each row, since the "save all" row leaves them
        // changed.
        const QString first = writeFile(QStringLiteral("left.orv"), "left");
        const QString second = writeFile(QStringLiteral("right.orv"), "right");
        ScriptedIDE window;
        window.show();
        QVERIFY(window.loadFile(first, 0));
        QVERIFY(window.loadFile(second, 0));
        const QList<EditorTabWidget *> views = window.editorTabWidgets();
        // Tab 1 is right.orv, loaded second; left.orv stays alone in the first view.
        window.moveTab(views.at(0), 1, views.at(1), -1);
        QCOMPARE(views.at(1)->count(), 1);
        // Relies on the move having made the second view the active one, so "2" goes into
        // right.orv. The first view is then made active explicitly for the "1".
        type(window.editorAtCurrentView(0), QStringLiteral("2"));
        window.setActiveViewFromWidget(views.at(0));
        type(window.editorAtCurrentView(0), QStringLiteral("1"));

        window.chooseAllListed = saveAll;
        window.cancelFileList = cancel;
        QCOMPARE(window.close(), closed);
        QCOMPARE(window.fileListQuestions, 1);
        // Compared as sets, so the order in which the views are gone through does not matter.
        QCOMPARE(QSet<QString>(window.listedFiles.cbegin(), window.listedFiles.cend()),
                 QSet<QString>({QDir::toNativeSeparators(first), QDir::toNativeSeparators(second)}));
        QCOMPARE(readFile(first), left);
        QCOMPARE(readFile(second), right);
        QCOMPARE(window.questions, QStringList());
        if (!closed) {
            // The window refused to close above. With nothing chosen for saving it now closes and
            // drops both edits.
            window.cancelFileList = false;
            window.chooseAllListed = false;
            QVERIFY(window.close());
        }
    }

    // The print dialog proposes its PDF file as "<folder>/<document name>.pdf": the name handed
    // to the printer is the file's own, never its path.
    void printNamesTheDocumentAfterTheFile()
    {
        QVERIFY(QDir().mkpath(m_files.filePath(QStringLiteral("print/deep"))));
        // Two folders deep, so that a path handed over in place of the name would differ from it.
        const QString path = writeFile(QStringLiteral("print/deep/report.orv"), "Print 1\r\nEnd\r\n");
        ScriptedIDE window;
        QVERIFY(window.loadFile(path, 0));
        window.printTo = m_files.filePath(QStringLiteral("report.pdf"));
        trigger(window, "actionPrint");
        QCOMPARE(window.printedDocument, QStringLiteral("report.orv"));
        // The printed file carries that name as its title.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {window.printTo});
        QVERIFY2(info.waitForFinished(60000) && info.exitCode() == 0, "tools/install-packages installs poppler-utils");
        const QString output = QString::fromUtf8(info.readAllStandardOutput());
        // The pattern allows nothing but spaces between "Title:" and the name, so a title that
        // holds the path does not match.
        QVERIFY2(QRegularExpression(QStringLiteral("(?m)^Title: +report\\.orv$")).match(output).hasMatch(),
                 qPrintable(output));
        QVERIFY(window.questions.isEmpty());
    }

    void editActionsWorkOnTheFocusedEditor()
    {
        const QString first = writeFile(QStringLiteral("one.orv"), "one");
        const QString second = writeFile(QStringLiteral("two.orv"), "two");
        ScriptedIDE window;
        window.show();
        // Focus, and with it the editing actions and the clipboard, can depend on the window being
        // on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.loadFile(first, 0));
        OrvanEditor *one = window.currentEditor();
        QVERIFY(window.loadFile(second, 0));
        OrvanEditor *two = window.currentEditor();
        QVERIFY(one != two);

        trigger(window, "actionSelect_All");
        QVERIFY(two->hasSelectedText());
        trigger(window, "actionCut");
        QCOMPARE(two->text(), QString());
        // The clipboard belongs to the desktop and may take the new text with a delay, so the
        // check waits for it.
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), QStringLiteral("two"), scaledTimeout(5000));
        trigger(window, "actionUndo");
        QCOMPARE(two->text(), QStringLiteral("two"));
        trigger(window, "actionRedo");
        QCOMPARE(two->text(), QString());
        trigger(window, "actionPaste");
        QCOMPARE(two->text(), QStringLiteral("two"));
        QCOMPARE(one->text(), QStringLiteral("one"));

        // Tab 0 holds one.orv. The clipboard still has "two" from the cut, so the paste below
        // gives "one" only if the copy replaced it and the deletion left it alone.
        tabs(window)->setCurrentIndex(0);
        trigger(window, "actionSelect_All");
        trigger(window, "actionCopy");
        trigger(window, "actionDelete");
        QCOMPARE(one->text(), QString());
        QCOMPARE(two->text(), QStringLiteral("two"));
        trigger(window, "actionPaste");
        QCOMPARE(one->text(), QStringLiteral("one"));

        const QString original = QStringLiteral("a\n      Print a\n");
        one->setText(original);
        // Column 8 of the second line, after six spaces and "Pr", so the cursor stands right
        // before "int a".
        one->setCursorPosition(1, 8);
        trigger(window, "actionAuto_Indent");
        AutoIndenter indenter;
        // These values have to match the window's settings when none are stored. The expected text
        // comes from the indenter itself, so the test covers the action and not the rules of
        // indenting.
        indenter.init(2, true, false, false);
        QCOMPARE(one->text(), indenter.indent(original, QStringLiteral("\n")));
        // Without this the comparison above would also pass if neither the action nor the indenter
        // changed anything.
        QVERIFY(one->text() != original);
        int line, index;
        one->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        // The cursor moves with its text: the column may change with the indentation, but it has
        // to stay between "Pr" and "int a".
        QCOMPARE(one->text(1).mid(index, 5), QStringLiteral("int a"));
    }

    // Opening a file takes it out of the recent-files list, closing its tab puts it at the head.
    void recentFilesFollowOpeningAndClosing()
    {
        const QString a = writeFile(QStringLiteral("recent-a.orv"), "a");
        const QString b = writeFile(QStringLiteral("recent-b.orv"), "b");
        // The list is seeded in the settings file before any window exists, with recent-a.orv
        // ahead of recent-b.orv.
        QDomDocument seeded = SettingsStore::newDocument();
        QDomElement recent = seeded.createElement(QStringLiteral("RecentFiles"));
        for (const QString &path : {a, b}) {
            QDomElement entry = seeded.createElement(QStringLiteral("FILE"));
            entry.setAttribute(QStringLiteral("FILENAME"), path);
            recent.appendChild(entry);
        }
        seeded.documentElement().appendChild(recent);
        QVERIFY(SettingsStore::saveDocument(SettingsStore::xmlFilePath(), seeded));

        // Reads the list back from the settings file in its stored order. A missing file or
        // element gives an empty list, as the first child of a null element is null too and the
        // loop ends at once.
        auto recentFiles = [] {
            QDomDocument document;
            QStringList names;
            if (SettingsStore::loadDocument(SettingsStore::xmlFilePath(), document)) {
                for (QDomElement e = document.documentElement().firstChildElement(QStringLiteral("RecentFiles")).firstChildElement();
                     !e.isNull(); e = e.nextSiblingElement())
                    names << e.attribute(QStringLiteral("FILENAME"));
            }
            return names;
        };
        {
            ScriptedIDE window;
            QVERIFY(window.loadFile(b, 0));
            // The window closes with the tab still open, so the file has left the list by being
            // opened and has not come back to it.
            QVERIFY(window.close());
        }
        QCOMPARE(recentFiles(), QStringList{a});
        {
            ScriptedIDE window;
            QVERIFY(window.loadFile(b, 0));
            // Here the tab is closed before the window, which puts the file back in front of the
            // other one.
            trigger(window, "actionClose_file");
            QVERIFY(window.close());
        }
        QCOMPARE(recentFiles(), QStringList({b, a}));
        QFile::remove(SettingsStore::xmlFilePath());
    }
};

// Supplies main() with an application object and runs the slots. The include after it is needed
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestOrvanIDEFiles)
#include "tst_orvanidefiles.moc"
