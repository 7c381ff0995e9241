// Every mill sample as a new user meets it: the program started on the build tree's installation at its first
// start, in simulation, with nothing set by hand; the sample opened from the user's samples folder and verified
// (F6, the question answered with its defaults), which must leave a cut the verification window shows in its
// stock; then run (F5) in simulation with the program's 3D cell, which must cut the cell's stock as much as the
// verification did and end with "Normal Program Stop", without an impact or a soft-limit stop.
//
// With WKAV_SCREENSHOTS naming a folder, the verification window and the 3D window after each Zormill sample are
// written there (scripts/screenshots.sh does that for docs/screenshots).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMdiArea>
#include <QThread>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "apps/ControlProgramMain.h"
#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/scene/CellScene.h"
#include "cellview/scene/CellTags.h"
#include "cellview/scene/HostCommands.h"
#include "cellview/window/CCNC3DFrame.h"
#include "cellview/window/CellWindow.h"
#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "gfx/Clump.h"
#include "preview/PreviewApi.h"
#include "preview/PreviewEngine.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/documents/CDlgRunStart.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/state/ScreenLayout.h"
#include "tests/support/BuildTreeEnvironment.h"
#include "tests/support/XDisplayApp.h"
#include "verify/StockSettings.h"
#include "verify/mill/SolidEngine.h"
#include "verify/mill/ui/CVerifyView.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("samples_tests"));

namespace fs = std::filesystem;

// The engine of the solid verification, the same code the programs load from libpreview.so, linked here so that
// the test can ask it how much it has cut.
const SolidEngineFunctions kLinkedEngine{&PreviewOpen, &PreviewClose, &PreviewRefresh, &PreviewSetViewAngles,
                                         &PreviewExecuteLine};

// A program at its first start, as the new user met it.
class FirstStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(XDisplayApp::Get(), nullptr) << XDisplayApp::kNoDisplay;
        char pattern[] = "/tmp/samples-XXXXXX";
        root_ = mkdtemp(pattern);
        env_ = BuildTreeEnvironment(root_);
        RegisterProgramParts();
        SolidEngine::UseFunctions(&kLinkedEngine);
    }
    void TearDown() override
    {
        if (app_) {
            if (IsRunInProgress()) StopRun(app_->Control()->Context());
            WaitForRunEnd();
            app_->ExitInstance();
        }
        app_.reset();
        SolidEngine::UseFunctions(nullptr);
        std::error_code error;
        fs::remove_all(root_, error);
    }

    void Start(ProgramId program)
    {
        app_ = std::make_unique<CWKAV32App>(ProgramBuildOf(program), env_);
        app_->connectionChoice = [] { return int(kCtlInitSimulate); };
        ASSERT_TRUE(app_->InitApplication());
        // Every box is kept and answered as its default button would be, the first start's own notice too.
        app_->Operator()->SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
            boxes_.push_back(box.text);
            return DefaultAnswer(box);
        });
        ASSERT_TRUE(app_->InitInstance({"-MT"}));
        app_->FinishStartupWork();  // the 3D cell, loaded once the window is shown
        // A new user is told only that the first start went well.
        EXPECT_EQ(boxes_, std::vector<std::string>{"The initialization was finished successfully!"});
        boxes_.clear();
        frame_ = app_->MainFrame();
        frame_->runStartAnswer = [](RunStartChoice&) { return true; };
        frame_->resize(1280, 1000);
        frame_->show();
        QCoreApplication::processEvents();
    }
    // The sample from the user's samples folder, the active window.
    void Open(const std::string& sample)
    {
        const fs::path path = app_->DocumentsFolder() / "Samples" / sample;
        ASSERT_TRUE(fs::exists(path)) << path;
        CMDIOwnerDrawChildWnd* window = frame_->OpenDocumentFile(path);
        ASSERT_NE(window, nullptr);
        frame_->Client()->setActiveSubWindow(window);
    }
    bool Command(int id)
    {
        frame_->Commands().UpdateAll();
        return frame_->Commands().Execute(id);
    }
    // Simulated runs take their real time.
    bool WaitForRunEnd()
    {
        QElapsedTimer timer;
        timer.start();
        while (IsRunInProgress() || DocumentInUse()) {
            if (timer.elapsed() > 240000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        return true;
    }
    // Every record drawn, every replay asked for done.
    bool VerificationSettled()
    {
        CVerifyView* view = CVerifyView::Current();
        return view && PumpUntil([view] { return !view->ReplayQueued() && !view->IsVerifyDataPending(); });
    }
    static bool PumpUntil(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > 20000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        return true;
    }
    bool BoxSaid(const std::string& part) const
    {
        for (const std::string& text : boxes_)
            if (text.find(part) != std::string::npos) return true;
        return false;
    }

    static void Shoot(QWidget* widget, const std::string& name)
    {
        const char* folder = std::getenv("WKAV_SCREENSHOTS");
        if (!folder || !widget) return;
        QDir().mkpath(folder);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        widget->grab().save(QString::fromLocal8Bit(folder) + "/" + QString::fromStdString(name) + ".png");
    }

    fs::path root_;
    ShellEnvironment env_;
    std::unique_ptr<CWKAV32App> app_;
    CMainFrame* frame_ = nullptr;
    std::vector<std::string> boxes_;
};

// The pixels of the solid view that show cut faces: the engine draws them in its warm cut colour
// (230, 192, 104, shaded), the stock in a cool grey and the window around it in teal.
int CutPixels(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > qBlue(p) + 50 && qGreen(p) > qBlue(p) + 30) ++count;
        }
    return count;
}

