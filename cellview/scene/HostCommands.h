#pragma once
// The host command channel: the program's text commands to the 3D control's render window (the 3D window's
// control, RenderTargetWindow), and the scale of the positions they carry.
//
//   Send3DCommand("INIT", 2)                 "INIT 1 2"
//   Send3DCommand("LOADFILE", path)          "LOADFILE <path>"
//   Send3DCommand("CNCSETPOS", positions)    "CNCSETPOS 1 254000 -127000 0 100 " (X 1 in, Y -0.5 in, override 1)
//   Send3DCommand("OUTPUT_DIGITAL", outputs) "OUTPUT_DIGITAL 1 1 0 1 0 0 0 0 0 " (outputs 0 and 2 on)
//   Send3DCommand("RENDER")
//
// A command is delivered synchronously: from the user-interface thread it runs at once, from any other thread
// the caller waits until the user-interface thread has run it (through the render window's receiver). Nothing is
// sent before the 3D window has opened its control, for a word outside the table (matched exactly), or while a
// verification without the machine runs; the result is then 0, else 1.
#include "core/base/BitSet256.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct MachineContext;

namespace plat {
class MessageChannel;
}

// The render window of the 3D window's control and where its commands are delivered: the engine's message
// channel and the window's receiver on it. Set when the 3D window opens its control; window 0 forgets it.
void SetRenderTargetWindow(std::uint64_t window, plat::MessageChannel* channel, std::uint64_t receiver);
std::uint64_t RenderTargetWindow();

// The axes' scale of the 3D control's units: value = trunc(position x scale). Linear axes: tenths of a
// micrometre per inch (25.4 x 10^4); the fourth, rotary axis: "DPI" x 10^2, the position window's fourth
// unit factor, copied in when it is made.
inline constexpr std::array<int, 4> kCncAxisDigits = {4, 4, 4, 2};
void SetRotaryAxisFactor(double degreesPerUnit);
// The unit factors (25.4 for the linear axes, the rotary one's) and the 10^digits multipliers.
std::array<double, 4> CncAxisFactors();
std::array<double, 4> CncAxisScales();

// The texts, as sent (empty for a word outside the table or an argument of the wrong kind).
std::string Format3DCommand(std::string_view word);
std::string Format3DCommand(std::string_view word, int value);
std::string Format3DCommand(std::string_view word, const char* path);
// positions: one per axis of the context (inches; the rotary axis in its own unit).
std::string Format3DCommand(std::string_view word, const double* positions, int axisCount, double spindleOverride);
std::string Format3DCommand(std::string_view word, const BitSet256& set);

int Send3DCommand(const char* word);                        // "RENDER"
int Send3DCommand(const char* word, int value);             // "INIT" status, "SETRENDER" switch
int Send3DCommand(const char* word, const char* path);      // "LOADFILE" (at most 259 characters)
int Send3DCommand(const char* word, const double* positions);  // "CNCSETPOS": the machine context's axes
int Send3DCommand(const char* word, const BitSet256& set);  // "OUTPUT_DIGITAL", "INPUT_DIGITAL"
// A text made by Format3DCommand, sent under the same rules (an empty text sends nothing).
int Send3DCommandText(const std::string& text);

// The last two "CNCSETPOS" texts delivered since the cell was last loaded ("LOADFILE"): `latest` is the one a reply
// that comes while it is delivered answers, `previous` the one that put the machine where that one moved it from.
// Empty where there is none.
struct DeliveredPositions {
    std::string previous, latest;
};
DeliveredPositions LastDeliveredPositions();

// Sees every text just before it is delivered, on the sending thread (tests follow the channel with it); null:
// none.
void SetHostCommandObserver(void (*observer)(const std::string& text));
