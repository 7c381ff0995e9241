/*
 * Checks how an administrator password is hashed, compared and kept in a profile. The first tests
 * work on hash strings alone; the others store and read through a real profile file. Reading can
 * write: a clear text found in the profile is replaced by its hash during the comparison.
 */
#include "core/machine/AdminPassword.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "core/base/AppProfile.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own profile in a new folder. Members are built in the order of declaration,
// so the folder must stay declared before the profile that is opened in it.
class PasswordStore : public ::testing::Test {
protected:
    // A folder of the test's own, made before the profile that lives in it.
    static fs::path NewFolder()
    {
        // mkdtemp writes the final name over the X's, so it needs a writable string. A failure
        // yields an empty path, which SetUp turns into a failed test before the body runs.
        std::string pattern = (fs::temp_directory_path() / "wkav-password-XXXXXX").string();
        return ::mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
    }
    ~PasswordStore() override
    {
        // The error code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    void SetUp() override { ASSERT_FALSE(folder.empty()); }
    // The default text tells a missing key from a stored empty value.
    std::string Stored() const { return profile.GetProfileString(kPasswordSection, kPasswordKey, "<none>"); }

    fs::path folder = NewFolder();
    AppProfile profile{folder, "ZORMILL.INI", "WZORMILL"};
};

TEST(AdminPasswordHash, IsSaltedAndMatchesOnlyItsOwnText)
{
    const std::string hash = HashAdminPassword("Teach3r");
    ASSERT_TRUE(IsAdminPasswordHash(hash));
    EXPECT_EQ(hash.find("Teach3r"), std::string::npos);
    EXPECT_NE(HashAdminPassword("Teach3r"), hash) << "a fresh salt each time";
    EXPECT_TRUE(AdminPasswordMatchesStored("Teach3r", hash));
    for (const char* other : {"teach3r", "Teach3r ", "Teach3", ""})
        EXPECT_FALSE(AdminPasswordMatchesStored(other, hash)) << other;
    // The empty password has a hash of its own.
    const std::string empty = HashAdminPassword("");
    EXPECT_TRUE(AdminPasswordMatchesStored("", empty));
    EXPECT_FALSE(AdminPasswordMatchesStored(" ", empty));
}

TEST(AdminPasswordHash, ADamagedHashMatchesNothing)
{
    const std::string hash = HashAdminPassword("a");
    // The last field is the hash itself. Keeping everything up to its "$" and adding 64 non-hex
    // characters damages the digits but not the length.
    const std::string::size_type last = hash.rfind('$');
    const struct {
        const char* what;
        std::string stored;
    } cases[] = {
        {"hash cut short", hash.substr(0, hash.size() - 2)},
        {"hash not hex", hash.substr(0, last + 1) + std::string(64, 'g')},
        {"no fields", "pbkdf2-sha256$"},
        {"count beyond bounds", "pbkdf2-sha256$999999999999" + hash.substr(hash.find('$', 14))},
        {"count of zero", "pbkdf2-sha256$0" + hash.substr(hash.find('$', 14))},
    };
    // These texts still count as hashes by their prefix, so they are not compared as clear text:
    // even the stored text itself is refused as a password. The prefix is 14 characters long, so
    // the search from 14 finds the "$" behind the count.
    for (const auto& c : cases) {
        EXPECT_TRUE(IsAdminPasswordHash(c.stored)) << c.what;
        EXPECT_FALSE(AdminPasswordMatchesStored("a", c.stored)) << c.what;
        EXPECT_FALSE(AdminPasswordMatchesStored(c.stored, c.stored)) << c.what;
    }
}

TEST_F(PasswordStore, NoStoredPasswordIsTheEmptyText)
{
    EXPECT_TRUE(AdminPasswordMatches(profile, ""));
    EXPECT_FALSE(AdminPasswordMatches(profile, "x"));
    EXPECT_EQ(Stored(), "<none>") << "reading writes nothing";
}

TEST_F(PasswordStore, AnOlderClearTextIsAcceptedAndReplacedByItsHash)
{
    ASSERT_TRUE(profile.WriteProfileString(kPasswordSection, kPasswordKey, "Lathe42"));
    // A wrong password is enough to trigger the replacement, so the right one is checked against
    // the new hash two lines on.
    EXPECT_FALSE(AdminPasswordMatches(profile, "lathe42"));
    EXPECT_TRUE(IsAdminPasswordHash(Stored())) << "replaced at the first reading";
    EXPECT_TRUE(AdminPasswordMatches(profile, "Lathe42"));
    EXPECT_EQ(Stored().find("Lathe42"), std::string::npos);
}

TEST_F(PasswordStore, AStoredPasswordIsOnlyItsHash)
{
    ASSERT_TRUE(StoreAdminPassword(profile, "Mill-Room 2"));
    EXPECT_TRUE(IsAdminPasswordHash(Stored()));
    EXPECT_EQ(Stored().find("Mill-Room"), std::string::npos);
    EXPECT_TRUE(AdminPasswordMatches(profile, "Mill-Room 2"));
    EXPECT_FALSE(AdminPasswordMatches(profile, ""));
    // An empty new password is a password like any other: the empty text, kept as a hash.
    ASSERT_TRUE(StoreAdminPassword(profile, ""));
    EXPECT_TRUE(IsAdminPasswordHash(Stored()));
    EXPECT_TRUE(AdminPasswordMatches(profile, ""));
}

}  // namespace
