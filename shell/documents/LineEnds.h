#pragma once
// The line ends of a program file. The editor hands its text out with CR LF after every line; a file is
// written back with the ends it was read with, so that saving a program changes no byte the operator did not
// change. A new program, or a file of one line, takes this system's own LF.
//
//   const std::string end = LineEndOf(fileText);        // "\r\n", "\n" or "\r"
//   const std::string bytes = WithLineEnds(editorText, end);

#include <string>
#include <string_view>

// The line end of the text's first line; "\n" when it has none.
std::string LineEndOf(std::string_view text);
// The editor's text (CR LF line ends) with every CR LF replaced by end.
std::string WithLineEnds(std::string_view crlfText, std::string_view end);
