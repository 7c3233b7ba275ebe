#pragma once

// Phases that a checkpoint names; the stage does not change the check.
enum CompileStage {
    CSS_NOSTATESHOW = 0,
    CSS_PREPROC = 1,
    CSS_COMPPASS1 = 2,
    CSS_COMPPASS2 = 3,
    CSS_OPTIMIZE = 4,
    CSS_GENERATE = 5,
};

// When the user asked for a break, reports "[240] User Break" at line (-1: none); the
// message report then ends the compile.
void compilerCheckpoint(int stage, int line);
