// Preferences and the user lock: a forbidden command stays refused until the administrator's password is
// given; the password is kept only as its hash; the Security page's modes; the Editor and Misc. pages' values
// taken on OK only.
#include "DialogRig.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>

#include "core/machine/AdminPassword.h"
#include "dialogs/preferences/CDlgPassword.h"
#include "dialogs/preferences/CDlgPrefEditor.h"
#include "dialogs/preferences/CDlgPrefSecurity.h"
#include "dialogs/preferences/CDlgPrefs.h"
#include "dialogs/preferences/CListFns.h"
#include "dialogs/setup/CDlgOffsets.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/CommandIds.h"

namespace {

class PreferencesSheet : public DialogFixture {
protected:
    void SetUp() override { CDlgPrefs::RememberedPage() = 0; }

    // The user mode with Offsets forbidden.
    void LockOffsets()
    {
        app->Security().SetAllowed(cmd::Offsets, 0);
        app->Security().SetAllowed(cmd::Preferences, 0);
        app->Security().SetMode(0);
    }
    // The next password dialog gets the text.
    void GivePassword(const QString& text)
    {
        OnDialog<CDlgEnterPassword>([text](CDlgEnterPassword& d) {
            Ctl<QLineEdit>(d, CDlgEnterPassword::kPassword)->setText(text);
            Click(d, 1);
        });
    }
    void SetPassword(const QString& current, const QString& next, const QString& verify)
    {
        OnDialog<CDlgSetPassword>([=](CDlgSetPassword& d) {
            Ctl<QLineEdit>(d, CDlgSetPassword::kCurrent)->setText(current);
            Ctl<QLineEdit>(d, CDlgSetPassword::kNew)->setText(next);
            Ctl<QLineEdit>(d, CDlgSetPassword::kVerify)->setText(verify);
            Click(d, 1);
        });
    }
    static void ShowSecurity(CDlgPrefs& d) { d.Tabs()->setCurrentWidget(d.SecurityPage()); }
    static QString ModeLine(CDlgPrefs& d)
    {
        return Ctl<QLabel>(*d.SecurityPage(), CDlgPrefSecurity::kModeLine)->text();
    }
};

TEST_F(PreferencesSheet, ALockedCommandIsRefusedUntilTheAdministratorsPasswordIsGiven)
{
    Start();
    ASSERT_TRUE(StoreAdminPassword(*app->Profile(), "Teach3r"));
    LockOffsets();
    EXPECT_FALSE(Run(cmd::Offsets));

    // Cancel at the question, then a wrong password (the case counts): nothing opens, the lock stays.
    Answer(AnswerCancel);
    ASSERT_TRUE(Run(cmd::Preferences));
    GivePassword("teach3r");
    ASSERT_TRUE(Run(cmd::Preferences));
    EXPECT_EQ(TextsOf(boxes), (std::vector<std::string>{
                                  "You are not authorized to do this\nSelect OK to enter the administrator's password",
                                  "You are not authorized to do this\nSelect OK to enter the administrator's password",
                                  "You entered an Incorrect Password!"}));
    EXPECT_EQ(app->Security().Mode(), 0);
    EXPECT_FALSE(Run(cmd::Offsets));

    // The right one opens the sheet in administrator mode; the lock is off even after Cancel.
    GivePassword("Teach3r");
    OnDialog<CDlgPrefs>([](CDlgPrefs& d) {
        ShowSecurity(d);
        EXPECT_EQ(ModeLine(d), "(Current Mode: Administrator)");
        Click(d, 2);
    });
    ASSERT_TRUE(Run(cmd::Preferences));
    EXPECT_EQ(app->Security().Mode(), 1);
    OnDialog<CDlgOffsets>([](CDlgOffsets& d) { Click(d, 2); });
    EXPECT_TRUE(Run(cmd::Offsets));
}

TEST_F(PreferencesSheet, ThePasswordIsKeptAsItsHashAndChangedOnlyWithTheCurrentOne)
{
    Start();
    app->Security().SetMode(1);
    // With none stored the empty text is the password. Each change's answer, in turn.
    const struct {
        const char *current, *next, *verify, *message;
    } changes[] = {
        {"", "Open Sesame", "Open Sesame", nullptr},
        {"open sesame", "x", "x", "You entered an incorrect 'Current Password'."},
        {"Open Sesame", "abc", "abd",
         "You must enter the same password in the 'New Password' and the 'Verify Password' boxes."},
    };
    for (const auto& change : changes) {
        boxes.clear();
        OnDialog<CDlgPrefs>([](CDlgPrefs& d) {
            ShowSecurity(d);
            Click(*d.SecurityPage(), CDlgPrefSecurity::kChangePassword);
            Click(d, 2);  // the password stays changed after Cancel
        });
        SetPassword(change.current, change.next, change.verify);
        ASSERT_TRUE(Run(cmd::Preferences));
        EXPECT_EQ(TextsOf(boxes), change.message ? std::vector<std::string>{change.message} : std::vector<std::string>{});
        const std::string stored = rig->ReadProgramIni("Security", "Pwd");
        EXPECT_TRUE(IsAdminPasswordHash(stored)) << stored;
        EXPECT_EQ(stored.find("Open Sesame"), std::string::npos);
        EXPECT_TRUE(AdminPasswordMatches(*app->Profile(), "Open Sesame"));
    }
}

TEST_F(PreferencesSheet, ModesTogglesAndTheTableTakenOnOkOnly)
{
    Start();
    EXPECT_EQ(app->Security().Mode(), 0) << "the program starts in its default mode, the user's";
    app->Security().SetMode(1);
    const int before = app->Security().IsAllowed(cmd::Offsets);
    ASSERT_EQ(before, 1);
    // Administrator mode: a toggle, then Cancel: nothing taken.
    OnDialog<CDlgPrefs>([](CDlgPrefs& d) {
        ShowSecurity(d);
        CListFns* list = d.SecurityPage()->List();
        const auto found = list->findItems("Offsets", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        list->setCurrentItem(found[0]);
        EXPECT_FALSE(Ctl<QLabel>(*d.SecurityPage(), CDlgPrefSecurity::kDescription)->text().isEmpty());
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_FALSE(list->Allowed(found[0]));
        Click(d, 2);
    });
    ASSERT_TRUE(Run(cmd::Preferences));
    EXPECT_EQ(app->Security().IsAllowed(cmd::Offsets), 1);

    // Toggled, then user mode and back without a password, user mode again; in user mode a toggle is refused
    // once with a message, then only beeps. OK leaves the table in user mode with Offsets forbidden.
    OnDialog<CDlgPrefs>([](CDlgPrefs& d) {
        ShowSecurity(d);
        CDlgPrefSecurity& page = *d.SecurityPage();
        CListFns* list = page.List();
        list->setCurrentItem(list->findItems("Offsets", Qt::MatchExactly).value(0));
        emit list->toggleRequested();
        Click(page, CDlgPrefSecurity::kChangeMode);
        EXPECT_EQ(ModeLine(d), "(Current Mode: User)");
        EXPECT_FALSE(Ctl(page, CDlgPrefSecurity::kChangePassword)->isEnabled());
        EXPECT_FALSE(Ctl(page, CDlgPrefSecurity::kAdministrator)->isEnabled());
        Click(page, CDlgPrefSecurity::kChangeMode);
        EXPECT_EQ(ModeLine(d), "(Current Mode: Administrator)");
        Click(page, CDlgPrefSecurity::kChangeMode);
        emit list->toggleRequested();
        emit list->toggleRequested();
        EXPECT_FALSE(list->Allowed(list->currentItem()));
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::Preferences));
    EXPECT_EQ(TextsOf(boxes), std::vector<std::string>{"You cannot modify security settings while in User Mode."});
    EXPECT_EQ(app->Security().Mode(), 0);
    EXPECT_EQ(app->Security().IsAllowed(cmd::Offsets), 0);
    EXPECT_FALSE(Run(cmd::Offsets));

    // Kept across a restart (the table's file), the program starting in the default mode.
    Restart();
    EXPECT_EQ(app->Security().Mode(), 0);
    app->Security().SetMode(1);  // commands that the table forbids are allowed in administrator mode
    EXPECT_EQ(app->Security().IsAllowed(cmd::Offsets), 1);
    app->Security().SetMode(0);
    EXPECT_EQ(app->Security().IsAllowed(cmd::Offsets), 0);
}

TEST_F(PreferencesSheet, AMinutesValueThatIsNoWholeNumberFromZeroTo100KeepsTheEditorPage)
{
    Start();
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"ten", "Please enter a number."},
        {"2.5", "Please enter a number."},
        {"101", "Please enter an integer between 0 and 100."},
        {"-1", "Please enter an integer between 0 and 100."},
    };
    for (const auto& c : cases) {
        boxes.clear();
        OnDialog<CDlgPrefs>([typed = QString(c.typed)](CDlgPrefs& d) {
            Ctl<QLineEdit>(*d.EditorPage(), CDlgPrefEditor::kMinutes)->setText(typed);
            d.Tabs()->setCurrentWidget(d.OtherPage());
            EXPECT_EQ(d.Tabs()->currentWidget(), d.EditorPage()) << "leaving the page is refused";
            Click(d, 1);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.Tabs()->currentWidget(), d.EditorPage());
            Click(d, 2);
        });
        ASSERT_TRUE(Run(cmd::Preferences));
        EXPECT_EQ(TextsOf(boxes), (std::vector<std::string>{c.message, c.message})) << c.typed;
    }
    EXPECT_EQ(app->Prefs().autoSaveDelay, 5);
}

