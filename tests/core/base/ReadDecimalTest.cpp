// A number read from a program must be the double nearest its text, whichever way the reader takes: the short
// cut for plain decimals and the general reader must agree bit for bit with the C library's strtod.
#include "core/base/NumberText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// Comparing bits tells -0 from 0, which == treats as equal. memcpy reads them without breaking the
// aliasing rules.
uint64_t Bits(double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

void ExpectAsStrtod(const std::string& text)
{
    double read = 0;
    const std::size_t used = ReadDecimal(text, read);
    // Stops here if the reader left some text over, since a comparison of values would then say
    // little.
    ASSERT_EQ(used, text.size()) << text;
    EXPECT_EQ(Bits(read), Bits(std::strtod(text.c_str(), nullptr))) << text;
}

TEST(ReadDecimal, EdgesOfTheShortCutReadAsStrtod)
{
    // 9007199254740992 is 2^53, past which a double no longer holds every integer, and
    // 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer holds.
    const char* const cases[] = {
        "0", "-0", "+0", "0.", ".5", "-.5", "5.", "1.2345", "-3.0001", "0.1", "0.3", "2.675",
        "9007199254740992", "9007199254740993", "9007199254740991.5", "18446744073709551616",
        "123456789012345678901234567890", "0.0000000000000000000001", "0.00000000000000000000001",
        "1.0000000000000000000000", "1.00000000000000000000000", "4.35", "1e5", "1.5E-3", "-2.5e+2",
        "0.000000000000000000000000000000000000001", "179769313486231570000000000000000000000.0",
    };
    for (const char* text : cases) ExpectAsStrtod(text);
}

TEST(ReadDecimal, RandomDecimalsReadAsStrtod)
{
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937_64 random(20261215);
    for (int n = 0; n < 200000; ++n) {
        const int digits = 1 + static_cast<int>(random() % 19);
        std::string text = random() % 2 ? "-" : "";
        // Runs from 0 to digits: 0 puts the point first, and digits means that no point is
        // written. With three digits and point 1 the text looks like 4.07.
        const int point = static_cast<int>(random() % static_cast<uint64_t>(digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        ExpectAsStrtod(text);
    }
}

TEST(ReadDecimal, StopsWhereTheNumberEnds)
{
    struct Case {
        const char* text;
        std::size_t used;
        double value;
    };
    // An exponent needs digits to count: 3e uses 1 character and 2.5e+Z uses 3.
    const Case cases[] = {{"1.25Y2", 4, 1.25}, {"-7X", 2, -7}, {"3e", 1, 3}, {"2.5e+Z", 3, 2.5}, {"X1", 0, 0},
                          {".", 0, 0},        {"-", 0, 0}};
    for (const Case& c : cases) {
        // Starts at -1, so the cases without a number prove that 0 is written.
        double v = -1;
        EXPECT_EQ(ReadDecimal(c.text, v), c.used) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

}  // namespace
