#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// The five module generations: what each one reads and writes, and the code widths
// and limits that depend on it. Every function treats a generation outside 2..5 as 1.
namespace ModuleGenerations {

constexpr int first = 1;
constexpr int last = 5;
constexpr int count = 5;

bool isValid(int generation);
int normalized(int generation);

// The letter after "-m" in a makefile: '2' → 2, '3' → 3, '4' → 5, 'P' → 4, anything else → 1.
int fromMakefileLetter(char letter);

QString displayName(int generation);
QByteArray preprocessorSymbol(int generation);

// Every file extension of a generation, in the order of the file-kind roles 1 to 7.
struct Extensions
{
    const char *run;
    const char *download;
    const char *remoteLoading;
    const char *checkFile;
    const char *systemImage;
    const char *headerInfo;
    const char *driver;
};
const Extensions &extensions(int generation);

struct SystemFileNames
{
    QByteArray systemImage;      // oac0100.oa2
    QByteArray secondSystemCode; // oac0100_.oa2
    QByteArray headerInfo;       // ohinfo0.oh2
};
// The compiler only uses variant 2, whose stem is "oac0100".
SystemFileNames systemFileNames(int generation);

int opcodeWidth(int generation);
int stringLengthWidth(int generation);
int32_t maxStringLength(int generation);
int stringParameterSlotSize(int generation);

} // namespace ModuleGenerations