TEST_F(PreferencesSheet, OkTakesTheEditorAndMiscValuesAndTheSheetReopensOnItsLastPage)
{
    Start();
    const std::string folder = (rig->root / "Backups").string();
    context->flags2.fetch_and(~0x1u);
    OnDialog<CDlgPrefs>([](CDlgPrefs& d) {
        CDlgPrefEditor& editor = *d.EditorPage();
        EXPECT_EQ(Ctl<QLineEdit>(editor, CDlgPrefEditor::kMinutes)->text(), "5");
        Ctl<QLineEdit>(editor, CDlgPrefEditor::kMinutes)->setText("12");
        Ctl<QLineEdit>(editor, CDlgPrefEditor::kExtension)->setText("TAP");
        Ctl<QCheckBox>(editor, CDlgPrefEditor::kQuickRun)->setChecked(true);
        d.Tabs()->setCurrentWidget(d.OtherPage());
        auto* confirm = Ctl<QCheckBox>(*d.OtherPage(), CPrefOther::kConfirmZeroPosition);
        EXPECT_TRUE(confirm->isChecked());
        confirm->setChecked(false);
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::Preferences));
    EXPECT_EQ(app->Prefs().autoSaveDelay, 12);
    EXPECT_EQ(app->Prefs().defaultExt, "TAP");
    EXPECT_EQ(app->Prefs().quickRun, 1);
    EXPECT_NE(context->flags2.load() & 0x1u, 0u);

    // The backups folder gets its closing separator; an empty one stays empty.
    for (const std::string& chosen : {folder, std::string()}) {
        OnDialog<CDlgPrefs>([chosen](CDlgPrefs& d) {
            EXPECT_EQ(d.Tabs()->currentWidget(), d.OtherPage());
            d.EditorPage()->backupsFolder = QString::fromStdString(chosen);
            Click(d, 1);
        });
        ASSERT_TRUE(Run(cmd::Preferences));
        EXPECT_EQ(app->Prefs().autoSaveDir, chosen.empty() ? "" : chosen + "/");
    }

    // A new default folder becomes the current one; the administrator's mode the one the program starts in.
    const std::filesystem::path programs = rig->root / "Programs";
    std::filesystem::create_directories(programs);
    const std::filesystem::path before = std::filesystem::current_path();
    app->Security().SetMode(1);
    OnDialog<CDlgPrefs>([programs](CDlgPrefs& d) {
        d.Tabs()->setCurrentWidget(d.EditorPage());
        Ctl<QLineEdit>(*d.EditorPage(), CDlgPrefEditor::kDirectory)->setText(QString::fromStdString(programs.string()));
        ShowSecurity(d);
        Click(*d.SecurityPage(), CDlgPrefSecurity::kAdministrator);
        Click(d, 1);
    });
    ASSERT_TRUE(Run(cmd::Preferences));
    EXPECT_EQ(std::filesystem::current_path(), programs);
    std::filesystem::current_path(before);
    EXPECT_EQ(app->Prefs().defaultDir, programs.string());
    EXPECT_EQ(app->Prefs().initialMode, 1);

    // Written at exit and read at the next start.
    Restart();
    EXPECT_EQ(app->Prefs().autoSaveDelay, 12);
    EXPECT_EQ(app->Prefs().defaultExt, "TAP");
    EXPECT_EQ(app->Security().Mode(), 1);
}

}  // namespace
