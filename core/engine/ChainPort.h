#pragma once
// The serial port a chained program's name arrives on ("COM1".."COM9" through platform/SerialLine): one per
// process, read by the chain block while it waits. 9600 baud, 8 data bits, no parity, one stop bit, raw
// bytes, no flow control; a read returns at once with a byte that is there, or waits up to 500 ms for one.

#include <cstdint>

// Closes a port left open, then opens COM<port> for exclusive use. The queue sizes are the driver's own on
// this system and only kept for the callers. 1, or 0 with the port closed.
int OpenChainPort(int port, int inputQueue, int outputQueue);
// One byte into *out: 1, or 0 when none arrived (or no port is open).
int ReadChainByte(uint8_t* out);
int CloseChainPort();
