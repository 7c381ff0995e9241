/*
 * Answers questions about one lathe tool by asking the shared library server for its record anew
 * on each call, so nothing is cached and two getters in a row may see different data. Record is
 * the common gate: an empty handle or a failed lookup throws there, before a getter has anything
 * to return.
 */
#include "lathe/CTTool.h"

#include "lathe/ToolLibraryError.h"

#include <algorithm>

LatheToolRecord CTTool::Record() const
{
    if (!server_) throw ToolLibraryError(kToolPointer, kToolInterfaceId);
    LatheToolRecord record;
    if (const std::int32_t result = server_->Tool(number_, record); result != kToolOk)
        throw ToolLibraryError(result, kToolInterfaceId);
    return record;
}

std::string CTTool::GetName() const { return Record().name; }
int CTTool::IsDefined() const { return Record().defined ? 1 : 0; }
std::string CTTool::GetDescription(int units) const { return ToolLibraryServer::DescriptionText(Record(), units); }
double CTTool::GetOffset0() const { return Record().offset0; }
double CTTool::GetOffset1() const { return Record().offset1; }
std::int16_t CTTool::GetStation() const { return static_cast<std::int16_t>(Record().station); }
int CTTool::IsRadiusCompensated() const { return Record().radiusCompensated ? 1 : 0; }
std::int16_t CTTool::GetShapeIndex() const { return static_cast<std::int16_t>(Record().shapeIndex); }

bool CTTool::GetExtents(ToolExtents& out) const { return ToolLibraryServer::Extents(Record(), out); }

int CTTool::GetShapeData(std::vector<ToolPoint>& out) const
{
    // If Record throws, the assignment never happens and out keeps its earlier points.
    out = Record().outline;
    return static_cast<int>(out.size());
}

void CTTool::Draw(ToolCanvas& canvas, int left, int top, int right, int bottom, double scale) const
{
    ToolLibraryServer::Draw(Record(), canvas, left, top, right, bottom, scale);
}

double OutlinePictureScale(const ToolExtents* extents, double width, double height)
{
    if (!extents) return 1;
    const double spanX = extents->maxX - extents->minX, spanY = extents->maxY - extents->minY;
    double scale = 0;
    if (spanY > 0 && height > 0) scale = height / spanY;
    // A scale still at 0 means the height gave none, so the width's is taken alone instead of
    // losing to that 0. Spans of 2 by 4 in a 100 by 100 room give 25 from the height and 50 from
    // the width, and 25 is kept.
    if (spanX > 0 && width > 0) scale = scale > 0 ? std::min(scale, width / spanX) : width / spanX;
    return scale > 0 ? scale : 1;
}
