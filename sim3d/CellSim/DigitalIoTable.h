#pragma once
// The digital channels of a simulated cell: up to 25 controllers (row 0 unused), each with 17 input
// and 17 output slots (slot s is channel s + 1). A slot binds a channel to an object of the scene and
// the action that the channel's changes run, and may show its state on a lamp of a DIGITALIO panel.
#include <array>
#include <cstdint>

namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;

inline constexpr int kControllerRows = 26;  // controllers 1 to 25
inline constexpr int kChannelSlots = 17;

enum : int { kChannelOff = 0, kChannelOn = 1, kChannelUnbound = 2 };

// What a channel's change does to its object: value 1 on, 0 off.
using DigitalAction = void (*)(SimContext& ctx, gfx::Clump& object, int value);

struct DigitalSlot {
    std::uint32_t indicator = 0;  // lamp handle, 0 none
    int state = kChannelUnbound;
    std::uint32_t object = 0;     // bound object handle, 0 none
    std::int16_t action = 0;      // the binding's action number
    DigitalAction handler = nullptr;
    int inversion = 0;            // outputs bound to a machine model: nonzero inverts the host's value
};

using DigitalRow = std::array<DigitalSlot, kChannelSlots>;

struct DigitalIoTable {
    std::array<DigitalRow, kControllerRows> inputs{}, outputs{};
    std::array<std::int16_t, kControllerRows> numChannels{};  // channels in use, at most 17
};

}  // namespace sim3d
