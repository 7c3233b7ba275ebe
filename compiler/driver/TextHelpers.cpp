/*
 * Pads and joins C strings within fixed buffer sizes, always leaving room for the terminating
 * zero.
 */
#include "TextHelpers.h"

#include <cstring>

namespace {
char format[256];
}

void padWithSpaces(char *buffer, int width)
{
    if (width <= 1) {
        buffer[0] = '\0';
        return;
    }
    const int wanted = width - 1;
    int length = 0;
    while (length < wanted && buffer[length] != '\0')
        ++length;
    // With width 5, "ab" gets two blanks; a text of four or more characters gets none and is cut
    // below.
    std::memset(buffer + length, ' ', size_t(wanted - length));
    buffer[wanted] = '\0';
}

char *concatBounded(int size, char *destination, std::initializer_list<const char *> texts)
{
    if (size < 1 || size > 256)
        return destination;
    char work[256] = {};
    int length = 0;
    for (const char *text : texts) {
        const int textLength = int(std::strlen(text));
        // With size 8, "abcde" and "xyz" give "abcdexy": only 2 of the 3 characters fit before the
        // zero.
        const int appended = length + textLength >= size ? size - 1 - length : textLength;
        std::memcpy(work + length, text, size_t(appended));
        length += appended;
    }
    std::memcpy(destination, work, size_t(length) + 1);
    return destination;
}

char *formatBuffer()
{
    format[255] = '\0';
    return format;
}
