#pragma once
// The chain block (kind 20): the program line after an M20 names the program that runs next.
//
//   "COM1" .. "COM4"       the name arrives on that serial port in double quotes (bytes before the opening
//                          quote are ignored); at most 257 characters
//   "CHAIN_FILE <path>"    the name is the first line of that file, taken once the line is complete (it ends
//                          in a line break, or the file has not grown for a second); the file is then deleted
//   anything else          the line itself is the name
//
// Once the name is known the message bar is asked to open it as the running program (core/engine/ChainedProgram.h);
// the block completes when the new program is in place, and the run goes on with its first line. Failures
// stop the run: 37 a port other than 1..4, 38 a port that cannot be opened, 39 a name over 257 characters
// from the port, 12 anything else (an empty name or path, a file's first line of 260 characters or more, a
// message bar that is missing or cannot open the program).

#include "core/base/CommandBlock.h"

inline constexpr int kChainNameSize = 260;       // the name buffer, terminator included
inline constexpr int kChainSerialNameMax = 257;  // characters a name from the port may have
inline constexpr int kChainFileQuietMs = 1000;   // a first line without a line break is taken after this

int ChainBlockHandler(void* context, BlockLink* item, int phase);
