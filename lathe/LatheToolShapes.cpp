#include "lathe/LatheToolShapes.h"

#include <array>
#include <string>

namespace {

// A right-hand turning insert leaning back from its tip, a facing tool with its edge across the face, a 60-degree
// threading point, a quarter-inch drill with its point on the centre line, a boring bar reaching in along Z, and a narrow parting blade.
constexpr std::array<LatheToolShape, 6> kShapes = {{
    {1, "Turning", "0,0 0.3,0.05 0.3,0.15 0,0.15"},
    {2, "Facing", "0,0 0.15,0.3 0,0.3"},
    {3, "Threading", "0,0 0.05,0.09 -0.05,0.09"},
    {4, "Drill", "0,0 0.075,0.125 0.8,0.125 0.8,-0.125 0.075,-0.125"},
    {5, "Boring Bar", "0,0 0.1,-0.08 1.2,-0.08 1.2,0.1 0.1,0.1"},
    {6, "Parting", "0,0 0.06,0 0.06,0.5 0,0.5"},
}};

}  // namespace

std::span<const LatheToolShape> LatheToolShapes() { return kShapes; }

const LatheToolShape* FindLatheToolShape(int index)
{
    for (const LatheToolShape& shape : kShapes)
        if (shape.index == index) return &shape;
    return nullptr;
}

std::vector<ToolPoint> StandardOutline(int shapeIndex)
{
    const LatheToolShape* shape = FindLatheToolShape(shapeIndex);
    return shape ? ToolLibraryServer::ParseOutline(std::string(shape->outline)) : std::vector<ToolPoint>{};
}
