// Small text helpers shared by the readers, the browsers and the file dialogs.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

// The text made safe for one quoted token: CR, LF and NUL become blanks and
// every double quote is doubled (the tokenizer reads "" inside quotes as ").
std::string escapeQuotes(std::string_view text);

// Natural order: runs of digits compare by their value, other characters
// without regard to ASCII case; texts equal that way are ordered by a
// case-insensitive comparison. Negative, 0 or positive like strcmp.
int naturalCompare(const char* a, const char* b);
// The same over counted texts (keys that are not zero-terminated, such as
// SQLite's collation arguments); every byte takes part, NUL included.
int naturalCompare(std::string_view a, std::string_view b);

// Every occurrence of from replaced by to, scanning on after each replacement
// (the inserted text is not searched again). An empty from changes nothing.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// The smallest multiple of grid at or above value. A value less than 1e-8 above
// a multiple stays as it is; one less than 1e-8 below a multiple gives that
// multiple. A grid of 0 or less returns the value.
double ceilToGrid(double value, double grid);

// A file name made from a user's text: blanks trimmed at both ends, each of
// / \ : * ? " < > | replaced by "_", trailing dots and blanks removed (so the
// name can never be "." or ".." or end in a dot); nothing left gives "Untitled".
std::string makeSafeFileName(std::string_view text);

// True when the text after the last "." is "mid", "midi" or "smf" in any case.
bool isMidiFileName(std::string_view path);

// Key name of a MIDI note ("C", "C#" or "Db" …), with withOctave followed by
// the octave note / 12 - 2 (note 60 is "C3").
std::string noteName(int note, bool withOctave, bool sharpNames);

// True when the bytes are well-formed UTF-8: no stray continuation byte, no
// sequence cut short, no overlong form, no surrogate, nothing above U+10FFFF.
// Texts from outside (files, chunks, hosts) are checked with this before a
// library that trusts its input decodes them. When not, firstBad (if given)
// receives the offset of the first byte that breaks the form.
bool isValidUtf8(std::string_view text, size_t* firstBad = nullptr);

// ASCII case helpers (never the C locale).
inline bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}
char asciiLower(char c);
char asciiUpper(char c);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// printf-style formatting into a std::string (for messages; numbers in
// configuration texts go through TextStream, never through printf).
std::string formatString(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string formatStringV(const char* fmt, va_list args);
