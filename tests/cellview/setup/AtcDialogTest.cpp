// The Kavmill's "Setup Tool Holder & ATC" driven through its controls on Qt's offscreen platform: the offset
// limits in both units, what OK writes, the question before the changer is switched, and the installer, which
// must succeed before the changer's keys are written.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <filesystem>
#include <fstream>

#include "cellview/setup/CDlgSetupATC.h"
#include "core/base/IOperator.h"
#include "core/testing/RecordingOperator.h"
#include "platform/Profile.h"
#include "tests/support/QtTestMain.h"

namespace {

namespace fs = std::filesystem;

class AtcDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        char pattern[] = "/tmp/atcsetup-XXXXXX";
        folder = mkdtemp(pattern);
        env.programIni = folder / "KAVMILL.INI";
        env.programFolder = folder;
        std::ofstream(env.programIni) << "[Settings]\nATCPort=0\n";
        SetOperator(&op);
    }
    void TearDown() override
    {
        SetOperator(nullptr);
        fs::remove_all(folder);
    }
    template <class T>
    T* Ctl(QWidget& dialog, int id)
    {
        T* c = dialog.findChild<T*>(QString::number(id));
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    // Offsets typed, then OK; true when the dialog closed with OK.
    bool Ok(CDlgSetupATC& dialog, const char* x, const char* y)
    {
        dialog.show();
        Ctl<QLineEdit>(dialog, CDlgSetupATC::kXOffset)->setText(x);
        Ctl<QLineEdit>(dialog, CDlgSetupATC::kYOffset)->setText(y);
        Ctl<QPushButton>(dialog, 1)->click();
        return dialog.result() == QDialog::Accepted && !dialog.isVisible();
    }
    std::string Key(const char* section, const char* key) { return plat::Profile(env.programIni).GetString(section, key, "-"); }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        const std::vector<MessageBoxRequest> boxes = op.Boxes();
        for (std::size_t i = mark; i < boxes.size(); ++i) texts.push_back(boxes[i].text);
        return texts;
    }

    fs::path folder;
    CDlgSetupATC::Environment env;
    RecordingOperator op;
    std::size_t mark = 0;  // the boxes of the case start here
};

TEST_F(AtcDialog, OffsetsAreHeldToTheCarouselsRoomInEitherUnit)
{
    struct Case {
        bool metric;
        const char* x;
        const char* y;
        const char* refusal;  // none: accepted
        const char* atcX;
    };
    for (const Case& c : {Case{true, "25.4", "-12.7", nullptr, "362.80"}, Case{true, "25.41", "0", "The X offset is out of range.", ""},
                          Case{true, "0", "-12.71", "The Y offset is out of range.", ""},
                          Case{false, "1", "0.5", nullptr, "362.80"}, Case{false, "-0.01", "0", "The X offset is out of range.", ""}}) {
        SCOPED_TRACE(std::string(c.x) + " " + c.y);
        std::ofstream(env.programIni) << "[Settings]\nATCPort=0\n";
        mark = op.Boxes().size();
        env.metric = c.metric;
        CDlgSetupATC dialog(env);
        const bool closed = Ok(dialog, c.x, c.y);
        EXPECT_EQ(closed, c.refusal == nullptr);
        if (c.refusal) {
            EXPECT_EQ(Boxes(), std::vector<std::string>{c.refusal});
            EXPECT_EQ(Key("Graphic", "AtcX"), "-");
        } else {
            EXPECT_EQ(Key("Graphic", "AtcX"), c.atcX);
            EXPECT_TRUE(Boxes().empty());
            EXPECT_FALSE(dialog.ChangerChanged());
        }
    }
    EXPECT_EQ(Key("Graphic", "AtcY"), "-");
}

