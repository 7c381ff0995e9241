#pragma once
// Drawing a program's moves in one plane as an SVG picture: the programmed path under the compensated one, so
// that the offset, the corners and what compensation dropped or added can be reviewed side by side. Numbers are
// written with four decimals, so the same moves always give the same text.

#include <string>
#include <vector>

#include "core/base/CommandBlock.h"

struct PathMove {
    enum Kind { Feed, Rapid, ArcCw, ArcCcw };
    Kind kind = Feed;
    double x0 = 0, y0 = 0;   // start in the plane
    double x1 = 0, y1 = 0;   // end
    double cx = 0, cy = 0;   // arcs: absolute centre
};

// The move a motion block (kinds 3 to 6) makes in the XY plane, or false for other kinds.
bool PathMoveFromBlock(const CommandBlock* block, PathMove* move);

// The picture: programmed moves as a grey line, compensated feed moves and arcs as a blue line, rapids dashed,
// scaled so that the larger side of both paths' extent is `size` pixels. The title names the program.
std::string PathSvg(const std::vector<PathMove>& programmed, const std::vector<PathMove>& compensated,
                    const std::string& title, double size = 600);