struct Sample {
    ProgramId program;
    const char* name;  // in the samples folder
};

void PrintTo(const Sample& sample, std::ostream* out)
{
    *out << ProgramBuildOf(sample.program).modelName << " " << sample.name;
}

class EverySample : public FirstStart, public ::testing::WithParamInterface<Sample> {};

TEST_P(EverySample, VerifiesAndRunsWithItsCutInTheStock)
{
    const Sample sample = GetParam();
    Start(sample.program);
    Open(sample.name);

    // Verify: the engine cut the stock of a new machine, and the window shows the cut faces.
    ASSERT_TRUE(Command(cmd::Verify));
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_TRUE(VerificationSettled());
    EXPECT_EQ(boxes_, std::vector<std::string>{"Normal Program Stop"});
    CVerifyView* view = CVerifyView::Current();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ActivePlayerType(), CVerifyView::kSolid);
    const double verified = preview::CurrentFigures().removedVolume;
    EXPECT_GT(verified, 0.01) << "cubic inches cut in the verification";
    const QImage shown = view->grab().toImage();
    EXPECT_GT(CutPixels(shown), 30) << "cut faces shown in the verification window";
    const std::string stem = fs::path(sample.name).stem().string();
    if (sample.program == ProgramId::Zormill) Shoot(view, "sample-" + stem + "-verify");

    CCNC3DFrame* cell = CellWindowFrame();
    ASSERT_NE(cell, nullptr);
    const double uncut = cell->Doc().Scene().RemovedStockVolume();
    EXPECT_EQ(uncut, 0);

    // Run in simulation with the 3D cell: the cell's stock is cut about as much as the verification's (the two
    // stocks lie in the same place), and the run ends normally.
    boxes_.clear();
    ASSERT_TRUE(Command(cmd::RunContinue));
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.back(), "Normal Program Stop") << ::testing::PrintToString(boxes_);
    EXPECT_FALSE(BoxSaid("Impact")) << ::testing::PrintToString(boxes_);
    EXPECT_FALSE(BoxSaid("Soft")) << ::testing::PrintToString(boxes_);
    const double cut = cell->Doc().Scene().RemovedStockVolume();
    EXPECT_NEAR(cut, verified, verified * 0.25) << "cubic inches cut in the 3D cell";
    // The cut as the user looks at it: the 3D window over the whole main window (the Graphic screen).
    frame_->SetScreen(kGraphicScreen);
    const std::string machine = sample.program == ProgramId::Kavmill ? "kavmill-" : sample.program == ProgramId::Pelrouter ? "pelrouter-" : "";
    Shoot(cell, "sample-" + machine + stem + "-3d");
}

INSTANTIATE_TEST_SUITE_P(Mills, EverySample,
                         ::testing::Values(Sample{ProgramId::Zormill, "pocket.nc"}, Sample{ProgramId::Zormill, "drill.nc"},
                                           Sample{ProgramId::Zormill, "island.nc"},
                                           Sample{ProgramId::Kavmill, "pocket.nc"}, Sample{ProgramId::Kavmill, "drill.nc"},
                                           Sample{ProgramId::Kavmill, "island.nc"},
                                           Sample{ProgramId::Pelrouter, "pocket.nc"},
                                           Sample{ProgramId::Pelrouter, "drill.nc"},
                                           Sample{ProgramId::Pelrouter, "island.nc"}),
                         [](const auto& info) {
                             std::string name = std::string(ProgramBuildOf(info.param.program).modelName) + "_" +
                                                fs::path(info.param.name).stem().string();
                             return name;
                         });

using NewMachine = FirstStart;

// The stock of a new machine lies in the 3D cell where the verification draws it: with the tool sent to the
// verification's stock origin, the tip stands on the front left corner of the cell's stock top.
TEST_F(NewMachine, TheCellsStockLiesWhereTheVerificationDrawsIt)
{
    Start(ProgramId::Zormill);
    ASSERT_NE(CellWindowFrame(), nullptr);
    gfx::Clump* machine = MachineModelClump();
    ASSERT_NE(machine, nullptr);
    double at[4] = {kNewMachineStockOrigin[0], kNewMachineStockOrigin[1], kNewMachineStockOrigin[2], 0};
    Send3DCommand("CNCSETPOS", at);
    gfx::Clump* tool = machine->findTagged(celltag::kFirstMount)->firstChild();
    gfx::Clump* stock = machine->findTagged(celltag::kWorkpiece);
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(stock, nullptr);
    const gfx::Box tip = tool->worldBounds(), box = stock->worldBounds();
    const float inch = 0.0254f, tolerance = 0.005f * inch;
    // X to the right, Y to the back (the scene's -z), Z up; the corner is the left (min x), front (max z), top one.
    EXPECT_NEAR((tip.min.x + tip.max.x) / 2, box.min.x, tolerance);
    EXPECT_NEAR((tip.min.z + tip.max.z) / 2, box.max.z, tolerance);
    EXPECT_NEAR(tip.min.y, box.max.y, tolerance);
    EXPECT_NEAR(box.max.x - box.min.x, kNewMachineStockSize[0] * inch, 1e-4);
    EXPECT_NEAR(box.max.z - box.min.z, kNewMachineStockSize[1] * inch, 1e-4);
}

}  // namespace
