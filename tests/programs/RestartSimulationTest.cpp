// A program that "-MT" put in simulation and that restarts itself comes back in simulation, however the
// restart was asked for (the Kavmill's tool changer switched, a lathe's turret switched, a workspace opened, the
// mode set to Simulation), and On-Line when the user chose On-Line. The restart helper's command line names only
// the program and the mutex; the simulation goes in the environment that the helper hands on to the program.
// The program started again as the helper starts it: no arguments, the environment the restart asked for, the
// saved mode On-Line, and no motion card in the computer.
#include <gtest/gtest.h>

#include <QApplication>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "core/context/MachineContext.h"
#include "platform/Profile.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/settings/CDlgRestore.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/programs/RestartRequests.h"

namespace {

struct RestartCase {
    const char* name;
    ProgramId program;
    // Asks for the restart from the running program, as the user does.
    std::function<void(CWKAV32App&)> ask;
    bool simulationAfter;
};
void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

void Mode(CWKAV32App& app, int command)
{
    app.MainFrame()->Commands().UpdateAll();
    app.MainFrame()->Commands().Execute(command);
}

class RestartSimulation : public FirstStartFixture<::testing::TestWithParam<RestartCase>> {
protected:
    RestartSimulation() : FirstStartFixture("restartsim") {}

    // Started as the user starts it, or as the restart helper does: with no arguments and the environment the
    // restart asked for. Notes whether the program asked how to go on without its motion card.
    void Start(std::vector<std::string> arguments, bool simulationVariable)
    {
        env_.forcedSimulation = simulationVariable;
        askedForTheCard_ = false;
        ASSERT_NO_FATAL_FAILURE(StartProgram(
            GetParam().program,
            [this] {
                app_->connectionChoice = [this] {
                    askedForTheCard_ = true;
                    return int(kCtlInitSimulate);
                };
                app_->startProcess = [this](const CWKAV32App::RestartCommand& command) {
                    restart_ = command;
                    return true;
                };
            },
            arguments));
        app_->MainFrame()->show();
        SetOperator(app_->Operator());
        app_->Operator()->SetMessageBoxAnswerer([](const MessageBoxRequest& box) {
            return box.buttons == MsgButtons::YesNo ? AnswerYes : DefaultAnswer(box);
        });
        QCoreApplication::processEvents();
    }
    bool InSimulation() const { return app_->Control()->Context()->controllerType == 3; }

    bool askedForTheCard_ = false;
    std::optional<CWKAV32App::RestartCommand> restart_;
};

TEST_P(RestartSimulation, ComesBackInTheModeTheUserHad)
{
    const RestartCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start({"-MT"}, false));
    ASSERT_TRUE(InSimulation());
    EXPECT_FALSE(askedForTheCard_);
    EXPECT_TRUE(app_->ForcedSimulation());
    // The saved mode stays the machine: only the command line chose the simulation.
    plat::Profile(app_->ProgramIniPath()).WriteString("Settings", "DefaultMachine", "1");

    c.ask(*app_);
    ASSERT_TRUE(RunUntilProgramCloses()) << "the program closes to restart";
    EndProgram();
    ASSERT_TRUE(restart_.has_value()) << "the restart helper was started";
    EXPECT_EQ(restart_->program.filename(), "rekindler");
    ASSERT_EQ(restart_->arguments.size(), 2u);
    EXPECT_EQ(restart_->arguments[1], "WKAVStepAppMutex");
    EXPECT_EQ(restart_->simulation, c.simulationAfter);

    // Started again by the helper; a change of mode to Simulation writes the saved mode itself.
    ASSERT_NO_FATAL_FAILURE(Start({}, restart_->simulation));
    EXPECT_EQ(askedForTheCard_, !c.simulationAfter) << "On-Line looks for the motion card";
    EXPECT_EQ(app_->ForcedSimulation(), c.simulationAfter);
    if (c.simulationAfter) {
        EXPECT_TRUE(InSimulation());
        // And again over the next restart.
        restart_.reset();
        c.ask(*app_);
        ASSERT_TRUE(RunUntilProgramCloses());
        EndProgram();
        ASSERT_TRUE(restart_.has_value());
        EXPECT_TRUE(restart_->simulation);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryRestart, RestartSimulation,
    ::testing::Values(RestartCase{"KavmillToolChanger", ProgramId::Kavmill, SwitchToolChanger, true},
                      RestartCase{"ZorlatheTurret", ProgramId::Zorlathe, SwitchTurret, true},
                      RestartCase{"KavlatheTurret", ProgramId::Kavlathe, SwitchTurret, true},
                      RestartCase{"OpenWorkspace", ProgramId::Zormill, OpenWorkspace, true},
                      RestartCase{"ModeSimulation", ProgramId::Pelrouter,
                                  [](CWKAV32App& app) { Mode(app, cmd::Simulation); }, true},
                      RestartCase{"ModeOnLine", ProgramId::Zormill, [](CWKAV32App& app) { Mode(app, cmd::OnLine); },
                                  false}),
    [](const ::testing::TestParamInfo<RestartCase>& info) { return std::string(info.param.name); });

// Restoring saved settings never restarts the program: it goes on in simulation.
class RestoreKeepsSimulation : public FirstStartFixture<> {
protected:
    RestoreKeepsSimulation() : FirstStartFixture("restoresim") {}
};

TEST_F(RestoreKeepsSimulation, RestoreSettingsGoesOnWithoutARestart)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram(ProgramId::Zormill));
    int restarts = 0;
    app_->startProcess = [&restarts](const CWKAV32App::RestartCommand&) { return ++restarts, true; };
    CMainFrame* frame = app_->MainFrame();
    frame->askRestoreDefaults = [](CDlgRestore::Choice& choice) {
        choice.applicationSettings = true;
        choice.source = 1;
        return int(CDlgRestore::kRestoreAll);
    };
    frame->Commands().UpdateAll();
    frame->Commands().Execute(cmd::RestoreSettings);
    QCoreApplication::processEvents();
    EXPECT_FALSE(app_->AppFlags() & kAppRestart);
    EXPECT_EQ(app_->Control()->Context()->controllerType, 3);
    EXPECT_TRUE(app_->ForcedSimulation());
    EndProgram();
    EXPECT_EQ(restarts, 0);
}

}  // namespace
