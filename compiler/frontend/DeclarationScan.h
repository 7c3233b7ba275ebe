#pragma once

#include <QByteArray>
#include <QString>

class PlainLineFilter;

// The first pass over the intermediate file: registers every task in the task table and
// the names of tasks, subroutines and labels in the global scope, then rewinds the input.
void scanDeclarations();
// From a fresh line on, passes over the lines whose tokens would change nothing in the first
// pass without taking them.
void skipPlainLines(const PlainLineFilter &filter);

// The front end of a compile: tables, first pass and parser over the intermediate text, which
// lies in memory or, where intermediateText is null, in the file at intermediatePath.
void startFrontEnd(const QString &intermediatePath, const QByteArray &intermediateText);
void runFirstPass();
// Returns the parser's result (0 accepted, 1 given up after errors, 2 stack exhausted).
int runParser();
