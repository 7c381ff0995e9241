// The Pelrouter's Setup > Stock & Clamps closed with Escape as every other dialog closes, from a first start under a
// window manager, the keys pressed through the X server (xdotool) where the dialog has the keyboard: Escape first ends
// the camera move the Redirect Camera button armed and leaves the dialog open; the next one closes it as Cancel, and
// the router's settings are as they were. With WKAV_SCREENSHOTS naming a folder the dialog is pictured there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cellview/setup/CDlgSetupRouterClamps.h"
#include "platform/Profile.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/programs/ModalDialogQueue.h"
#include "tests/support/XDisplayApp.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("routerstock_tests"));

std::string FileText(const std::filesystem::path& path)
{
    plat::Profile::Forget(path);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RouterStockClamps : public FirstStartFixture<> {
protected:
    RouterStockClamps() : FirstStartFixture("routerstock") {}
    void TearDown() override
    {
        dialogs_.Stop();
        FirstStartFixture::TearDown();
    }

    // A key pressed, or a click on a widget's middle, through the X server.
    static void Xdotool(const std::string& words)
    {
        ASSERT_EQ(std::system(("xdotool " + words + " >/dev/null 2>&1").c_str()), 0) << words;
    }
    static void ClickOn(QWidget* widget)
    {
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        Xdotool("mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
    }
    static void Shoot(const char* what)
    {
        const char* folder = std::getenv("WKAV_SCREENSHOTS");
        if (!folder) return;
        QDir().mkpath(folder);
        PumpUntil([] { return false; }, 200);
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QString("%1/router-stock-clamps-%2.png").arg(folder, what));
    }

    ModalDialogQueue dialogs_;
};

TEST_F(RouterStockClamps, EscapeEndsACameraMoveThenClosesTheDialogAsCancel)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram(ProgramId::Pelrouter));
    app_->MainFrame()->show();
    SetOperator(app_->Operator());
    const std::filesystem::path ini = app_->ProgramIniPath();
    const std::string before = FileText(ini);

    bool met = false, modeEnded = false, openAfterTheFirst = false, closed = false;
    int result = -1;
    const auto walk = [&](CDlgSetupRouterClamps& d) {
        met = true;
        auto* redirect = d.findChild<QToolButton*>(QString::number(CDlgSetupRouterClamps::kRedirect));
        ASSERT_NE(redirect, nullptr);
        ASSERT_NO_FATAL_FAILURE(ClickOn(redirect));
        ASSERT_TRUE(PumpUntil([&] { return d.ViewMode() == 4; }, 20000)) << "Redirect Camera was not armed";
        Shoot("redirect-armed");
        ASSERT_NO_FATAL_FAILURE(Xdotool("key Escape"));
        modeEnded = PumpUntil([&] { return d.ViewMode() == 0; }, 20000);
        PumpUntil([] { return false; }, 300);
        openAfterTheFirst = d.isVisible();
        ASSERT_NO_FATAL_FAILURE(Xdotool("key Escape"));
        closed = PumpUntil([&] { return !d.isVisible(); }, 20000);
        result = d.result();
    };
    dialogs_.On<CDlgSetupRouterClamps>([&](CDlgSetupRouterClamps& d) {
        walk(d);
        // (Left open, it is cancelled here for the test to go on.)
        if (d.isVisible()) d.reject();
    });
    ASSERT_TRUE(RunCommand(cmd::SetupStockClamps)) << "Setup > Stock & Clamps is not offered";
    ASSERT_TRUE(PumpUntil([this] { return dialogs_.Empty() && !QApplication::activeModalWidget(); }));
    Shoot("closed");
    ASSERT_TRUE(met) << "the stock and clamps dialog did not show";
    EXPECT_TRUE(modeEnded) << "Escape did not end the camera move";
    EXPECT_TRUE(openAfterTheFirst) << "the Escape that ended the camera move closed the dialog too";
    EXPECT_TRUE(closed) << "Escape did not close Stock & Clamps";
    EXPECT_EQ(result, int(QDialog::Rejected)) << "closed otherwise than as Cancel";
    EXPECT_EQ(FileText(ini), before) << "Escape wrote the router's settings";
}

}  // namespace
