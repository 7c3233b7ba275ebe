/*
 * Compiles a generated program for its own generation and tests the facts recorded for its lines
 * against the result. Compile errors are looked at first, then a failure of the result, and either
 * ends the check before any fact is tried.
 */
#include "GeneratedProgramCheck.h"

#include "ProgramCompile.h"

GeneratedProgramCheck GeneratedProgramCheck::run(const GeneratedProgram &program, const QString &folder)
{
    GeneratedProgramCheck check;
    ProgramCompile::Settings settings;
    settings.generation = program.generation;
    const ProgramCompile compile = ProgramCompile::run(folder, program.source, settings);
    if (compile.errors != 0) {
        check.outcome = Outcome::Refused;
        check.detail = compile.messages.join(QLatin1Char('\n'));
        return check;
    }
    if (!compile.failure.isEmpty()) {
        check.outcome = Outcome::Undecodable;
        check.detail = compile.failure;
        return check;
    }
    QStringList broken;
    // Gathers what each broken fact reports instead of stopping at the first, so one run shows
    // them together.
    for (const LineFacts &facts : program.facts) {
        const QString missing = facts.check(compile);
        if (!missing.isEmpty())
            broken.append(missing);
    }
    if (!broken.isEmpty()) {
        check.outcome = Outcome::FactBroken;
        check.detail = broken.join(QLatin1Char('\n'));
    }
    return check;
}
