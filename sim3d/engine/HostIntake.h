#pragma once
// The three roads of text commands into a render window: host commands (copy data 0x8064, also what
// SendMsg produces) through the window's command queue, the serial line's bytes cut into lines, and a
// demo script read one line per tick.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sim3d {

struct SimContext;

// Upper-cases the text (up to its first NUL) and queues it when it is longer than 2 characters;
// texts of 4096 characters or more are dropped. Always 0.
int QueueHostCommand(SimContext& ctx, std::string_view text);
// Runs the queued commands in order (mode 3 through the CIM interpreter, modes 4 and 5 through the
// cell interpreter); each is taken off the queue before it runs. The result of the last command run,
// 0 when none ran.
int RunCommandQueue(SimContext& ctx);

// Serial bytes: lines end at CR, LF, '?', ':', '>', '#' and 'e'; NUL bytes are skipped; a line
// without its end waits for the next bytes. A line keeps at most 4099 characters.
void AssembleSerialLine(std::span<const std::uint8_t> bytes);
// One serial line: "DELAY n" drops the lines of the next n seconds; any other line is resent as a
// host command (and echoed as "LINEMSG" while the robot joint display is on).
void ExecSerialLine(std::string_view line);
// Sends a line to the current render window as a host command, cut at its last line feed and its
// last carriage return.
void ResendAsHostCommand(std::string_view line);

// Demo scripts.
void OpenDemoScript(const std::string& path);
void ReadDemoScriptLine(SimContext& ctx);
void CloseDemoScript();
bool IsDemoRun();

}  // namespace sim3d
