/*
 * Turns the values of a position command into joint transforms on a machine's parts.
 * AnimateCncModel finds the model by the type name in the object's record, sends lathes to
 * AnimateLathe and the others to animateMill, which poses covers, linear axes, rotary table and
 * spindle before it runs the cut stage. Directions come from the axis codes of the entry's device
 * kind; kind code 53 puts a rotary table in fourth place and moves the spindle to the fifth.
 */
#include "sim3d/CellSim/CncModels.h"

#include "sim3d/CellSim/DigitalIo.h"
#include "sim3d/CellSim/DigitalIoTable.h"
#include "sim3d/CellSim/LatheTurning.h"
#include "sim3d/CellSim/MillingCut.h"
#include "sim3d/CellSim/RobotTaskTable.h"

#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"

#include <limits>

namespace sim3d {

namespace {

// The rows must stay in the order of the CncModel enumerators: CncModelOfType casts a row's index
// to the enum, and cncModelInfo indexes the table with it.
const std::array<CncModelInfo, 7> kModels{{
    {"KAVMILL", false, true, -15, 0.016f, false, WayCovers{28.18f, 235, 28.6f, 286}},
    {"KAVLATHE", true, false, 15, 0, false, std::nullopt},
    {"PELROUTER", false, false, -15, 0.014f, true, std::nullopt},
    {"ZORMILL", false, true, -15, 0.013f, false, std::nullopt},
    {"ZORLATHE", true, false, 15, 0, false, std::nullopt},
    {"DOVEMILL", false, true, -20, 0.015f, false, WayCovers{0, 180, 5.4f, 254}},
    {"QUILLMILL", false, true, -20, 0.015f, false, WayCovers{32, 235, 28.6f, 286}},
}};

// The direction an axis code names: 1 x, 2 y, 3 z; nothing for any other code.
gfx::Vec3 axisOf(int code)
{
    switch (code) {
    case 1: return {1, 0, 0};
    case 2: return {0, 1, 0};
    case 3: return {0, 0, 1};
    default: return {0, 0, 0};
    }
}

bool isRotaryKind(const RobotTaskEntry& e)
{
    // A negative kindRow is no valid index, so it is tested first and counts as not rotary.
    return e.kindRow >= 0 && globals().deviceKinds[std::size_t(e.kindRow)].kindCode == 53;
}

// A way cover's joint: scaled along its axis to its length in millimetres, then shifted by half
// of it (metres) so that one end stays put.
void poseCover(gfx::Clump& machine, int tag, gfx::Vec3 shiftAxis, float length)
{
    gfx::Clump* cover = machine.findTagged(tag);
    if (!cover) return;
    gfx::Vec3 scale{1, 1, 1};
    if (shiftAxis.y != 0)
        scale.y = length;
    else
        scale.z = length;
    // A length of 286 shifts the cover by 286 / 2000 = 0.143 along shiftAxis, whose sign picks the
    // side.
    cover->setJoint(gfx::Matrix::scaling(scale) * gfx::Matrix::translation(shiftAxis * (length / 2000)));
}

// The covers work in pairs: what one gains the other loses, so b and d are the sums of their
// pairs. With a = 28.18, b = 235 and value1 = -1000000 (-100 mm), cover 61 becomes 128.18 and
// cover 62 becomes 106.82.
void poseWayCovers(gfx::Clump& machine, const WayCovers& w, std::int32_t value1, std::int32_t value2)
{
    // All four tags are checked before anything moves, so a machine lacking one keeps all its
    // covers as they are.
    for (int tag : {61, 62, 63, 64})
        if (!machine.findTagged(tag)) return;
    const float l61 = w.a - float(double(value1) / 1e4);
    const float l62 = w.b - l61;
    const float l63 = w.c - float(double(value2) / 1e4);
    const float l64 = w.d - l63;
    poseCover(machine, 61, {0, 0, -1}, l61);
    poseCover(machine, 62, {0, 0, 1}, l62);
    poseCover(machine, 63, {0, -1, 0}, l63);
    poseCover(machine, 64, {0, 1, 0}, l64);
}

// The smallest 32-bit integer has no positive counterpart, and negating it would overflow; it
// becomes the largest one instead.
std::int32_t negated(std::int32_t v)
{
    return v == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max() : -v;
}

int animateMill(SimContext& ctx, RobotTaskEntry& e, CncModel model, int set, AxisValues v)
{
    gfx::Clump* machine = e.objectClump();
    if (!recordOf(machine) || e.kindRow < 0) return 0;
    const CncModelInfo& info = cncModelInfo(model);
    const DeviceKind& kind = globals().deviceKinds[std::size_t(e.kindRow)];
    const bool rotary = isRotaryKind(e);
    if (info.covers) poseWayCovers(*machine, *info.covers, v[1], v[2]);
    if (info.negatesFirstValue) v[0] = negated(v[0]);
    // Values are ten-thousandths of a millimetre and joints are in metres: 1000000 / 1e7 = 0.1.
    // Each joint is replaced rather than added to, so repeating a command leaves the axes where
    // they are.
    for (int i = 0; i < 3; ++i)
        if (gfx::Clump* part = e.joint(i + 1))
            part->setJoint(gfx::Matrix::translation(axisOf(kind.axisCodes[std::size_t(i)]) * float(double(v[std::size_t(i)]) / 1e7)));
    // The table angle comes in hundredths of a degree: 9000 turns it to 90.
    if (rotary)
        if (gfx::Clump* table = RotaryTablePart(e))
            table->setJoint(gfx::Matrix::rotation(axisOf(kind.axisCodes[3]), float(double(v[3]) / 100)));
    const std::int32_t rate = v[rotary ? 4 : 3];
    // The spindle turns only while output channel 1 of the controller with the set's own number is
    // on, and the rate is not zero.
    const bool turns = OutputState(ctx, set, 1) == kChannelOn && rate != 0;
    // Unlike the axes, the spindle adds its fixed step to the present joint; the rate's size does
    // not change the step.
    if (turns)
        if (gfx::Clump* spindle = SpindlePart(e))
            spindle->transformJoint(gfx::Matrix::rotation(axisOf(kind.axisCodes[rotary ? 4 : 3]), info.spindleStep),
                                    gfx::Combine::Precat);
    // The cut comes last so that it meets the parts in their new pose; v holds the first value
    // already negated for the mills.
    MillCutStage(ctx, e, model, set, v, turns);
    return 1;
}

}  // namespace

std::optional<CncModel> CncModelOfType(std::string_view typeName)
{
    for (std::size_t i = 0; i < kModels.size(); ++i)
        if (typeName == kModels[i].key) return CncModel(int(i));
    return std::nullopt;
}

const CncModelInfo& cncModelInfo(CncModel model)
{
    return kModels[std::size_t(model)];
}

gfx::Clump* SpindlePart(RobotTaskEntry& entry)
{
    const int n = isRotaryKind(entry) ? 5 : 4;
    if (gfx::Clump* spindle = entry.joint(n)) return spindle;
    gfx::Clump* machine = entry.objectClump();
    gfx::Clump* spindle = machine ? machine->findTagged(100) : nullptr;
    // Parts are numbered from 1 but stored from 0, hence n - 1. The stored handle spares later
    // calls the search by tag.
    if (spindle) entry.joints[std::size_t(n - 1)] = spindle->handle();
    return spindle;
}

gfx::Clump* RotaryTablePart(RobotTaskEntry& entry)
{
    if (gfx::Clump* table = entry.joint(4)) return table;
    gfx::Clump* machine = entry.objectClump();
    gfx::Clump* table = machine ? machine->findTagged(5) : nullptr;
    if (table) entry.joints[3] = table->handle();
    return table;
}

int AnimateCncModel(SimContext& ctx, RobotTaskEntry& entry, int set, AxisValues values)
{
    const WyObjectData* record = recordOf(entry.objectClump());
    if (!record) return 0;
    const std::optional<CncModel> model = CncModelOfType(record->typeText());
    if (!model) return 0;
    if (cncModelInfo(*model).lathe) return AnimateLathe(ctx, entry, *model, set, values);
    return animateMill(ctx, entry, *model, set, values);
}

}  // namespace sim3d