TEST_F(AtcDialog, OnlyTheHolderChangedClosesWithoutTheQuestion)
{
    env.metric = true;
    CDlgSetupATC dialog(env);
    dialog.show();
    // A new machine's carousel stands at X offset 0, inside the dialog's own range.
    EXPECT_EQ(Ctl<QLineEdit>(dialog, CDlgSetupATC::kXOffset)->text(), "0.00");
    // Without a tool changer the holder is chosen, the port is not.
    EXPECT_FALSE(Ctl<QSpinBox>(dialog, CDlgSetupATC::kPort)->isEnabled());
    EXPECT_TRUE(Ctl<QRadioButton>(dialog, CDlgSetupATC::kR8Collet)->isEnabled());
    Ctl<QRadioButton>(dialog, CDlgSetupATC::kR8Collet)->setChecked(true);
    EXPECT_TRUE(Ok(dialog, "0", "0"));
    EXPECT_EQ(Key("Graphic", "ToolHolder"), "1");
    EXPECT_EQ(Key("Graphic", "AtcX"), "388.20");
    EXPECT_EQ(Key("Settings", "EnableATC"), "-");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AtcDialog, TheChangerIsWrittenOnlyWhenTheQuestionAndItsInstallerSucceed)
{
    env.metric = true;
    struct Case {
        int answer;             // to the restart question
        std::string installer;  // its command line ("" none)
        bool changed;
        const char* lastBox;
    };
    const char* question = "Warning: If you change the ATC setting, the application\nwill be restarted for the changes to "
                           "take effect.\nAre you sure you want to change the ATC setting?";
    std::ofstream(folder / "install.sh") << "#!/bin/sh\npwd > where.txt\nexit 0\n";
    std::ofstream(folder / "fail.sh") << "#!/bin/sh\nexit 3\n";
    fs::permissions(folder / "install.sh", fs::perms::owner_all);
    fs::permissions(folder / "fail.sh", fs::perms::owner_all);
    for (const Case& c : {Case{AnswerNo, "", false, question}, Case{AnswerYes, "./fail.sh", false, "Error installing ATC Driver (3)."},
                          Case{AnswerYes, "./install.sh", true, question}}) {
        SCOPED_TRACE(c.installer);
        mark = op.Boxes().size();
        op.QueueAnswer(c.answer);
        env.installer = c.installer;
        CDlgSetupATC dialog(env);
        dialog.show();
        Ctl<QCheckBox>(dialog, CDlgSetupATC::kEnable)->click();
        EXPECT_TRUE(Ctl<QSpinBox>(dialog, CDlgSetupATC::kPort)->isEnabled());
        Ctl<QSpinBox>(dialog, CDlgSetupATC::kPort)->setValue(2);
        EXPECT_EQ(Ok(dialog, "0", "0"), c.changed);
        EXPECT_EQ(dialog.ChangerChanged(), c.changed);
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes().back(), c.lastBox);
        // Nothing is written before the question is answered and the installer has worked: a cancel after a
        // "No" leaves even the offsets as they were.
        EXPECT_EQ(Key("Graphic", "AtcX"), c.changed ? "388.20" : "-");
        EXPECT_EQ(Key("Settings", "EnableATC"), c.changed ? "1" : "-");
        EXPECT_EQ(Key("Settings", "ATCPort"), c.changed ? "1" : "0");
        EXPECT_EQ(Key("Settings", "ShowATC"), c.changed ? "1" : "-");
    }
    // The installer ran in the program folder.
    std::ifstream where(folder / "where.txt");
    std::string line;
    std::getline(where, line);
    EXPECT_EQ(fs::path(line), fs::canonical(folder));
}

TEST(AtcInstaller, AnInstallerThatHangsIsEndedAfterItsTime)
{
    TestApplication();
    EXPECT_EQ(RunAndWait("sleep 5", "/tmp", std::chrono::milliseconds(200)), -2);
    EXPECT_EQ(RunAndWait("/nonexistent/installer", "/tmp", std::chrono::milliseconds(2000)), -1);
    EXPECT_EQ(RunAndWait("true", "/tmp", std::chrono::milliseconds(5000)), 0);
}

}  // namespace
