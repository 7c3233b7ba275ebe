// Preprocesses a generated project of 1,000,000 lines in 100 include files, and GNU cpp on the
// same project written in C, and prints both times.
//   bench_preprocess [folder]   (default: a temporary folder)
#include "BestOf.h"
#include "compiler/preprocessor/Preprocessor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {

constexpr int FileCount = 100;
constexpr int LinesPerFile = 10000;
// Each file defines 20 macros, one every 500 lines, and opens a conditional block every 1000.
// BlockEvery must stay a multiple of DefineEvery for the macro a block tests to be defined on the
// line just before it.
constexpr int DefineEvery = 500;
constexpr int BlockEvery = 1000;
constexpr int Runs = 3;

struct Dialect
{
    const char *define;
    const char *ifdef;
    const char *elseWord;
    const char *endif;
    const char *include;
    const char *comment;
    const char *statementEnd;
};

const Dialect orvan{"#DEFINE", "#IFDEF", "#ELSE", "#ENDIF", "#INCLUDE", "' ", ""};
const Dialect c{"#define", "#ifdef", "#else", "#endif", "#include", "// ", ";"};

// Line n of include file f, the same shape in both dialects.
QString line(const Dialect &d, int f, int n)
{
    const int macro = n / DefineEvery;
    if (n % DefineEvery == 0)
        return QStringLiteral("%1 F%2_M%3 (%4*4+1)").arg(d.define).arg(f).arg(macro).arg(macro + n % 7);
    const int inBlock = n % BlockEvery;
    if (inBlock == 1)
        return QStringLiteral("%1 F%2_M%3").arg(d.ifdef).arg(f).arg(macro);
    if (inBlock == 6)
        return QString::fromLatin1(d.elseWord);
    if (inBlock == 11)
        return QString::fromLatin1(d.endif);
    return QStringLiteral("    x%1 = x%2 + F%3_M%4 * 2%5 %6value %1")
        .arg(n)
        .arg(n - 1)
        .arg(f)
        .arg(macro)
        .arg(d.statementEnd)
        .arg(d.comment);
}

bool writeProject(const QString &folder, const Dialect &d, const QString &mainName, const QString &extension)
{
    QFile main(folder + QLatin1Char('/') + mainName);
    if (!main.open(QIODevice::WriteOnly))
        return false;
    QTextStream mainOut(&main);
    for (int f = 0; f < FileCount; ++f) {
        const QString name = QStringLiteral("part%1.%2").arg(f).arg(extension);
        mainOut << d.include << " \"" << name << "\"\n";
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // Declared after its file, the stream is destroyed first and writes out its buffer while
        // the file is still open.
        QTextStream out(&file);
        for (int n = 0; n < LinesPerFile; ++n)
            out << line(d, f, n) << '\n';
    }
    return true;
}

// The best of Runs runs in milliseconds; -1 when a run fails.
qint64 bestTime(const std::function<bool()> &run)
{
    // Wall time, because cpp does its work in a process of its own; the cost of starting that
    // process is part of its figure.
    return bestOf(Runs, [&run]() -> qint64 {
        QElapsedTimer timer;
        timer.start();
        return run() ? timer.elapsed() : -1;
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    // A folder given as argument keeps the generated project after the run; the temporary one is
    // removed at the end.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(folder);
    if (!writeProject(folder, orvan, QStringLiteral("main.orv"), QStringLiteral("inc"))
        || !writeProject(folder, c, QStringLiteral("main.c"), QStringLiteral("h"))) {
        std::fprintf(stderr, "cannot write the project into %s\n", qPrintable(folder));
        return 1;
    }

    int errors = 0;
    const qint64 ours = bestTime([&] {
        // A new Preprocessor for each run, so no macros carry over from the one before.
        Preprocessor preprocessor(nullptr, -1, QString(), nullptr, 31);
        errors = preprocessor.preprocess(folder + QStringLiteral("/main.orv"), -1, nullptr);
        return errors == 0;
    });
    const qint64 cpp = bestTime([&] {
        // execute() returns a negative value when cpp cannot be started, so a missing cpp counts
        // as a failed run.
        return QProcess::execute(QStringLiteral("cpp"), {QStringLiteral("-P"), folder + QStringLiteral("/main.c"),
                                                         QStringLiteral("-o"), folder + QStringLiteral("/main.i")})
               == 0;
    });
    if (ours < 0 || cpp < 0) {
        std::fprintf(stderr, "a run failed (preprocessor errors: %d, cpp %s)\n", errors, cpp < 0 ? "failed" : "ran");
        return 1;
    }
    std::printf("lines: %d in %d include files, best of %d runs\n", FileCount * LinesPerFile, FileCount, Runs);
    // A ratio above 1 means the Orvan preprocessor is slower: 500 ms against 250 ms prints 2.00.
    std::printf("Orvan preprocessor: %lld ms\nGNU cpp -P:         %lld ms\nratio:              %.2f\n",
                static_cast<long long>(ours), static_cast<long long>(cpp), double(ours) / double(cpp));
    return 0;
}
