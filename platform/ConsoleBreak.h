#pragma once

// Ctrl+C, a closed terminal and a polite termination ask a console compile to stop, as a
// break request of the environment does: the compile ends at its next check and removes what
// it created but does not keep. A second such signal ends the program at once.
namespace ConsoleBreak {

// Routes SIGINT, SIGTERM and SIGHUP to the break byte, which must live as long as the program.
void install(char *breakFlag);

} // namespace ConsoleBreak
