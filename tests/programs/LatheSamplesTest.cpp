// The lathe programs as installed, started by a new user on the build tree's installation under a virtual X
// server (each lathe in a process of its own: one test per program): every program in the user's samples folder,
// opened in turn, verified (F6) to "Normal Program Stop" with the profile worked out by hand from the program in
// the verification window, then run in simulation to "Normal Program Stop" where it was programmed to end. Nobody
// answers anything but the run's own start and stop, and the tool changes by hand of the turret sample: a lathe
// without its turret, and every verification, asks for each tool on the message bar, answered with F5 as the
// operator answers it once the tool is in. The editor and Machine Info then show the line the run ended on. (That
// the 3D cell turns each sample as the verification draws it is LatheCellCutTest's.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMdiArea>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/ControlProgramMain.h"
#include "core/context/MachineContext.h"
#include "core/controllers/SimClock.h"
#include "core/controllers/TestController.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "core/run/RuntimeEstimate.h"
#include "core/testing/RecordingOperator.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/displays/CMachineInfoView.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/documents/NCDocument.h"
#include "shell/editor/EditorControl.h"
#include "platform/Clock.h"
#include "tests/programs/FastClock.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/support/TurnPictureProfile.h"
#include "tests/support/TurnProfile.h"
#include "tests/support/XDisplayApp.h"
#include "verify/turning/ui/CTurnVerifyFrame.h"
#include "verify/turning/ui/CTurnVerifyView.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("lathesamples_tests"));

// The line a program ends on as the editor numbers it (from 1): its last line that is not blank, its end code.
int EndLine(const std::filesystem::path& program, std::string& text)
{
    std::ifstream in(program);
    int end = 0, number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        end = number;
        text = line.substr(0, line.find_last_not_of(" \t\r") + 1);
    }
    return end;
}

class LatheSamples : public FirstStartFixture<::testing::TestWithParam<ProgramId>> {
protected:
    LatheSamples() : FirstStartFixture("lathesamples") {}
    void TearDown() override
    {
        EndProgram();
        GetSimClock().Reset(nullptr);
        FirstStartFixture::TearDown();
    }

    FastClock fast_{20};
};

TEST_P(LatheSamples, EveryInstalledSampleVerifiesAndRunsToItsEndFromAFirstStart)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam()));
    CMainFrame* frame = app_->MainFrame();
    frame->runStartAnswer = [](RunStartChoice&) { return true; };
    std::vector<std::string> boxes, prompts;
    std::function<void()> onBox;
    SetOperator(app_->Operator());
    app_->Operator()->SetMessageBoxAnswerer([&boxes, &onBox](const MessageBoxRequest& box) {
        boxes.push_back(box.text);
        if (onBox) onBox();
        return DefaultAnswer(box);
    });
    MachineContext* context = app_->Control()->Context();
    GetSimClock().Reset(&fast_);
    // The line the editor marks (the running line while the stop text is up, the caret after the run) and Machine
    // Info's Block, once Machine Info (which the machine poll brings up to date) shows the editor's line.
    const auto shown = [frame](CNCDoc* doc, bool running) {
        std::pair<int, std::string> line;
        PumpUntil([&] {
            int caret = -1, column = -1;
            doc->View()->getCursorPosition(&caret, &column);
            line.first = (running ? doc->View()->RunningLine() : caret) + 1;
            line.second = frame->MachineInfo()->CellValue(6).trimmed().toStdString();
            return line.second == std::to_string(line.first);
        }, 3000);
        return line;
    };

    const struct {
        const char* file;
        double z, x;                       // where the program ends, in program coordinates
        std::vector<std::string> prompts;  // the tools it asks for, verified and run
    } samples[] = {{"lathe-arcs.nc", 0.5, 1.5, {}},
                   {"lathe-drill.nc", 0.5, 1.0, {}},
                   {"lathe-thread.nc", 0.5, 1.5, {}},
                   {"lathe-turn.nc", 0.5, 1.5, {}},
                   {"lathe-turret.nc", 0.3, 1.2,
                    {"Insert Tool 2 now - Press F5 to Continue", "Insert Tool 3 now - Press F5 to Continue",
                     "Insert Tool 1 now - Press F5 to Continue"}}};

    // The folder holds these programs and nothing else.
    std::vector<std::string> installed, listed;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(app_->DocumentsFolder() / "Samples"))
        installed.push_back(entry.path().filename().string());
    std::sort(installed.begin(), installed.end());
    for (const auto& sample : samples) listed.push_back(sample.file);
    ASSERT_EQ(installed, listed);

    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.file);
        const auto path = app_->DocumentsFolder() / "Samples" / sample.file;
        CMDIOwnerDrawChildWnd* window = frame->OpenDocumentFile(path);
        ASSERT_NE(window, nullptr);
        frame->Client()->setActiveSubWindow(window);

        // Verify: it ends normally, and the window shows the profile the program turns in a first start's stock.
        boxes.clear();
        QElapsedTimer took;
        took.start();
        ASSERT_TRUE(RunAnsweringPrompts(cmd::Verify, prompts, 120000));
        auto* bar = dynamic_cast<CTurnVerifyFrame*>(frame->DockingBar(CMainFrame::Docking::Verify));
        ASSERT_NE(bar, nullptr);
        CTurnVerifyView* view = bar->View();
        ASSERT_NE(view, nullptr);
        TurnPlayback& playback = view->Playback();
        ASSERT_TRUE(PumpUntil([&playback] { return !playback.RestartQueued() && !playback.Replaying(); }, 60000));
        EXPECT_EQ(boxes, std::vector<std::string>{"Normal Program Stop"});
        EXPECT_EQ(prompts, sample.prompts);
        QCoreApplication::processEvents();
        const QImage picture = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const TurnProfile profile = TurnPictureProfile(picture, playback.Player()->Settings());
        double width = 0;
        playback.Player()->Viewport()->GetSize(&width, nullptr);
        const double tolerance = 3 * width / picture.width();
        int checked = 0;
        for (const TurnSampleProfile& hand : TurnSampleProfiles()) {
            if (std::string(hand.program) != sample.file) continue;
            for (const TurnSampleCheck& check : hand.checks) {
                std::string text;
                RadiusRuns runs = profile.Runs(check.z, -1);
                if (check.first && runs.size() > 1) runs.resize(1);
                EXPECT_TRUE(TurnProfile::Match(runs, check.runs, tolerance, text)) << "at Z" << check.z << ": " << text;
                ++checked;
            }
        }
        EXPECT_GT(checked, 0) << "a profile worked out by hand for the sample";
        std::fprintf(stderr, "%s verified in %.1f s\n", sample.file, took.elapsed() / 1000.0);

        // Run: it ends normally where the program ends, having asked for the same tools.
        boxes.clear();
        std::pair<int, std::string> atTheBox;
        onBox = [&] { atTheBox = shown(window->Document(), true); };
        took.restart();
        ASSERT_TRUE(RunAnsweringPrompts(cmd::RunContinue, prompts, 120000));
        onBox = nullptr;
        std::fprintf(stderr, "%s ran %.1f s\n", sample.file, took.elapsed() / 1000.0);
        EXPECT_EQ(boxes, std::vector<std::string>{"Normal Program Stop"}) << "nothing else was asked";
        EXPECT_EQ(prompts, sample.prompts);
        // The editor and Machine Info show the program's end code, with the stop text and after it.
        std::string endCode;
        const int end = EndLine(path, endCode);
        EXPECT_EQ(endCode, "M2");
        EXPECT_EQ(atTheBox, std::make_pair(end, std::to_string(end)));
        EXPECT_EQ(shown(window->Document(), false), std::make_pair(end, std::to_string(end)));
        // Where the program ends, in the program's coordinates (the work zero a first start sets).
        double position[kMaxAxes] = {};
        GetMachinePosition(context, position);
        EXPECT_NEAR(position[0] - context->activeOffset[0], sample.z, 1e-4);
        EXPECT_NEAR(position[1] - context->activeOffset[1], sample.x, 1e-4);
        window->close();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
}

