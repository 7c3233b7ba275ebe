#pragma once

// File extensions of the outputs of each module generation.
struct OutputExtensions
{
    const char *run;
    const char *download;
    const char *remoteLoading;
};

constexpr const char *libraryFileExtension = ".ovl";

// The extensions of the current generation.
const OutputExtensions &outputExtensions();

// Stores a generation of 1 to 5 for this and later compiles; other values change nothing.
void setOutputExtensions(int generation);
