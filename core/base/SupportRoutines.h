#pragma once
// Small text and argument routines shared by the core and the shell, and the message box for operator
// texts. Every routine that takes outside text (the command line, program lines) returns owned strings or
// writes into a bounded buffer.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The part of a path after its last separator (backslash or slash); the whole text when there is none.
std::string FileNamePart(std::string_view path);

// The arguments followed by the blank-separated words of text (runs of blanks are skipped).
std::vector<std::string> SplitCommandLine(std::span<const std::string> arguments, std::string_view text);

// Looks for an option: an argument of a dash or a slash followed by the name (case ignored). With a value
// out, the argument only has to begin with the name and *value receives the rest; without, the argument must
// be the name. An empty name finds the first argument that is not an option (copied to *value).
bool FindCommandOption(std::span<const std::string> arguments, std::string_view name, std::string* value);

std::string StrDup(const char* text);  // a copy; null gives an empty text

// Removes the trailing zeros after a decimal point, and the point when nothing is left behind it:
// "1.500000" -> "1.5", "2.000000" -> "2"; "100" and "1.5e+100" stay as they are.
void TrimNumberText(std::string& text);
char* TrimNumberText(char* text);

// Copies source into the buffer (cut to fit, always terminated; null source: empty) and returns the position
// of the copy's terminating zero.
char* StrCopyEnd(std::span<char> destination, const char* source);

// Writes n in decimal into the buffer (cut to fit, terminated) and returns the end of the text.
char* AppendNumber(std::span<char> destination, long n);

// The part between the first two double quotes (to the end when the second is missing); the whole text when
// it has none.
std::string QuotedText(std::string_view text);

// Copies at most n characters of source to destination, which holds n + 1, and terminates (null: empty).
char* CopyBounded(char* destination, const char* source, std::size_t n);

// The program's arguments, kept for the whole run.
void StoreArgs(std::span<const std::string> arguments);
std::vector<std::string> GetArgs();

// Shows the text in a message box with an OK button: each "~" becomes a line break, and texts are cut to
// 255 characters. Returns 1 when OK was pressed.
int ShowMessageText(std::string_view text);
