#include "shell/state/ProgramScreenLayout.h"

#include <algorithm>

std::vector<LayoutRect> TilePlaces(const LayoutRect& room, int count, bool vertical)
{
    std::vector<LayoutRect> places;
    if (count <= 0 || room.width <= 0 || room.height <= 0) return places;
    for (int i = 0; i < count; ++i) {
        if (vertical) {
            const int x0 = room.width * i / count, x1 = room.width * (i + 1) / count;
            places.push_back({room.x + x0, room.y, x1 - x0, room.height});
        } else {
            const int y0 = room.height * i / count, y1 = room.height * (i + 1) / count;
            places.push_back({room.x, room.y + y0, room.width, y1 - y0});
        }
    }
    return places;
}

std::vector<LayoutRect> CascadePlaces(const LayoutRect& room, int count, int step)
{
    std::vector<LayoutRect> places;
    if (count <= 0 || room.width <= 0 || room.height <= 0) return places;
    step = std::max(step, 1);
    // The steps the staircase may take before a window would be smaller than half the room.
    const int most = std::max(0, std::min(room.width - (room.width + 1) / 2, room.height - (room.height + 1) / 2) / step);
    const int steps = std::min(count - 1, most);
    const int width = room.width - steps * step, height = room.height - steps * step;
    for (int i = 0; i < count; ++i) {
        const int at = (i % (steps + 1)) * step;
        places.push_back({room.x + at, room.y + at, width, height});
    }
    return places;
}
