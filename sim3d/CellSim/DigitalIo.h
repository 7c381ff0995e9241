#pragma once
// Digital I/O of the simulated cell: the layout's "DigitalI/O%d" sections bind channels to objects,
// the host's "OUTPUT_DIGITAL" and "INPUT_DIGITAL" switch them (running the bound actions and the
// DIGITALIO lamps), and every input change is reported to the host as an "INPUT_DIGITAL" reply.
#include <cstdint>
#include <span>
#include <string_view>

namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;

// Every slot unbound, no channels, no lamps; the axes sets' objects and values cleared too.
void ResetDigitalIo(SimContext& ctx);

// Reads the 25 sections of the layout and binds every channel ("OUT%d": object name, action,
// inversion; "IN%d": object name, action; text after the numbers is a comment).
void ReadDigitalIo(SimContext& ctx);
// 1 when the channel was bound (an action that does nothing still binds it).
int BindDigitalOutAction(SimContext& ctx, std::string_view name, int controller, int slot, int action, int inversion);
int BindDigitalInAction(SimContext& ctx, gfx::Clump& object, int controller, int slot, int action);

// "OUTPUT_DIGITAL" (outputs true) and "INPUT_DIGITAL": the channels below the controller's channel
// count take the values in order (values missing count as 0; nonzero is on). True when any changed.
int UpdateDigitalChannels(SimContext& ctx, int controller, bool outputs, std::span<const std::int32_t> values);
// An input of a controller (slot 0 to 16) becomes the value: lamp, the machine's input action, then
// the report of the controller's inputs. 1 when it changed.
int SetDigitalInput(SimContext& ctx, int controller, int slot, int value);
// "INPUT_DIGITAL %d " and "1 " or "0 " for each input channel, through the reply filter.
void ReportDigitalInputs(SimContext& ctx, int controller);

// The state of an output channel (1 to 17) of a controller: kChannelOff, kChannelOn or kChannelUnbound.
int OutputState(SimContext& ctx, int controller, int channel);

}  // namespace sim3d
