#pragma once

#include <QString>

// The product name and version of a program file. On this system a program carries no version
// block: the build writes both into a text file beside the program, named like it with
// ".version" appended, as the lines "ProductName=..." and "ProductVersion=...".
struct VersionResource
{
    QString productName;
    QString productVersion;

    // False when the file cannot be read or lacks either line.
    bool read(const QString &programFile);
};
