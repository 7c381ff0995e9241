// The dialogs a running control program opens from its menus, its wizards page by page among them, on Qt's
// offscreen platform: on each page no two controls share an Alt key.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>

#include <fstream>

#include "dialogs/preferences/CDlgPrefs.h"
#include "dialogs/wizards/CWizardRefPt.h"
#include "dialogs/wizards/CWizardTool.h"
#include "shell/app/CDlgAbout.h"
#include "shell/app/CDlgCtlInit.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CTipDlg.h"
#include "shell/base/CommandIds.h"
#include "shell/documents/CDlgRunStart.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "shell/editor/CDlgFindReplace.h"
#include "shell/editor/CDlgGotoLine.h"
#include "shell/editor/CDlgRenumber.h"
#include "shell/settings/CDlgRestore.h"
#include "shell/settings/CDlgSaveDefault.h"
#include "shell/widgets/CDlgStatus.h"
#include "tests/dialogs/altkeys/AltKeys.h"
#include "tests/dialogs/ui/DialogRig.h"
#include "verify/install/InstallVerifyWindow.h"
#include "verify/turning/ui/CDlgTurnVerSetup.h"
#include "verify/turning/ui/CTurnVerifyFrame.h"
#include "verify/turning/ui/CTurnVerifyView.h"

namespace {

using ProgramAltKeys = DialogFixture;

TEST_F(ProgramAltKeys, WizardsOnEveryPage)
{
    Start();
    // The flags are raised by hand before the wizard is started directly, without its menu
    // command, and are lowered again once it has been cancelled.
    app->SetAppFlags(kAppWizardOpen | kAppRefWizardOpen);
    StartReferenceWizard(*app);
    // The wizard isn't returned by the call that starts it; it is found by its type among the
    // frame's children.
    auto* reference = frame->findChild<CWizardRefPt*>();
    ASSERT_NE(reference, nullptr);
    ExpectAltKeysOwnLetters(*reference, "Reference Point Setup Wizard");
    reference->CancelButton()->click();
    app->SetAppFlags(0);
    // Objects released with deleteLater are destroyed only when their event is delivered, and no
    // event loop is running here. Delivering those events now clears away what the first wizard
    // left pending before the second is started.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The machine is marked as homed before the command runs, and the assertion stops the test if
    // the command is refused.
    SetHomed(context, 1);
    ASSERT_TRUE(Run(cmd::ToolWizard));
    auto* tool = frame->findChild<CWizardTool*>();
    ASSERT_NE(tool, nullptr);
    ExpectAltKeysOwnLetters(*tool, "Set Tool Offset");
    tool->CancelButton()->click();
}

TEST_F(ProgramAltKeys, PreferencesHelpSettingsAndRunning)
{
    // Start creates the program, its frame and the rig, so nothing below may be used before it.
    Start();
    {
        CDlgPrefs sheet(*app, context);
        ExpectAltKeysOwnLetters(sheet, "Preferences");
    }
    CDlgAbout about(QString::fromStdString(app->Title()), "1.0", frame);
    ExpectAltKeysOwnLetters(about, "About");
    CTipDlg tip(rig->env.programFolder, *app->Profile());
    ExpectAltKeysOwnLetters(tip, "Tip of the Day");
    for (bool administrator : {false, true}) {
        CDlgRestore restore({}, administrator);
        ExpectAltKeysOwnLetters(restore, "Restore Settings");
        CDlgSaveDefault save({}, administrator);
        ExpectAltKeysOwnLetters(save, "Save Settings");
    }
    const auto path = rig->root / "A.NC";
    // The stream is a temporary that closes at the end of this statement, so the program is
    // completely on disk before the frame opens it.
    std::ofstream(path, std::ios::binary) << "M30\n";
    CMDIOwnerDrawChildWnd* window = frame->OpenDocumentFile(path);
    ASSERT_NE(window, nullptr);
    for (bool verify : {false, true}) {
        // The dialog works on the document just opened. The loop's flag switches it between
        // running and verifying, which gives two sets of controls to check.
        CDlgRunStart run({window->Document()}, {nullptr, 1, verify}, true, context);
        ExpectAltKeysOwnLetters(run, verify ? "Verify Program" : "Run Program");
    }
    CDlgRunSet settings(0);
    ExpectAltKeysOwnLetters(settings, "Run Settings");
    for (bool replace : {false, true}) {
        // The function that supplies the dialog's target returns null, so both forms are checked
        // with no editor to search.
        CDlgFindReplace find(replace, [] { return nullptr; });
        ExpectAltKeysOwnLetters(find, replace ? "Replace" : "Find");
    }
    CDlgGotoLine line(3);
    ExpectAltKeysOwnLetters(line, "Go To Line");
    CDlgRenumber renumber(RenumberOptions{});
    ExpectAltKeysOwnLetters(renumber, "Renumber");
    CDlgCtlInit init("Zormill");
    ExpectAltKeysOwnLetters(init, "Machine not found");
    CDlgStatus status("Homing...", true, nullptr);
    ExpectAltKeysOwnLetters(status, "Status");
}

// The lathes' verification settings, opened from their verification window's Setup.
TEST_F(ProgramAltKeys, LatheVerifySettings)
{
    // The verification window has to be installed before the program starts, because the frame is
    // searched for it right afterwards.
    InstallVerifyWindow();
    Start({"-MT"}, ProgramId::Zorlathe);
    auto* verify = frame->findChild<CTurnVerifyFrame*>();
    ASSERT_NE(verify, nullptr);
    // Both assertions come before ShowModal is replaced, so a test that ends here leaves that
    // shared function untouched.
    ASSERT_NE(verify->View(), nullptr);
    // Without this flag the test would pass with nothing checked if Setup never opened the sheet.
    bool shown = false;
    CDlgTurnVerSetup::ShowModal() = [&shown](CDlgTurnVerSetup& sheet) {
        shown = true;
        ExpectAltKeysOwnLetters(sheet, "Lathe Verify Settings");
        return int(QDialog::Rejected);
    };
    verify->View()->Setup();
    // The replacement holds a reference to the local flag, so it must be gone before this test
    // returns.
    CDlgTurnVerSetup::ShowModal() = [](CDlgTurnVerSetup& sheet) { return sheet.exec(); };
    EXPECT_TRUE(shown);
}

}  // namespace