// The threading sample's runtime estimate (Program > Estimate Runtime) times its passes as the simulated lathe
// runs them, at the lead a turn times the programmed spindle speed: within a tenth of the time the run takes
// (not the hours of taking each lead as inches a minute). The run goes in real time, as the Part Time counts it:
// each move of the simulated machine ends at a pass of the machine poll, which a faster clock would make count
// for more than it does.
TEST_P(LatheSamples, TheThreadsEstimateIsWithinATenthOfItsRun)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam()));
    CMainFrame* frame = app_->MainFrame();
    frame->runStartAnswer = [](RunStartChoice&) { return true; };
    std::vector<std::string> boxes;
    SetOperator(app_->Operator());
    app_->Operator()->SetMessageBoxAnswerer([&boxes](const MessageBoxRequest& box) {
        boxes.push_back(box.text);
        return DefaultAnswer(box);
    });
    CMDIOwnerDrawChildWnd* window = frame->OpenDocumentFile(app_->DocumentsFolder() / "Samples" / "lathe-thread.nc");
    ASSERT_NE(window, nullptr);
    frame->Client()->setActiveSubWindow(window);

    frame->Commands().UpdateAll();
    ASSERT_TRUE(frame->Commands().Execute(cmd::EstimateRuntime));
    ASSERT_TRUE(PumpUntil([] { return !IsRunInProgress() && !DocumentInUse(); }, 120000));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Estimated Time (HH:MM:SS):"), std::string::npos) << boxes[0];
    const double estimate = LastRuntimeEstimate().minutes * 60;

    boxes.clear();
    frame->Commands().UpdateAll();
    plat::Clock& clock = plat::SystemClock::instance();
    const plat::TimePoint start = clock.now();
    ASSERT_TRUE(frame->Commands().Execute(cmd::RunContinue));
    ASSERT_TRUE(PumpUntil([] { return !IsRunInProgress() && !DocumentInUse(); }, 120000));
    const double ran = std::chrono::duration<double>(clock.now() - start).count();
    EXPECT_EQ(boxes, std::vector<std::string>{"Normal Program Stop"});
    std::fprintf(stderr, "estimate %.2f s, run %.2f s\n", estimate, ran);
    EXPECT_NEAR(estimate, ran, 0.1 * ran);
}

INSTANTIATE_TEST_SUITE_P(BothLathes, LatheSamples, ::testing::Values(ProgramId::Zorlathe, ProgramId::Kavlathe),
                         [](const auto& info) { return info.param == ProgramId::Zorlathe ? "zorlathe" : "kavlathe"; });

}  // namespace
