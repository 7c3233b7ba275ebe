// Compiles generated programs seed after seed and checks each through the decoder; writes
// every program that is refused or breaks a fact into the report folder. Run by
// tools/compile-campaign.
#include "GeneratedProgramCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

// Works in two modes, told apart by the arguments. With --program it checks one saved file for the
// given generation and prints "holds" or the detail. Otherwise it walks count seeds from the first
// one; each seed makes its program through ProgramGenerator, GeneratedProgramCheck judges it, and
// anything but Holds is counted, saved and printed. The exit status is 0 when everything held, 1
// when a check did not, and 2 when the arguments, the input file or a temporary folder could not
// be used.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--program")) {
        // One program of a report again: its file and its generation.
        QFile file(args[2]);
        QTemporaryDir folder;
        if (!file.open(QIODevice::ReadOnly) || !folder.isValid())
            return 2;
        GeneratedProgram program;
        program.source = file.readAll();
        program.generation = args[3].toInt();
        const GeneratedProgramCheck check = GeneratedProgramCheck::run(program, folder.path());
        std::printf("%s\n", check.outcome == GeneratedProgramCheck::Outcome::Holds ? "holds" : qPrintable(check.detail));
        return check.outcome == GeneratedProgramCheck::Outcome::Holds ? 0 : 1;
    }
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: compile_campaign <first seed> <count> <report folder>\n"
                             "       compile_campaign --program <file> <generation>\n");
        return 2;
    }
    const uint32_t first = args[1].toUInt();
    const uint32_t count = args[2].toUInt();
    const QDir report(args[3]);
    QDir().mkpath(report.path());
    // One scratch folder serves every seed and is deleted on return, so only what goes to the
    // report folder outlasts the run.
    QTemporaryDir work;
    if (!work.isValid())
        return 2;
    int refused = 0;
    int undecodable = 0;
    int broken = 0;
    QElapsedTimer timer;
    timer.start();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t seed = first + i;
        const GeneratedProgram program = ProgramGenerator::make(seed);
        const GeneratedProgramCheck check = GeneratedProgramCheck::run(program, work.path());
        if (check.outcome == GeneratedProgramCheck::Outcome::Holds)
            continue;
        // An outcome that is neither Refused nor Undecodable counts as broken, here and in the
        // counter below; the word also ends the file name, as in seed-7-refused.orv.
        const char *what = check.outcome == GeneratedProgramCheck::Outcome::Refused       ? "refused"
                           : check.outcome == GeneratedProgramCheck::Outcome::Undecodable ? "undecodable"
                                                                                          : "broken";
        (check.outcome == GeneratedProgramCheck::Outcome::Refused ? refused : check.outcome == GeneratedProgramCheck::Outcome::Undecodable ? undecodable
                                                                                                                                           : broken)++;
        QFile out(report.filePath(QStringLiteral("seed-%1-%2.orv").arg(seed).arg(QLatin1String(what))));
        if (out.open(QIODevice::WriteOnly)) {
            out.write(program.source);
            // The notes follow the source as comment lines, so the line numbers named in the
            // detail still fit the saved file, and the generation that --program asks for can be
            // read from it.
            out.write("' generation " + QByteArray::number(program.generation) + "\r\n");
            for (const QString &line : check.detail.split(QLatin1Char('\n')))
                out.write("' " + line.toLocal8Bit() + "\r\n");
        }
        std::printf("seed %u (generation %d): %s\n", seed, program.generation, what);
        // Without the flush, findings sent to a pipe or file could sit in the buffer until the end
        // of a long run.
        std::fflush(stdout);
    }
    std::printf("%u programs, seeds %u to %u, %.1f s: %d refused, %d undecodable, %d with broken facts\n", count, first,
                first + count - 1, double(timer.elapsed()) / 1000.0, refused, undecodable, broken);
    return refused + undecodable + broken == 0 ? 0 : 1;
}
