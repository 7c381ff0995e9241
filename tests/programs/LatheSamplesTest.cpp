// The lathe programs as installed, started by a new user on the build tree's installation under a virtual X
// server: their own samples, opened from the user's samples folder, run in simulation to "Normal Program Stop"
// where they were programmed to end, with nobody answering anything but the run's own start and stop; the editor
// and Machine Info then show the line the program ended on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "apps/ControlProgramMain.h"
#include "core/context/MachineContext.h"
#include "core/controllers/SimClock.h"
#include "core/controllers/TestController.h"
#include "core/controllers/SimClock.h"
#include "core/controllers/TestController.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "core/run/RuntimeEstimate.h"
#include "core/testing/RecordingOperator.h"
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
#include "tests/support/XDisplayApp.h"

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

TEST_P(LatheSamples, RunToTheirEndFromAFirstStart)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam()));
    CMainFrame* frame = app_->MainFrame();
    frame->runStartAnswer = [](RunStartChoice&) { return true; };
    std::vector<std::string> boxes;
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
        double z, x;   // where the program ends, in program coordinates
    } samples[] = {{"lathe-turn.nc", 0.5, 1.5}, {"lathe-arcs.nc", 0.5, 1.5}, {"lathe-thread.nc", 0.5, 1.5},
                   {"lathe-drill.nc", 0.5, 1.0}};
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.file);
        const auto path = app_->DocumentsFolder() / "Samples" / sample.file;
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        CMDIOwnerDrawChildWnd* window = frame->OpenDocumentFile(path);
        ASSERT_NE(window, nullptr);
        frame->Client()->setActiveSubWindow(window);
        boxes.clear();
        std::pair<int, std::string> atTheBox;
        onBox = [&] { atTheBox = shown(window->Document(), true); };
        frame->Commands().UpdateAll();
        std::fprintf(stderr, "speed %d override %g\n", GetSimClock().Speed(), context->feedOverride.load());
        ASSERT_TRUE(frame->Commands().Execute(cmd::RunContinue));
        QCoreApplication::processEvents();
        std::fprintf(stderr, "speed %d override %g\n", GetSimClock().Speed(), context->feedOverride.load());
        QElapsedTimer took;
        took.start();
        ASSERT_TRUE(PumpUntil([] { return !IsRunInProgress() && !DocumentInUse(); }, 120000));
        std::fprintf(stderr, "%s ran %.1f s\n", sample.file, took.elapsed() / 1000.0);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(), "Normal Program Stop");
        EXPECT_EQ(boxes.size(), 1u) << "nothing else was asked";
        onBox = nullptr;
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
