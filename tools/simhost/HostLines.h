#pragma once
// The lines the 3D control takes from its host, mode by mode, the replies it sends back, and a worked example for
// each cell shipped in resources/cells: what `simhost --lines` prints and `simhost --example CELL` hands out as a
// transcript for --feed.
#include <optional>
#include <string>
#include <vector>

// A shipped cell's example: its file, the mode it opens in, the host's options for it, what the lines do, and the
// transcript (lines for the control, and "< reply" lines with the replies they draw).
struct CellExample {
    std::string cell;
    int mode;
    std::string options;  // the host's options it runs best with
    std::string about;
    std::vector<std::string> transcript;
};
const std::vector<CellExample>& CellExamples();

// The whole reference, ready to print.
const std::string& HostLinesText();
// The example of a cell (its file name, in any case) as a transcript file's text, or none for a cell not shipped.
std::optional<std::string> ExampleTranscript(const std::string& cell);
