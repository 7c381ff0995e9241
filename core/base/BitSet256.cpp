/*
 * Works on the set as 32 plain bytes, whole for copying and comparing, by shift and mask for
 * single bits.
 */
#include "core/base/BitSet256.h"

#include <cstring>

void BitSet256::Clear() { std::memset(bytes, 0, sizeof bytes); }

void BitSet256::CopyFrom(const BitSet256& other) { std::memcpy(bytes, other.bytes, sizeof bytes); }

bool BitSet256::operator==(const BitSet256& other) const { return std::memcmp(bytes, other.bytes, sizeof bytes) == 0; }

void BitSet256::Xor(const BitSet256& a, const BitSet256& b)
{
    // Each byte is read before it is written, so this may be a or b itself.
    for (int i = 0; i < 32; ++i) bytes[i] = static_cast<uint8_t>(a.bytes[i] ^ b.bytes[i]);
}

void BitSet256::SetBit(int n, bool on)
{
    if (n < 0 || n > 255) return;
    // Bit 10 is in byte 10 / 8 = 1 with the mask 1 << 2 = 4.
    uint8_t bit = static_cast<uint8_t>(1u << (n % 8));
    if (on)
        bytes[n / 8] |= bit;
    else
        bytes[n / 8] &= static_cast<uint8_t>(~bit);
}

bool BitSet256::TestBit(int n) const
{
    if (n < 0 || n > 255) return false;
    return (bytes[n / 8] >> (n % 8)) & 1;
}

bool BitSet256::IsEmpty() const
{
    for (uint8_t b : bytes)
        if (b) return false;
    return true;
}
