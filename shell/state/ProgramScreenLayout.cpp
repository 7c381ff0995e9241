#include "shell/state/ProgramScreenLayout.h"

#include <algorithm>
#include <functional>

namespace {

bool Meet(const LayoutRect& a, const LayoutRect& b)
{
    return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

// The right edge of the rightmost of rects that at meets; at's left where it meets none.
int PastWhatItMeets(const LayoutRect& at, const std::vector<LayoutRect>& rects)
{
    int past = at.x;
    for (const LayoutRect& r : rects)
        if (Meet(at, r)) past = std::max(past, r.Right());
    return past;
}

// count windows in a row across extent starting at start, as evenly as whole pixels allow: the i-th one's start and
// length.
std::pair<int, int> Share(int start, int extent, int count, int i)
{
    const int from = extent * i / count, to = extent * (i + 1) / count;
    return {start + from, to - from};
}

}  // namespace

std::vector<LayoutRect> TilePlaces(const LayoutRect& room, int count, bool vertical, LeastSize least)
{
    std::vector<LayoutRect> places;
    if (count <= 0 || room.width <= 0 || room.height <= 0) return places;
    // Along the line the windows share, as many as keep the least size (at least one); the lines beside each other.
    const int along = vertical ? room.width : room.height;
    const int leastAlong = vertical ? least.width : least.height;
    const int perLine = std::clamp(leastAlong > 0 ? along / leastAlong : count, 1, count);
    const int lines = (count + perLine - 1) / perLine;
    for (int i = 0; i < count; ++i) {
        const int line = i / perLine, inLine = std::min(perLine, count - line * perLine);
        const auto [across, thickness] = Share(vertical ? room.y : room.x, vertical ? room.height : room.width, lines, line);
        const auto [at, length] = Share(vertical ? room.x : room.y, along, inLine, i % perLine);
        places.push_back(vertical ? LayoutRect{at, across, length, thickness} : LayoutRect{across, at, thickness, length});
    }
    return places;
}

std::vector<LayoutRect> CascadePlaces(const LayoutRect& room, int count, int step, LeastSize least)
{
    std::vector<LayoutRect> places;
    if (count <= 0 || room.width <= 0 || room.height <= 0) return places;
    step = std::max(step, 1);
    // The steps the staircase may take before a window would be smaller than half the room, or than the least size
    // where that is smaller: a long staircase keeps every title in view rather than start again over them.
    const auto stepsTo = [&room, step](int width, int height) {
        return std::max(0, std::min(room.width - std::min(width, room.width), room.height - std::min(height, room.height)) /
                               step);
    };
    const int most = std::max(stepsTo((room.width + 1) / 2, (room.height + 1) / 2),
                              least.width > 0 && least.height > 0 ? stepsTo(least.width, least.height) : 0);
    const int steps = std::min(count - 1, most);
    const int width = room.width - steps * step, height = room.height - steps * step;
    for (int i = 0; i < count; ++i) {
        const int at = (i % (steps + 1)) * step;
        places.push_back({room.x + at, room.y + at, width, height});
    }
    return places;
}

std::vector<LayoutRect> StaircasePlaces(const LayoutRect& room, int count, int step, int least)
{
    std::vector<LayoutRect> places;
    if (count <= 0 || room.width <= 0 || room.height <= 0) return places;
    step = std::max(step, 1);
    const int behind = count - 1;
    // The titles one column holds above the window in front (one at least, in a room lower than that), and the columns
    // the titles behind take: as few as leave the one in front least high, as many as there are titles at most.
    const int rows = std::max(1, (room.height - least) / step);
    const int columns = behind == 0 ? 1 : std::min(behind, (behind + rows - 1) / rows);
    const int used = behind == 0 ? 0 : (behind + columns - 1) / columns;
    // A room too low for a title above the window in front and that window's own: every window takes the whole room.
    if ((used + 1) * step > room.height) return std::vector<LayoutRect>(std::size_t(count), room);
    for (int i = 0; i < behind; ++i) {
        const int column = i / used, row = i % used;
        const auto [x, width] = Share(room.x, room.width, columns, column);
        places.push_back({x, room.y + row * step, width, room.height - row * step});
    }
    places.push_back({room.x, room.y + used * step, room.width, room.height - used * step});
    return places;
}

std::vector<LayoutRect> IconPlaces(const LayoutRect& room, int count, int width, int height,
                                   const std::vector<LayoutRect>& inTheWay)
{
    std::vector<LayoutRect> places;
    if (count <= 0 || width <= 0 || height <= 0) return places;
    // The rows: the room's bottom and just above each rectangle in the way, and from each of those up by an icon's
    // height. Along a row from the room's left, each icon where it meets nothing, else past what it meets.
    std::vector<int> rows;
    std::vector<int> bases{room.Bottom() - height};
    for (const LayoutRect& r : inTheWay) bases.push_back(r.y - height);
    for (int base : bases)
        for (int y = std::min(base, room.Bottom() - height); y >= room.y; y -= height) rows.push_back(y);
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int y : rows) {
        for (int x = room.x; x + width <= room.Right() && int(places.size()) < count;) {
            const LayoutRect at{x, y, width, height};
            const int past = std::max(PastWhatItMeets(at, inTheWay), PastWhatItMeets(at, places));
            if (past == x) {
                places.push_back(at);
                x += width;
            } else {
                x = past;
            }
        }
    }
    while (int(places.size()) < count) places.push_back({room.x, room.y, width, height});
    return places;
}
