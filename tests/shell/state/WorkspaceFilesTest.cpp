// Workspace files and the settings backups.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TempFolder.h"
#include "platform/Profile.h"
#include "shell/state/SettingsBackup.h"
#include "shell/state/WorkspaceFiles.h"

namespace {

namespace fs = std::filesystem;

// Looks only at the owner's write bit, whatever the group and others may do. It reads the mode and
// attempts no write, so the answer does not depend on the account running the test. A missing file
// has unknown permissions, in which that bit is set, so it counts as not read-only and the checks
// for a read-only backup fail on it too.
bool ReadOnly(const fs::path& file)
{
    return (fs::status(file).permissions() & fs::perms::owner_write) == fs::perms::none;
}

TEST(WorkspaceDescription, StoredOnOneLine)
{
    // The two directions are checked separately because they are not exact inverses: "\r\n" and
    // "\n" are both stored as "||", which comes back as "\n" alone.
    const struct {
        const char* typed;
        const char* stored;
        const char* shown;
    } cases[] = {
        {"Class 1\nVise at the left", "Class 1||Vise at the left", "Class 1\nVise at the left"},
        {"two\r\nlines", "two||lines", "two\nlines"},
        {"a | b", "a | b", "a \n b"},  // a typed "|" comes back as a lone carriage return: a line break
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeWorkspaceDescription(c.typed), c.stored) << c.typed;
        EXPECT_EQ(DecodeWorkspaceDescription(c.stored), c.shown) << c.stored;
    }
    // Stored whole, however long.
    const std::string longText(600, 'x');
    EXPECT_EQ(EncodeWorkspaceDescription(longText), longText);
}

class WorkspaceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GoogleTest builds a new fixture for each test, so both start from this text in a new
        // folder. Pwd is the value that must neither leave with a copy nor be replaced by one;
        // Steps shows whether the other sections travel.
        TempFolder::Write(programIni,
                          "[Settings]\nUnits=1\n[Security]\nPwd=secret\n[Axis0]\nSteps=2000\n");
    }
    // Must stay declared before programIni, whose initializer uses it: members are built in order
    // of declaration.
    TempFolder folder;
    fs::path programIni = folder / "ZORMILL.INI";
};

TEST_F(WorkspaceFixture, SavedWithoutTheSecuritySection)
{
    const fs::path target = folder / "class1.ZORMILL";
    ASSERT_TRUE(SaveWorkspaceCopy(programIni, target, "Class 1\nVise left").ok());
    plat::Profile saved(target);
    EXPECT_EQ(saved.GetString("Axis0", "Steps"), "2000");
    EXPECT_EQ(saved.GetString("Settings", "Description"), "Class 1||Vise left");
    EXPECT_FALSE(saved.HasKey("Security", "Pwd"));
    // Searches the raw text, since a password left under another section or key would escape the
    // HasKey check.
    EXPECT_EQ(TempFolder::Read(target).find("secret"), std::string::npos);
    EXPECT_EQ(ReadWorkspaceDescription(target), "Class 1\nVise left");
    EXPECT_EQ(ReadWorkspaceDescription(folder / "none.ZORMILL"), "");
    // Over a read-only workspace: refused as read-only, the file untouched.
    fs::permissions(target, fs::perms::owner_read, fs::perm_options::replace);
    const std::string before = TempFolder::Read(target);
    const WorkspaceError error = SaveWorkspaceCopy(programIni, target, "again");
    EXPECT_TRUE(error.readOnly);
    EXPECT_FALSE(error.ok());
    EXPECT_EQ(TempFolder::Read(target), before);
    // Into a folder that does not exist: the system's error.
    EXPECT_EQ(SaveWorkspaceCopy(programIni, folder / "no" / "x.ZORMILL", "").code != 0, true);
}

