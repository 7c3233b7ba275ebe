#pragma once

// Declares the built-in and driver functions of the system image's function table in the
// global scope, with their token kinds, result types and function numbers.
void importDriverSymbols();
