// LatheScene: the stock and the cutting tool read back from the cell, as the control's turning stage sees them, to
// tell whether a move the control answered with an impact took the tool further into the stock.
#include "cellview/scene/LatheScene.h"

#include "cellview/scene/HostCommands.h"
#include "cellview/scene/SimReplies.h"

#include "sim3d/engine/WyObjectData.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStockPartTag = 400, kFirstStockRingTag = 401;
constexpr std::size_t kMaxCutOutline = 100;  // the control reads at most this many points of the tool's face
constexpr float kPlainBarClearance = 0.00004f;  // the control's plain bar is this much thinner than drawn
constexpr float kPlainBarSlice = 0.0005f;       // the plain bar measured in slices as thin as the rings

}  // namespace

bool LatheScene::StockShape(LatheStockShape& shape) const
{
    gfx::Clump* stock = Find(kStockPartTag);
    if (!stock || stock->state() != gfx::kClumpOn) return false;
    shape = {};
    const gfx::Vec3 origin = stock->worldOrigin();
    shape.axisY = origin.y;
    shape.axisZ = origin.z;
    const int rings = stock->childCount();
    if (rings > 0) {
        for (int k = 0; k < rings; ++k) {
            gfx::Clump* ring = stock->findTagged(kFirstStockRingTag + k);
            const gfx::Box box = ring ? ring->worldBounds() : gfx::Box{};
            if (box.empty()) continue;
            // The ring's joint holds its scale (1, 10 D, 10 D).
            const gfx::Vec3 y = ring->joint().transformVector({0, 1, 0});
            shape.slices.push_back({box.min.x, box.max.x, gfx::length(y) / 20});
        }
    } else {
        const gfx::Box own = stock->bounds(), world = stock->worldBounds();
        if (own.empty() || world.empty()) return false;
        // In slices, so that a move along it into work the tool was not in tells as on the rings.
        const float radius = (own.max.y - own.min.y) / 2 - kPlainBarClearance;
        const int count = std::clamp(int(std::ceil((world.max.x - world.min.x) / kPlainBarSlice)), 1, 100000);
        const float width = (world.max.x - world.min.x) / float(count);
        for (int k = 0; k < count; ++k)
            shape.slices.push_back({world.min.x + width * float(k), world.min.x + width * float(k + 1), radius});
    }
    if (shape.slices.empty()) return false;
    // The stock stands out of the chuck from its origin.
    const float middle = (shape.slices.front().x0 + shape.slices.back().x1) / 2;
    shape.chuckSide = origin.x <= middle ? -1.0f : 1.0f;
    return true;
}

std::vector<gfx::Vec3> LatheScene::ToolOutline() const
{
    std::vector<gfx::Vec3> outline;
    const sim3d::WyObjectData* record = Record();
    gfx::Clump* tool = record && record->reserved[0] ? gfx::Clump::fromHandle(std::uint32_t(record->reserved[0])) : nullptr;
    if (!tool) return outline;
    // The tool model is a prism: its first half of vertices is one face of the outline.
    const int n = std::min<int>(tool->vertexCount() / 2, int(kMaxCutOutline));
    const gfx::Matrix ltw = tool->localToWorld();
    for (int k = 1; k <= n; ++k) outline.push_back(ltw.transformPoint(tool->vertex(k)));
    return outline;
}

bool LatheScene::MoveGoesIntoStock(double dz, double dx) const
{
    LatheStockShape shape;
    const std::vector<gfx::Vec3> outline = ToolOutline();
    gfx::Clump* machine = Machine();
    if (outline.empty() || !machine || !StockShape(shape)) return true;
    // The slides move along the machine model's own x (Z) and y (X).
    const gfx::Matrix frame = machine->localToWorld();
    const gfx::Vec3 shift = frame.transformVector({float(dz), 0, 0}) + frame.transformVector({0, float(dx), 0});
    return ::MoveGoesIntoStock(shape, outline, shift);
}

bool LatheScene::DeliveredMoveGoesIntoStock() const
{
    const DeliveredPositions delivered = LastDeliveredPositions();
    // "CNCSETPOS 1 <Z> <X> <override> ", the axes in tenths of a micrometre.
    const SimReply from = ParseSimReply(delivered.previous), to = ParseSimReply(delivered.latest);
    if (from.valueCount < 2 || to.valueCount < 2) return true;
    constexpr double kMetresPerUnit = 1e-7;
    return MoveGoesIntoStock(double(to.values[0] - from.values[0]) * kMetresPerUnit,
                             double(to.values[1] - from.values[1]) * kMetresPerUnit);
}
