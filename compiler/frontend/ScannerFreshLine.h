#pragma once

// For the first pass, which passes over lines that hold nothing it looks for.

// The line the window has just entered after a line end, none of its tokens taken yet, with
// its length (its line end included); null anywhere else, for the pieces of a line cut at
// the scanner's longest line, and where a string left open before runs on into the line.
const char *freshLine(int &length);
// Moves the window past the fresh line as taking its tokens and its line end would. Only for
// a line whose tokens raise no message, whose strings all close and that does not continue.
void skipFreshLine();
// The source's bytes from the start of the line after the fresh line on, as many as reading
// may take for one line in available; they end in an LF or a zero byte. Null where none of
// the source is left in memory.
const char *lineAhead(int &available);
// Passes the first length bytes of the line ahead, up to its line end, as reading them would:
// only for a line that reading leaves as it stands, before the fresh line is skipped.
void passLineAhead(int length);
