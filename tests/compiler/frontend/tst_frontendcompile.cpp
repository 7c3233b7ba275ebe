#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The front end inside whole compiles of the console compiler, run as a child process.
class TestFrontendCompile : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    void write(const QString &name, const QByteArray &content)
    {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // The message lines of the compile of source (and its include files).
    QStringList compile(const QByteArray &source)
    {
        write(QStringLiteral("prog.orv"), source);
        // The generated system files of the installation in the build tree.
        write(QStringLiteral("prog.omf"), "-nprog.orv\n-F4096\n-B" ORVAN_PROGRAM_DIR "/Bin;\n");
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanConsoleCompiler"), {QStringLiteral("prog.omf")});
        if (!process.waitForFinished(30000))
            process.kill();
        QStringList lines;
        for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
            if (line.contains(QStringLiteral(" : Error[")) || line.contains(QStringLiteral(" : Warning[")))
                lines << line.trimmed();
        }
        return lines;
    }

private slots:
    void programWithoutMainTask()
    {
        // Reported at the end of the program: the line after the source's last line end.
        QCOMPARE(compile("TASK OTHER\r\n  NOP\r\nEND\r\n"),
                 QStringList() << "prog.orv(5) : Error[6045]: [45] Main task with name MAIN is missing");
    }

    void syntaxErrorsInsideIncludeFiles()
    {
        write(QStringLiteral("part.inc"), "SUB HELPER\r\n  X = 1\r\n  Y = = 2\r\nEND\r\n");
        QCOMPARE(compile("TASK MAIN\r\n  NOP\r\nEND\r\n#INCLUDE \"part.inc\"\r\n' after\r\n"),
                 QStringList() << "./part.inc(3) : Error[-1]: [146] Illegal use of the symbol: =");
    }

    void parseResumesAndSecondErrorEndsCompile()
    {
        const QStringList lines = compile("TASK MAIN\r\n  X = 1 2\r\n  Y = 3\r\n  Z = THEN\r\n  W = ) \r\nEND\r\n");
        QCOMPARE(lines, QStringList() << "prog.orv(2) : Error[-1]: [11] Syntax error at symbol: 2"
                                      << "prog.orv(4) : Error[-1]: [114] Illegal use of the keyword: THEN");
    }

    void builtinFunctionsOfTheSystemImage()
    {
        QCOMPARE(compile("TASK MAIN\r\n  STRING S$\r\n  S$ = LEFT$(S$, 2)\r\n  X = ABS(X) + LEN(S$)\r\n"
                         "  RND(5)\r\n  IF S$ < \"B\" THEN\r\n  ENDIF\r\nEND\r\n"),
                 QStringList());
        QCOMPARE(compile("TASK MAIN\r\n  X = 1 SIN\r\nEND\r\n"),
                 QStringList() << "prog.orv(2) : Error[-1]: [115] Illegal use of the name of built-in function: SIN");
    }

    void missingEndInLastTask()
    {
        QCOMPARE(compile("TASK MAIN\r\n  X = 1\r\n  Y = 2"),
                 QStringList() << "prog.orv(3) : Error[-1]: [42] No END in task/subroutine");
    }
};

QTEST_GUILESS_MAIN(TestFrontendCompile)
#include "tst_frontendcompile.moc"
