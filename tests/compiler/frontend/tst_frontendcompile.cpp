#include "ConsoleCompilerProcess.h"

#include <QFile>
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

    // The message lines of the compile of source (and its include files), against the generated
    // system files of the installation in the build tree.
    QStringList compile(const QByteArray &source)
    {
        return ConsoleCompilerProcess::compileProgram(m_dir.path(), source);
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
                         "  IF S$ < \"B\" THEN\r\n  ENDIF\r\nEND\r\n"),
                 QStringList() << "prog.orv(4) : Warning[6261]: [261] Numeric type converted to REAL in function parameter 1");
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
