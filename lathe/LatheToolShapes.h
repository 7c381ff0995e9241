#pragma once
// The kinds of lathe tool the tool library knows, each with its shape index (the 3D cell's and the turning
// verification's name for the tool's form) and a standard outline the editor starts a tool of that kind with.
// Outlines are in inches with the tip, the point the offsets are measured to, at 0,0: x along Z (positive away
// from the chuck), y along X (positive away from the centre line).

#include "lathe/ToolLibraryServer.h"

#include <span>
#include <string_view>
#include <vector>

struct LatheToolShape {
    int index;                       // 1 .. ; 0 is no shape
    std::string_view name;           // as the editor lists it
    std::string_view outline;        // the standard outline, "x,y x,y ..."
};

// Every shape, by index from 1.
std::span<const LatheToolShape> LatheToolShapes();
// The shape of that index; null when there is none.
const LatheToolShape* FindLatheToolShape(int index);
// The standard outline of a shape; empty for an unknown one.
std::vector<ToolPoint> StandardOutline(int shapeIndex);
