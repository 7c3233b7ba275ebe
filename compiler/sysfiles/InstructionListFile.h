#pragma once

// The words of the language, one a line, in the program folder: our installation writes the
// list, every compile reads it.
constexpr char instructionListFileName[] = "orvan_instructions_list.txt";
