/*
 * Fixes the byte layout of BitSet256 and its copy, compare and xor operations.
 */
#include "core/base/BitSet256.h"

#include <gtest/gtest.h>

namespace {

TEST(BitSet256, BitNIsBitNMod8OfByteNDiv8)
{
    BitSet256 s;
    EXPECT_TRUE(s.IsEmpty());
    for (int n : {0, 7, 8, 124, 255}) {
        s.Clear();
        s.SetBit(n, true);
        // For n = 124 this is byte 15 and bit 4, so the byte must equal 16.
        EXPECT_EQ(s.bytes[n / 8], 1u << (n % 8)) << n;
        EXPECT_TRUE(s.TestBit(n));
        EXPECT_FALSE(s.IsEmpty());
        s.SetBit(n, false);
        EXPECT_TRUE(s.IsEmpty()) << n;
    }
    // Numbers outside 0 to 255 are ignored on writing and read as clear.
    s.SetBit(256, true);
    s.SetBit(-1, true);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(s.TestBit(300));
}

TEST(BitSet256, CopyCompareAndXor)
{
    BitSet256 a, b, d;
    a.SetBit(3, true);
    a.SetBit(200, true);
    b.CopyFrom(a);
    EXPECT_TRUE(a == b);
    b.SetBit(9, true);
    EXPECT_FALSE(a == b);
    d.Xor(a, b);  // the changed bits
    BitSet256 expected;
    expected.SetBit(9, true);
    EXPECT_TRUE(d == expected);
    d.Xor(a, a);
    EXPECT_TRUE(d.IsEmpty());
}

}  // namespace
