#pragma once

#include <QString>

// One row of the compile log: a compiler or preprocessor message as the compiler worded it.
// The line counts from 1; 0 and -1 mean the message has no line. The type is the compiler's
// message type: 0 information, 1 warning, 2 error, 3 progress line.
struct CompileMessage
{
    QString file;
    int line = -1;
    int type = 0;
    QString message;
};
