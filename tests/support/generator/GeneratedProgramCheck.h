#pragma once

#include "ProgramGenerator.h"

#include <QString>

// Compiles a generated program in this process and checks it through the decoder.
struct GeneratedProgramCheck
{
    enum class Outcome {
        Holds,
        Refused,
        Undecodable,
        FactBroken
    };

    Outcome outcome = Outcome::Holds;
    QString detail; // the messages of a refusal, or what failed

    static GeneratedProgramCheck run(const GeneratedProgram &program, const QString &folder);
};