TEST_F(WorkspaceFixture, OpenedKeepingTheMachinesOwnSecurity)
{
    const fs::path workspace = folder / "other.ZORMILL";
    // Units, Steps and Pwd differ from the program INI's, so the checks show where a value came
    // from: Steps must turn from 2000 to 4000, while the empty Pwd must not blank out the stored
    // one.
    TempFolder::Write(workspace, "[Settings]\nUnits=0\nDescription=Other\n[Security]\nPwd=\n[Axis0]\nSteps=4000\n");
    fs::permissions(workspace, fs::perms::owner_read, fs::perm_options::replace);  // read-only opens
    ASSERT_TRUE(OpenWorkspaceCopy(workspace, programIni).ok());
    plat::Profile now(programIni);
    EXPECT_EQ(now.GetString("Axis0", "Steps"), "4000");
    EXPECT_EQ(now.GetString("Settings", "Units"), "0");
    EXPECT_EQ(now.GetString("Security", "Pwd"), "secret");
    // A workspace that cannot be read changes nothing and says why.
    const std::string before = TempFolder::Read(programIni);
    const WorkspaceError error = OpenWorkspaceCopy(folder / "missing.ZORMILL", programIni);
    EXPECT_NE(error.code, 0);
    EXPECT_EQ(TempFolder::Read(programIni), before);
}

TEST(SettingsBackup, SavedTwiceAndRestoredByteForByte)
{
    TempFolder folder;
    const SettingsFiles files{folder.path, "WZORMILL"};
    const std::string ui = "[Preferences]\r\nAutoSave=1\r\n; kept\r\n";
    // The length is given because the text holds zero bytes: built from the pointer alone, the
    // string would end after 8 characters instead of holding all 11.
    const std::string security = std::string("TVCSECv2\0\x02\x00", 11);
    TempFolder::Write(files.UiFile(), ui);
    TempFolder::Write(files.Security(), security);
    // Four groups are asked for, but files were written for only two; the returned mask names the
    // groups really saved.
    EXPECT_EQ(SaveSettingsFiles(files, kGroupApplication | kGroupSecurity | kGroupControl | kGroupTools),
              unsigned(kGroupApplication | kGroupSecurity));
    EXPECT_TRUE(ReadOnly(files.UiUserDefaults()));
    EXPECT_TRUE(ReadOnly(files.SecurityUserDefaults()));
    // A second save replaces the read-only copy.
    TempFolder::Write(files.UiFile(), ui + "QuickRun=1\r\n");
    EXPECT_EQ(SaveSettingsFiles(files, kGroupApplication), unsigned(kGroupApplication));
    EXPECT_EQ(TempFolder::Read(files.UiUserDefaults()), ui + "QuickRun=1\r\n");
    // The settings change; restoring brings the saved bytes back as plain files.
    TempFolder::Write(files.UiFile(), "changed");
    TempFolder::Write(files.Security(), "changed");
    EXPECT_EQ(RestoreSettingsFiles(files, 0x1f), unsigned(kGroupApplication | kGroupSecurity));
    EXPECT_EQ(TempFolder::Read(files.UiFile()), ui + "QuickRun=1\r\n");
    // The second save covered the application group alone, so these bytes come from the first one.
    EXPECT_EQ(TempFolder::Read(files.Security()), security);
    // The backup is read-only, and that mode must not come back with its bytes, or the settings
    // file could not be written normally afterwards.
    EXPECT_FALSE(ReadOnly(files.UiFile()));
}

TEST(SettingsBackup, FactoryDefaultsAndMissingBackups)
{
    TempFolder folder;
    const SettingsFiles files{folder.path, "WKAVMILL"};
    TempFolder::Write(files.UiFile(), "mine");
    TempFolder::Write(files.Security(), "mine");
    // No user defaults saved yet: nothing restored, the settings untouched.
    EXPECT_EQ(RestoreSettingsFiles(files, kGroupApplication | kGroupSecurity), 0u);
    EXPECT_EQ(TempFolder::Read(files.UiFile()), "mine");
    // The factory's.
    TempFolder::Write(files.UiFactoryDefaults(), "[Preferences]\n");
    TempFolder::Write(files.SecurityFactoryDefaults(), "factory");
    // kFactoryDefaults picks the source of the copies and is no group of its own, so it does not
    // appear in the returned mask.
    EXPECT_EQ(RestoreSettingsFiles(files, kGroupApplication | kGroupSecurity | kFactoryDefaults),
              unsigned(kGroupApplication | kGroupSecurity));
    EXPECT_EQ(TempFolder::Read(files.UiFile()), "[Preferences]\n");
    EXPECT_EQ(TempFolder::Read(files.Security()), "factory");
}

}  // namespace
