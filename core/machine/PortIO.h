#pragma once
// Byte-wide register access for the interface card object: register numbers in, the card's memory
// window (register k at byte offset 4 k) reached through the card device behind it.

#include <cstdint>

int OpenPortIo(int cardMode, std::uint16_t base);   // 1 open (or already open), 0 failed
int ClosePortIo();
// The callers of these two do not look at failures: a failed write is dropped, a failed read gives 0.
std::uint8_t WritePortByte(int reg, std::uint8_t value);
std::uint8_t ReadPortByte(int reg);

// The same accesses with their outcome, for callers that must notice a failing card.
bool TryWritePortByte(int reg, std::uint8_t value);
bool TryReadPortByte(int reg, std::uint8_t& value);   // value untouched on failure

bool PortIoOpen();
