// A program window, the main window and the program close in any order after a verify, an estimate or a
// run, without touching an editor that is already gone, and the machine's state is saved on the way out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <fstream>

#include "core/context/MachineContext.h"
#include "core/language/ProgramText.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ShellRig.h"

namespace {

enum class Use { Verify, Estimate, Run };
// File > Close, File > Exit, Setup > On-Line (a restart), and the program ending with its windows open.
enum class Closing { FileClose, FileExit, OnLine, ProgramEnds };

struct Case {
    Use use;
    Closing closing;
};

std::string Name(const ::testing::TestParamInfo<Case>& info)
{
    const char* use[] = {"Verify", "Estimate", "Run"};
    const char* closing[] = {"FileClose", "FileExit", "OnLine", "ProgramEnds"};
    return std::string(use[static_cast<int>(info.param.use)]) + "Then" + closing[static_cast<int>(info.param.closing)];
}

class ClosingAfterUse : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        TestApplication();
        rig = std::make_unique<ShellRig>(ProgramId::Zormill, 1);
        app = rig->Started();
        ASSERT_NE(app, nullptr);
        frame = app->MainFrame();
        SetOperator(app->Operator());
        app->Operator()->SetMessageBoxAnswerer([](const MessageBoxRequest& box) {
            // Yes to the change of mode; the default everywhere else.
            return box.buttons == MsgButtons::YesNo ? int(AnswerYes) : DefaultAnswer(box);
        });
        frame->runStartAnswer = [](RunStartChoice&) { return true; };
    }
    void TearDown() override
    {
        if (app) app->ExitInstance();
        app.reset();
        SetOperator(&rig->op);
    }
    // Windows closed with deleteLater go now, as they would in the program's event loop.
    static void DeleteClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<ShellRig> rig;
    std::unique_ptr<CWKAV32App> app;
    CMainFrame* frame = nullptr;
};

TEST_P(ClosingAfterUse, NothingReachesAClosedEditor)
{
    // The sample for the verify and the estimate; a run moves at the feed rate, so it takes a short one.
    const auto path = rig->root / "pocket.nc";
    if (GetParam().use == Use::Run)
        std::ofstream(path, std::ios::binary) << "G90 G0 X0.5\nG1 X0.6 F60\nM30\n";
    else
        std::filesystem::copy_file(std::filesystem::path(WKAV_SOURCE_DIR) / "resources/samples/pocket.nc", path);
    CMDIOwnerDrawChildWnd* window = frame->OpenDocumentFile(path);
    ASSERT_NE(window, nullptr);
    MachineContext* context = app->Control()->Context();
    const int command = GetParam().use == Use::Verify     ? cmd::Verify
                        : GetParam().use == Use::Estimate ? cmd::EstimateRuntime
                                                          : cmd::RunContinue;
    frame->Commands().UpdateAll();
    ASSERT_TRUE(frame->Commands().Execute(command));
    ASSERT_TRUE(PumpUntil([] { return !IsRunInProgress() && !DocumentInUse(); }));
    // Metric units are part of the machine's state that the way out keeps.
    app->Control()->SetInchMode(false, false);
    ASSERT_EQ(context->units.load(), 1);

    switch (GetParam().closing) {
    case Closing::FileClose: {
        ASSERT_TRUE(frame->Commands().Execute(cmd::FileClose));
        DeleteClosedWindows();
        EXPECT_TRUE(frame->DocumentFrames().isEmpty());
        // The engine keeps the text it was handed, read from its own copy.
        char line[kProgramLineSize] = {};
        GetProgramLine(context->program, 0, line);
        EXPECT_STRNE(line, "");
        break;
    }
    case Closing::FileExit:
        ASSERT_TRUE(frame->Commands().Execute(cmd::AppExit));
        break;
    case Closing::OnLine:
        ASSERT_TRUE(frame->Commands().Execute(cmd::OnLine));
        ASSERT_TRUE(PumpUntil([&] { return frame->isHidden() || !frame->isVisible(); }));
        break;
    case Closing::ProgramEnds:
        break;
    }
    QCoreApplication::processEvents();
    DeleteClosedWindows();
    app->ExitInstance();
    app.reset();
    EXPECT_EQ(rig->ReadProgramIni("Settings", "Units"), "1");
    if (GetParam().closing == Closing::OnLine) {
        EXPECT_EQ(rig->ReadProgramIni("Settings", "DefaultMachine"), "1");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOrder, ClosingAfterUse,
                         ::testing::Values(Case{Use::Verify, Closing::FileClose}, Case{Use::Verify, Closing::FileExit},
                                           Case{Use::Verify, Closing::OnLine}, Case{Use::Estimate, Closing::FileClose},
                                           Case{Use::Estimate, Closing::FileExit},
                                           Case{Use::Estimate, Closing::OnLine}, Case{Use::Run, Closing::FileClose},
                                           Case{Use::Run, Closing::FileExit}, Case{Use::Run, Closing::OnLine},
                                           Case{Use::Verify, Closing::ProgramEnds},
                                           Case{Use::Estimate, Closing::ProgramEnds},
                                           Case{Use::Run, Closing::ProgramEnds}),
                         Name);

}  // namespace
