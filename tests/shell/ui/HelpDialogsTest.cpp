// The tip of the day and the About box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <fstream>

#include "core/base/AppProfile.h"
#include "shell/app/CDlgAbout.h"
#include "shell/app/CTipDlg.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ShellRig.h"

namespace {

TEST(AboutBox, VersionText)
{
    // Commas and dots both part the numbers, and a part keeps its C prefix: 010 is octal 8 and
    // 0x1F is hex 31, so "010.0x1F" shows as 8.31. As many parts are shown as the text has.
    const struct {
        const char* file;
        const char* shown;
    } cases[] = {{"4, 1, 0, 8", "Version 4.1.0.8"}, {"1.0", "Version 1.0"}, {"010.0x1F", "Version 8.31"},
                 {"", "Unknown Version!"}, {"beta", "Unknown Version!"}};
    for (const auto& c : cases) EXPECT_EQ(VersionText(c.file), c.shown) << c.file;
}

class TipFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = rig.Started();
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override
    {
        // TearDown() runs even when the assertion in SetUp() fails, so app may be null here.
        if (app) app->ExitInstance();
    }
    // The stream is a temporary: the file is closed at the end of the statement, before a dialog
    // reads it. Binary mode keeps the newlines as written.
    void WriteTips(const std::string& text) { std::ofstream(rig.env.programFolder / "tips.txt", std::ios::binary) << text; }
    // app is declared after rig and so is destroyed first, while the folders it was started from
    // are still described.
    ShellRig rig;
    std::unique_ptr<CWKAV32App> app;
};

TEST_F(TipFixture, TipsFollowOneAnotherAcrossShowingsAndWrap)
{
    // Of these five lines only two are tips: the comment, the indented line and the empty one are
    // passed over.
    WriteTips("; comment\nFirst tip\n\tindented\n\nSecond tip\n");
    {
        CTipDlg dialog(rig.env.programFolder, *app->Profile());
        EXPECT_EQ(dialog.TipText(), "First tip");
        dialog.NextButton()->click();
        EXPECT_EQ(dialog.TipText(), "Second tip");
        dialog.NextButton()->click();  // past the last tip: the first again
        EXPECT_EQ(dialog.TipText(), "First tip");
        dialog.StartupBox()->setChecked(false);
        dialog.accept();
    }
    EXPECT_FALSE(ShowTipsAtStartup(*app->Profile()));
    // The next showing goes on after the tip seen last.
    CTipDlg again(rig.env.programFolder, *app->Profile());
    // The first dialog closed on "First tip" after wrapping, so the stored place leads to the
    // second one.
    EXPECT_EQ(again.TipText(), "Second tip");
}

TEST_F(TipFixture, AChangedFileStartsOverAndAFileWithoutTipsEnds)
{
    WriteTips("One\nTwo\n");
    { CTipDlg(rig.env.programFolder, *app->Profile()).NextButton()->click(); }
    app->Profile()->WriteUiString("Tip", "TimeStamp", "an older time");
    EXPECT_EQ(CTipDlg(rig.env.programFolder, *app->Profile()).TipText(), "One");
    WriteTips("; nothing but comments\n\n");
    app->Profile()->WriteUiString("Tip", "TimeStamp", "");
    // Both failures are reported through TipText(), in place of a tip, with a different text for a
    // file without tips and for no file at all.
    CTipDlg empty(rig.env.programFolder, *app->Profile());
    EXPECT_EQ(empty.TipText(), "Trouble reading the tips file");
    std::filesystem::remove(rig.env.programFolder / "tips.txt");
    CTipDlg missing(rig.env.programFolder, *app->Profile());
    EXPECT_EQ(missing.TipText(), "Tips file does not exist in the prescribed directory");
    EXPECT_FALSE(missing.NextButton()->isEnabled());
}

}  // namespace
