#include "lathe/CTTool.h"

#include "lathe/ToolLibraryError.h"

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
    out = Record().outline;
    return static_cast<int>(out.size());
}
