// Compiles programs of 500, 2,000 and 8,000 DATA FILTER lines (or the counts given as the
// first argument, separated by commas) that all convert the same small file, through the
// console compiler of the build (or of the folder given second) and, when a third folder is
// given, through that one's in turn, so that both meet the machine's load alike. Every line
// writes a converted file of its own beside the source, so naming them is what grows with the
// count. Reports the median wall and processor time of three runs of each; a compile that
// reports an error, or leaves a converted file behind, fails the benchmark.
#include "ChildMeasure.h"
#include "Median.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <vector>

namespace {

const int kRuns = 3;

QByteArray program(int lines)
{
    QByteArray text = "TASK MAIN\r\n";
    for (int i = 0; i < lines; ++i)
        text += "  DATA FILTER \"data.txt\", \"COMPRESS\", 0\r\n";
    return text + "END\r\n";
}

struct Compiler
{
    QString name;
    QString folder;
    std::vector<double> wall;
    std::vector<double> processor;
    bool failed = false;
};

} // namespace

int main(int argc, char **argv)
{
    QTextStream out(stdout);
    std::vector<int> counts = {500, 2000, 8000};
    if (argc > 1) {
        counts.clear();
        for (const QByteArray &count : QByteArray(argv[1]).split(','))
            counts.push_back(count.toInt());
    }
    std::vector<Compiler> compilers = {{QStringLiteral("this build"), argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(ORVAN_PROGRAM_DIR), {}, {}}};
    if (argc > 3)
        compilers.push_back({QStringLiteral("reference"), QString::fromLocal8Bit(argv[3]), {}, {}});
    for (int count : counts) {
        if (count <= 0) {
            out << "usage: bench_datafilter [count,count,... [program folder [reference program folder]]]\n";
            return 1;
        }
    }
    bool ok = true;
    for (int count : counts) {
        for (Compiler &compiler : compilers) {
            compiler.wall.clear();
            compiler.processor.clear();
            compiler.failed = false;
        }
        for (int run = 0; run < kRuns; ++run) {
            for (Compiler &compiler : compilers) {
                if (compiler.failed)
                    continue;
                QTemporaryDir dir;
                const QByteArray bin = compiler.folder.toLocal8Bit() + "/Bin";
                const QByteArray makefile = "-nbench.orv\n-m1\n-F4096\n-B" + bin + ";\n-D" + bin + "\n";
                if (!dir.isValid() || !writeBenchFile(dir.filePath("bench.orv"), program(count))
                    || !writeBenchFile(dir.filePath("bench.omf"), makefile) || !writeBenchFile(dir.filePath("data.txt"), "AAAAB")) {
                    out << "cannot write the generated program\n";
                    return 1;
                }
                const QString output = dir.filePath("compiler-output.txt");
                const ChildMeasure measure = runMeasured(QStringLiteral(CHILD_USAGE), compiler.folder + "/OrvanConsoleCompiler",
                                                         {"bench.omf"}, dir.path(), output);
                const QStringList leftovers = QDir(dir.path()).entryList({"*.CM0", "*.cm0"}, QDir::Files);
                if (measure.failed() || !readBenchFile(output).contains("Total number of errors: 0\n") || !leftovers.isEmpty()) {
                    out << compiler.name << ", " << count << " lines: the compile failed or left " << leftovers.size()
                        << " converted files behind\n";
                    compiler.failed = true;
                    ok = false;
                    continue;
                }
                compiler.wall.push_back(measure.seconds);
                compiler.processor.push_back(measure.processorSeconds);
            }
        }
        for (Compiler &compiler : compilers) {
            if (compiler.failed)
                continue;
            out << compiler.name << ": " << count << " DATA FILTER lines, median wall "
                << QString::number(median(compiler.wall), 'f', 3) << " s, processor "
                << QString::number(median(compiler.processor), 'f', 3) << " s\n";
        }
        out.flush();
    }
    return ok ? 0 : 1;
}
