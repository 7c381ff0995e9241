#pragma once
// A control program started in-process by a user who has never started one, on the build tree's installation:
// the programs from build/apps and the shared files from build/share, every user and common folder empty in a
// temporary folder that goes at the end, a recording operator until the program brings its own. The fixture ends
// the program after the test (a run still going is stopped first, as the user would) and waits in the event loop.
//
//   class LatheSamples : public FirstStartFixture<::testing::TestWithParam<ProgramId>> {
//   protected:
//       LatheSamples() : FirstStartFixture("lathesamples") {}
//   };
//   TEST_P(LatheSamples, ...) { ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam())); ... app_->MainFrame() ... }
#include <gtest/gtest.h>

#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/ControlProgramMain.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "core/testing/RecordingOperator.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/CommandIds.h"
#include "shell/documents/NCDocument.h"
#include "tests/support/BuildTreeEnvironment.h"
#include "tests/support/EventPump.h"
#include "tests/support/XDisplayApp.h"

// The program's name as its command is called (test names say it).
inline const char* ProgramNameOf(ProgramId program)
{
    switch (program) {
    case ProgramId::Zormill: return "zormill";
    case ProgramId::Kavmill: return "kavmill";
    case ProgramId::Pelrouter: return "pelrouter";
    case ProgramId::Zorlathe: return "zorlathe";
    case ProgramId::Kavlathe: return "kavlathe";
    }
    return "program";
}

// Serves the event loop until the condition holds (true) or the milliseconds have passed (false).
inline bool PumpUntil(const std::function<bool()>& condition, int limitMs = 60000)
{
    return PumpEventsUntil(condition, limitMs);
}

// Runs the program's message loop until the main window closes (for a restart, say): true when it closed within the
// milliseconds.
inline bool RunUntilProgramCloses(int limitMs = 60000)
{
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    bound.start(limitMs);
    return QCoreApplication::exec() == 0;
}

template <class Base = ::testing::Test>
class FirstStartFixture : public Base {
protected:
    // The temporary folder is /tmp/<name>-XXXXXX.
    explicit FirstStartFixture(std::string name) : name_(std::move(name)) {}

    void SetUp() override
    {
        ASSERT_NE(XDisplayApp::Get(), nullptr) << XDisplayApp::kNoDisplay;
        std::string pattern = "/tmp/" + name_ + "-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        env_ = BuildTreeEnvironment(root_);
        env_.installOperator = false;
        SetOperator(&op_);
        // As the programs start: with their verification and 3D windows and dialogs, the engine beside them.
        RegisterProgramParts();
    }
    void TearDown() override
    {
        EndProgram();
        SetOperator(nullptr);
        std::error_code error;
        if (!root_.empty()) std::filesystem::remove_all(root_, error);
    }

    // The program made and started as the user starts it, in simulation; `beforeStart` runs between its
    // application's and its instance's start (where a test answers the first start's box). The 3D cell is
    // loaded and the main window fills the screen (unless fillScreen_ is off: then it stands where the program put
    // it). Without arguments it starts in simulation ("-MT").
    void StartProgram(ProgramId program, const std::function<void()>& beforeStart = {},
                      const std::vector<std::string>& arguments = {"-MT"})
    {
        app_ = std::make_unique<CWKAV32App>(ProgramBuildOf(program), env_);
        app_->connectionChoice = [] { return int(kCtlInitSimulate); };
        ASSERT_TRUE(app_->InitApplication());
        if (beforeStart) beforeStart();
        ASSERT_TRUE(app_->InitInstance(arguments));
        app_->FinishStartupWork();  // the 3D cell, loaded once the window is shown
        CMainFrame* frame = app_->MainFrame();
        if (fillScreen_) frame->setGeometry(frame->screen()->availableGeometry());
    }
    // A run still going is stopped and its end awaited; then the program ends and the recording operator is back.
    void EndProgram()
    {
        if (!app_) return;
        if (IsRunInProgress()) {
            StopRun(app_->Control()->Context());
            PumpUntil([] { return !IsRunInProgress() && !DocumentInUse(); }, 60000);
        }
        app_->ExitInstance();
        SetOperator(&op_);
        app_.reset();
    }

    // A menu command picked as the user picks it, the menus brought up to date first: false where it is not there
    // or is greyed.
    bool RunCommand(int command)
    {
        CMainFrame* frame = app_->MainFrame();
        frame->Commands().UpdateAll();
        return frame->Commands().Execute(command);
    }
    // The command given, then the run or verification served until it ends: each prompt it waits on on the message
    // bar is kept (and `kept` told of it) and answered with F5 (Run/Continue). False where the command is greyed or
    // the run did not end.
    bool RunAnsweringPrompts(int command, std::vector<std::string>& prompts, int limitMs = 240000,
                             const std::function<void()>& kept = {})
    {
        prompts.clear();
        if (!RunCommand(command)) return false;
        CDlgMsg* bar = app_->MainFrame()->MessageBar();
        return PumpUntil(
            [&] {
                if (bar->PauseShown()) {
                    prompts.push_back(bar->MessageButton()->Shown().toStdString());
                    if (kept) kept();
                    RunCommand(cmd::RunContinue);
                }
                return !IsRunInProgress() && !DocumentInUse() && !CNCDoc::RunningDocument();
            },
            limitMs);
    }

    std::filesystem::path root_;
    ShellEnvironment env_;
    RecordingOperator op_;
    std::unique_ptr<CWKAV32App> app_;
    bool fillScreen_ = true;

private:
    std::string name_;
};
