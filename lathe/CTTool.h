#pragma once
// CTTool: one tool of the lathe tool library, as the lathe programs use it: made around each use from
// CTToolLibrary::GetTool. An empty CTTool (no library behind it) raises ToolLibraryError with the pointer error
// on every call; a failed call raises it with the library's result and the tool interface's id.

#include "lathe/ToolLibraryServer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    // The outline points; their count.
    int GetShapeData(std::vector<ToolPoint>& out) const;
    int IsRadiusCompensated() const;
    std::int16_t GetShapeIndex() const;

private:
    LatheToolRecord Record() const;

    std::shared_ptr<ToolLibraryServer> server_;
    int number_ = 0;
};
