/*
 * Checks a store that keeps numeric values in an ini-style file, addressed by key path and value
 * name. Each test works in a temporary directory of its own and fills the file through the store
 * or as raw text before reading back.
 */
#include "platform/KeyStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPortKey = "System\\CurrentControlSet\\Services\\TVCPort\\Parameters";

struct KeyStoreFile : ::testing::Test {
    void SetUp() override
    {
        // mkdtemp overwrites the six X's in place, so this must be a writable array, not a pointer
        // to a literal.
        char pattern[] = "/tmp/keystore-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& text) { std::ofstream(dir / "keys.ini") << text; }

    fs::path dir;
};

}  // namespace

TEST_F(KeyStoreFile, WrittenValueReadsBackUnderAnyCaseAndCreatesItsFolder)
{
    plat::KeyStore store(dir / "machine" / "keys.ini");
    EXPECT_FALSE(store.HasKey(kPortKey));
    ASSERT_TRUE(store.WriteDword(kPortKey, "IoPortAddress", 0x300));
    EXPECT_TRUE(store.HasKey("system\\currentcontrolset\\services\\tvcport\\parameters"));
    EXPECT_EQ(store.ReadDword(kPortKey, "ioportaddress"), 0x300u);
    EXPECT_EQ(store.ReadDword(kPortKey, "Other"), std::nullopt);
}

TEST_F(KeyStoreFile, MissingFileKeyOrValueAndBadNumbersReadAsNothing)
{
    EXPECT_EQ(plat::KeyStore(dir / "absent.ini").ReadDword(kPortKey, "IoPortAddress"), std::nullopt);
    Write(std::string("[") + kPortKey +
          "]\nHex=0x3A0\nDec=928\nEmpty=\nWord=port\nTail=12ab\nNegative=-1\nHuge=4294967296\nBareHex=0x\n");
    plat::KeyStore store(dir / "keys.ini");
    // 0x3A0 is 3 * 256 + 10 * 16 = 928, the same number as Dec.
    EXPECT_EQ(store.ReadDword(kPortKey, "Hex"), 928u);
    EXPECT_EQ(store.ReadDword(kPortKey, "Dec"), 928u);
    // Huge is 2^32, one more than 32 bits hold, and Tail must not pass as 12.
    for (const char* name : {"Empty", "Word", "Tail", "Negative", "Huge", "BareHex", "Missing"})
        EXPECT_EQ(store.ReadDword(kPortKey, name), std::nullopt) << name;
    EXPECT_EQ(store.ReadDword("System\\Other", "Dec"), std::nullopt);
}
