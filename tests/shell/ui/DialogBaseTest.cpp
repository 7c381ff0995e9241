// The dialog bases' small dialogs (Save Defaults, Restore Defaults), the folder picker's answer, a
// resource written to a file and the version a program file carries.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <fstream>

#include "core/testing/RecordingOperator.h"
#include "shell/base/ShellUtilities.h"
#include "shell/settings/CDlgRestore.h"
#include "shell/settings/CDlgSaveDefault.h"
#include "shell/widgets/CMyFileDlg.h"
#include "tests/support/QtTestMain.h"
#include "tests/shell/state/TempFolder.h"

// The version this test program carries, as the control programs carry theirs.
__attribute__((section(".korvanta_version"), used)) static const char kTestVersion[] = "FileVersion=9.8.7";

namespace {

// The constructor starts the Qt application before the test body runs, since a QWidget built
// without one aborts the program.
struct SettingsDialogs : ::testing::Test {
    SettingsDialogs() : scoped(op) { TestApplication(); }
    RecordingOperator op;
    // Declared after op because it is built from it; members are destroyed in reverse order, so it
    // also goes before op does.
    ScopedOperator scoped;
};

TEST_F(SettingsDialogs, SaveDefaultsHidesSecurityOutsideAdministratorMode)
{
    for (bool administrator : {false, true}) {
        SCOPED_TRACE(administrator);
        CDlgSaveDefault dialog({}, administrator);
        EXPECT_EQ(dialog.windowTitle(), "Save Defaults");
        // isHidden() reads the box's own state. isVisible() would be false here in both modes,
        // because the dialog is not shown.
        EXPECT_EQ(dialog.Box(1229)->isHidden(), !administrator);
        dialog.Box(1144)->setChecked(false);
        // Buttons are found by object name, which is their command number as text. findChild gives
        // null when no child has that name.
        dialog.findChild<QPushButton*>("3")->click();  // Save All
        EXPECT_EQ(dialog.result(), CDlgSaveDefault::kSaveAll);
        // Outside administrator mode the hidden box counts as not chosen, even for Save All.
        EXPECT_EQ(dialog.Chosen().securitySettings, administrator);
        // Save All still respects the box that was unticked before the click.
        EXPECT_FALSE(dialog.Chosen().windowPositions);
        EXPECT_TRUE(dialog.Chosen().toolLibrary);
    }
    CDlgSaveDefault cancelled({}, true);
    cancelled.Box(1227)->setChecked(false);
    cancelled.findChild<QPushButton*>("2")->click();
    EXPECT_EQ(cancelled.result(), CDlgSaveDefault::kCancel);
    // The box was unticked before Cancel, yet the choice keeps the value it started with.
    EXPECT_TRUE(cancelled.Chosen().toolLibrary);  // nothing taken
}

TEST_F(SettingsDialogs, RestoreAsksBeforeTheControlSetupAndNoKeepsTheDialogOpen)
{
    CDlgRestore::Choice start;
    // With the control setup off at the start, the first dialog has nothing to ask about.
    start.controlSetup = false;
    {
        CDlgRestore dialog(start, false);
        dialog.Source(1226)->setChecked(true);
        dialog.findChild<QPushButton*>("1")->click();
        EXPECT_TRUE(op.Boxes().empty());  // without the control setup it ends at once
        EXPECT_EQ(dialog.result(), CDlgRestore::kRestore);
        EXPECT_EQ(dialog.Chosen().source, 1);
        EXPECT_FALSE(dialog.Chosen().securitySettings);
    }
    CDlgRestore dialog(start, true);
    // Shown because the check after the No answer uses isVisible(), which would be false for a
    // dialog that was not shown.
    dialog.show();
    dialog.Box(1143)->setChecked(true);
    dialog.Box(1228)->setChecked(false);
    // The answer has to be queued before the click, because the question is asked and answered
    // while click() runs.
    op.QueueAnswer(AnswerNo);
    dialog.findChild<QPushButton*>("3")->click();
    // Fatal on failure, since the lines below index the first box.
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(op.Boxes()[0].buttons, MsgButtons::YesNo);
    // Buttons count from 0, so 1 is the second of Yes and No.
    EXPECT_EQ(op.Boxes()[0].defaultButton, 1);  // No
    EXPECT_NE(op.Boxes()[0].text.find("restart the application"), std::string::npos);
    EXPECT_TRUE(dialog.isVisible());
    // After No the ticks stand as the operator left them, and the second click works from them.
    EXPECT_TRUE(dialog.Box(1143)->isChecked());
    EXPECT_FALSE(dialog.Box(1228)->isChecked());
    // The question comes again on each try, so the second click needs an answer of its own.
    op.QueueAnswer(AnswerYes);
    dialog.findChild<QPushButton*>("3")->click();
    EXPECT_EQ(dialog.result(), CDlgRestore::kRestoreAll);
    EXPECT_TRUE(dialog.Chosen().controlSetup);
    EXPECT_FALSE(dialog.Chosen().applicationSettings);
}

TEST(FolderPicker, AnswersTheChosenFolder)
{
    TestApplication();
    // The root keeps its slash, while the other folders lose a trailing one and have doubled ones
    // joined.
    EXPECT_EQ(ChosenFolderText("/"), "/");
    EXPECT_EQ(ChosenFolderText("/home/teacher/"), "/home/teacher");
    EXPECT_EQ(ChosenFolderText("/home//teacher/parts"), "/home/teacher/parts");
    std::string path = "/tmp";
    // The callback takes the place of the operator: it gets the prepared dialog, and its result
    // says whether a folder was accepted.
    EXPECT_EQ(PickFolder(path, nullptr, [](CMyFileDlg& dialog) {
                  EXPECT_EQ(dialog.windowTitle(), "Select Directory");
                  EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
                  EXPECT_EQ(dialog.directory().absolutePath(), "/tmp");
                  return false;
              }),
              0);
    EXPECT_EQ(path, "/tmp");
    EXPECT_EQ(PickFolder(path, nullptr, [](CMyFileDlg& dialog) {
                  dialog.setDirectory("/usr/");
                  return true;
              }),
              1);
    // The path is written only on acceptance, and in the cleaned form: "/usr/" comes back as
    // "/usr".
    EXPECT_EQ(path, "/usr");
}

TEST(ShellUtilitiesTest, WritesAResourceToAFile)
{
    TestApplication();
    const TempFolder folder;
    const auto file = folder / "written-resource.txt";
    // The old text has 35 characters and the resource 20, so a file that was not cut first would
    // show leftovers. The temporary stream closes at the end of the statement, before the resource
    // is written.
    std::ofstream(file) << "old and longer content that must go";
    ASSERT_EQ(WriteResourceToFile(7, "TEXT", file), 1);
    // Binary mode keeps the carriage returns, which are part of what is compared.
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "line one\r\nline two\r\n");
    EXPECT_EQ(WriteResourceToFile(8, "TEXT", file), 0);
    EXPECT_EQ(WriteResourceToFile(7, "TEXT", "/nonexistent-folder/x"), 0);
}

TEST(ShellUtilitiesTest, VersionTextOfAProgramFile)
{
    std::string text = "stale";
    // On Linux this path leads to the running program, so the test reads the version from its own
    // section.
    EXPECT_EQ(GetFileVersionText("/proc/self/exe", text), 0u);
    EXPECT_EQ(text, "9.8.7");
    // "FileVersion=" is 12 characters long, so the pointer lands on the number.
    EXPECT_STREQ(kTestVersion + 12, "9.8.7");
    const TempFolder folder;
    const auto file = folder / "not-a-program.txt";
    std::ofstream(file) << "plain text";
    EXPECT_EQ(GetFileVersionText(file, text), kVersionInvalidArg);
    // A failure empties the text; it still held "9.8.7" from the first call.
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(GetFileVersionText("/bin/sh", text), kVersionInvalidArg);  // a program without a version
    EXPECT_EQ(GetFileVersionText("/nonexistent", text), kVersionInvalidArg);
}

}  // namespace
