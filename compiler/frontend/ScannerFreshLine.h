#pragma once

// For the first pass, which passes over lines that hold nothing it looks for.

class PlainLineFilter;

// The line the window has just entered after a line end, none of its tokens taken yet, with
// its length (its line end included); null anywhere else, for the pieces of a line cut at
// the scanner's longest line, and where a string left open before runs on into the line.
const char *freshLine(int &length);
// Moves the window past the fresh line as taking its tokens and its line end would. Only for
// a line whose tokens raise no message, whose strings all close and that does not continue.
void skipFreshLine();
// Passes the lines after the fresh line that filter finds plain where they stand in the
// source, up to the first line it does not, as reading them would: the filter stops at any
// line that reading changes. The fresh line itself is skipped after them.
void passPlainLinesAhead(const PlainLineFilter &filter);
