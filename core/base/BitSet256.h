#pragma once
// BitSet256: the input and output states and their masks. Its bytes are read by extension modules: 32 bytes,
// bit n (0 .. 255) is bit n % 8 of byte n / 8. A new set is empty.

#include <cstdint>

struct BitSet256 {
    uint8_t bytes[32];

    BitSet256() : bytes{} {}

    void Clear();
    void CopyFrom(const BitSet256& other);
    bool operator==(const BitSet256& other) const;
    void Xor(const BitSet256& a, const BitSet256& b);  // this = a XOR b
    void SetBit(int n, bool on);                        // numbers outside 0 .. 255 are ignored
    bool TestBit(int n) const;                          // false outside 0 .. 255
    bool IsEmpty() const;
};

static_assert(sizeof(BitSet256) == 32);
