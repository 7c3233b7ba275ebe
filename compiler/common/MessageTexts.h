#pragma once

// The compiler's message texts in both languages, in the order of the message table.
struct MessageText
{
    int id;
    const char *english;
    const char *german;
};

extern const MessageText messageTexts[];
extern const int messageTextCount;
// Shown by the message report when the warning limit stops a compile.
extern const MessageText warningLimitText;
