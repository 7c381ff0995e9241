#pragma once
// The peripheral axes of an axes set: the values behind a robot's joints and gripper that drive belts,
// rotary tables, XY tables, single linear axes and the robot's own linear slide. Each axis number of a
// set is bound from the layout ("Axis%d" of "Axes%d") to a target and a mover; a "JOINT" moves the
// target by the change of its value since the previous command.
#include <array>
#include <cstdint>
#include <string>

namespace sim3d {

struct SimContext;

enum class AxisMover : std::uint8_t { None, RotaryTable, Belt, LinearX, LinearZ, LinearXNegated, Slide };

struct AxisBinding {
    std::int32_t last = 0;
    std::uint32_t target = 0;  // clump handle: an object, or a robot's base part
    AxisMover mover = AxisMover::None;
};

inline constexpr int kPeripheralAxes = 14;  // axis numbers 1 to 13; slot 0 unused
using AxisBindingRow = std::array<AxisBinding, kPeripheralAxes>;

// Binds axis a (1 to 13) of the set from its layout text; a status text when the text names nothing
// usable. True when bound.
bool BindPeripheralAxis(SimContext& ctx, const std::string& text, int set, int axis);

// Reads keys "Axis%d" from joint count + 2 to 13 of the set's section and sends the "Peripherals: "
// summary.
void ReadPeripheralAxes(SimContext& ctx, int set, int jointCount);

// Moves the axis's target by delta; 1 when something moved.
int MovePeripheralAxis(SimContext& ctx, const AxisBinding& binding, std::int32_t delta);

}  // namespace sim3d
