#pragma once

#include <initializer_list>

// Fixed-width text helpers of the output writers.

// Makes the text in buffer exactly width - 1 characters: cut or filled with blanks.
void padWithSpaces(char *buffer, int width);

// Joins the texts into destination, which holds size bytes (size at most 256); the
// result is cut to size - 1 characters.
char *concatBounded(int size, char *destination, std::initializer_list<const char *> texts);

// A 256-byte buffer that always holds an empty text.
char *formatBuffer();
