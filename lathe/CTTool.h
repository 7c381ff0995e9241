#pragma once
// CTTool: one tool of the lathe tool library, as the lathe programs use it: made around each use from
// CTToolLibrary::GetTool. An empty CTTool (no library behind it) raises ToolLibraryError with the pointer error
// on every call; a failed call raises it with the library's result and the tool interface's id.

#include "lathe/ToolLibraryServer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ToolCanvas;

// The scale (pixels to the inch) a tool is pictured at in a room of width x height pixels: the smaller of
// height / (maximum Y - minimum Y) and width / (maximum X - minimum X) of its extents; a side of no size gives
// no scale of its own. 1 without extents (no tool, or one without an outline) or when neither side has a size.
double OutlinePictureScale(const ToolExtents* extents, double width, double height);

class CTTool {
public:
    CTTool() = default;
    CTTool(std::shared_ptr<ToolLibraryServer> server, int number) : server_(std::move(server)), number_(number) {}

    bool Empty() const { return !server_; }
    int Number() const { return number_; }

    std::string GetName() const;
    int IsDefined() const;
    // units: 0 inch, 1 mm.
    std::string GetDescription(int units) const;
    double GetOffset0() const;
    double GetOffset1() const;
    std::int16_t GetStation() const;
    // The outline's bounds; false for a tool without an outline.
    bool GetExtents(ToolExtents& out) const;
    // The outline on a canvas at scale pixels to the inch, centred in the rectangle (ToolLibraryServer::Draw).
    void Draw(ToolCanvas& canvas, int left, int top, int right, int bottom, double scale) const;
    // The outline points; their count.
    int GetShapeData(std::vector<ToolPoint>& out) const;
    int IsRadiusCompensated() const;
    std::int16_t GetShapeIndex() const;

private:
    LatheToolRecord Record() const;

    std::shared_ptr<ToolLibraryServer> server_;
    int number_ = 0;
};
