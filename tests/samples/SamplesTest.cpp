// Every mill sample as a new user meets it: the program started on the build tree's installation at its first
// start, in simulation, with nothing set by hand (each program in a process of its own: one test per program);
// every program in the user's samples folder opened in turn (File, Open, which shows that folder) and verified
// (F6, the question answered with its defaults), which must end with "Normal Program Stop" and leave a cut the
// verification window shows in its stock; then run (F5) in simulation on the 3D cell's part, made whole again first
// (the 3D window's Reset Part), which must be cut as much as the verification cut and end with "Normal Program
// Stop", without an impact or a limit stop. The tool changes of toolchange.nc are made by hand, as the operator
// makes them: each prompt on the message bar answered with F5 once it shows.
//
// The simulated machine runs on a fast clock. With WKAV_SCREENSHOTS naming a folder, the verification window and
// the 3D window after each sample, and the whole screen with File, Open's folder and with each tool prompt, are
// written there (scripts/screenshots.sh does that for docs/screenshots).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QMdiArea>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/ControlProgramMain.h"
#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/scene/CellScene.h"
#include "cellview/scene/CellTags.h"
#include "cellview/scene/HostCommands.h"
#include "cellview/window/CCNC3DFrame.h"
#include "cellview/window/CellWindow.h"
#include "core/context/MachineContext.h"
#include "core/controllers/SimClock.h"
#include "core/controllers/TestController.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "gfx/Clump.h"
#include "preview/PreviewApi.h"
#include "preview/PreviewEngine.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/documents/CDlgRunStart.h"
#include "shell/documents/NCDocFrame.h"
#include "shell/state/ScreenLayout.h"
#include "tests/programs/FastClock.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/programs/ModalDialogQueue.h"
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

// What a run or a verification said: its boxes and the prompts it waited on.
struct Said {
    std::vector<std::string> boxes, prompts;
};

class FirstStart : public FirstStartFixture<::testing::TestWithParam<ProgramId>> {
protected:
    FirstStart() : FirstStartFixture("samples") {}
    void SetUp() override
    {
        FirstStartFixture::SetUp();
        env_.installOperator = true;  // the program's own operator, which the test answers through
        SolidEngine::UseFunctions(&kLinkedEngine);
    }
    void TearDown() override
    {
        dialogs_.Stop();
        EndProgram();
        GetSimClock().Reset(nullptr);
        SolidEngine::UseFunctions(nullptr);
        FirstStartFixture::TearDown();
    }

    void Start(ProgramId program)
    {
        // Every box is kept and answered as its default button would be, the first start's own notice too.
        ASSERT_NO_FATAL_FAILURE(StartProgram(program, [this] {
            app_->Operator()->SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
                said_.boxes.push_back(box.text);
                return DefaultAnswer(box);
            });
        }));
        SetOperator(app_->Operator());
        // A new user is told only that the first start went well.
        EXPECT_EQ(said_.boxes, std::vector<std::string>{"The initialization was finished successfully!"});
        said_ = {};
        frame_ = app_->MainFrame();
        frame_->runStartAnswer = [](RunStartChoice&) { return true; };
        frame_->show();
        QCoreApplication::processEvents();
        ASSERT_NE(CellWindowFrame(), nullptr);
        GetSimClock().Reset(&fast_);
    }
    // The sample opened as the user opens it: File, Open shows the samples folder, the sample is chosen there. Its
    // window, the active one.
    CMDIOwnerDrawChildWnd* Open(const std::string& sample)
    {
        const QString samples = QString::fromStdString((app_->DocumentsFolder() / "Samples").string());
        auto shown = std::make_shared<QString>();
        // The folder as the first sample is chosen, the program as a first start left it.
        const std::string shot = opened_ ? "" : "samples-folder-" + std::string(ProgramNameOf(app_->Build().id));
        opened_ = true;
        dialogs_.On<QFileDialog>([shown, shot, sample](QFileDialog& d) {
            *shown = d.directory().absolutePath();
            if (!shot.empty()) ShootScreen(shot);
            // The name typed, then Open. A dialog that stays open is closed, so that the test goes on to fail.
            QDialog& dialog = d;
            auto* name = d.findChild<QLineEdit*>("fileNameEdit");
            if (name) name->setText(QString::fromStdString(sample));
            dialog.accept();
            if (dialog.isVisible()) {
                ADD_FAILURE() << "File, Open did not take " << sample;
                dialog.reject();
            }
        });
        const int before = int(frame_->Client()->subWindowList().size());
        EXPECT_TRUE(RunCommand(cmd::FileOpen));
        EXPECT_TRUE(PumpUntil([this] { return dialogs_.Empty(); }, 20000));
        EXPECT_EQ(*shown, QDir(samples).absolutePath()) << "the folder File, Open shows first";
        if (int(frame_->Client()->subWindowList().size()) != before + 1) return nullptr;
        return dynamic_cast<CMDIOwnerDrawChildWnd*>(frame_->Client()->activeSubWindow());
    }
    // The command given, then the run or verification served until it ends: each prompt it waits on is answered
    // with F5 (Run/Continue), as the operator answers it once the tool is in.
    bool RunToTheEnd(int command, const std::string& shots)
    {
        said_ = {};
        return RunAnsweringPrompts(command, said_.prompts, 180000, [&] {
            ShootScreen(shots + "-prompt" + std::to_string(said_.prompts.size()));
        });
    }
    bool VerificationSettled()
    {
        CVerifyView* view = CVerifyView::Current();
        return view && PumpUntil([view] { return !view->ReplayQueued() && !view->IsVerifyDataPending(); }, 20000);
    }
    bool BoxSaid(const std::string& part) const
    {
        return std::any_of(said_.boxes.begin(), said_.boxes.end(),
                           [&](const std::string& t) { return t.find(part) != std::string::npos; });
    }

    static void Shoot(QWidget* widget, const std::string& name)
    {
        const char* folder = std::getenv("WKAV_SCREENSHOTS");
        if (!folder || !widget) return;
        QDir().mkpath(folder);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        widget->grab().save(QString::fromLocal8Bit(folder) + "/" + QString::fromStdString(name) + ".png");
    }

    // The whole screen, the window manager's frames with it.
    static void ShootScreen(const std::string& name)
    {
        const char* folder = std::getenv("WKAV_SCREENSHOTS");
        if (!folder) return;
        QDir().mkpath(folder);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(folder) + "/" +
                                                             QString::fromStdString(name) + ".png");
    }
    // The cut as the user looks at it: the 3D window over the whole main window (the Graphic screen), then the
    // screen as it was.
    void ShootCell(const std::string& name)
    {
        if (!std::getenv("WKAV_SCREENSHOTS")) return;
        const int screen = frame_->ScreenType();
        frame_->SetScreen(kGraphicScreen);
        Shoot(CellWindowFrame(), name);
        if (screen >= 0) frame_->SetScreen(screen);
    }

    // The simulated machine three times as fast, each move made as the machine makes it. No faster: the 3D cell
    // cuts where the tool stands at each pass of the machine poll, and longer steps between passes leave stock
    // standing that the verification cuts.
    FastClock fast_{3};
    CMainFrame* frame_ = nullptr;
    Said said_;
    ModalDialogQueue dialogs_;
    bool opened_ = false;
};

// The programs a mill's first start puts into its samples folder.
std::vector<std::string> SamplesOf(ProgramId program)
{
    std::vector<std::string> names{"drill.nc", "island.nc", "pocket.nc"};
    if (program == ProgramId::Kavmill) names.push_back("toolchange.nc");
    return names;
}

// The tool prompts of toolchange.nc, in its order, when the tools are changed by hand: in a verification, and in a
// run on a machine without the changer.
const std::vector<std::string> kToolChangePrompts{"Insert Tool 1 now - Press F5 to Continue",
                                                  "Insert Tool 0 now - Press F5 to Continue"};

using InstalledSamples = FirstStart;

TEST_P(InstalledSamples, VerifyAndRunToTheirEndCuttingThePartAsVerifyDrawsIt)
{
    const ProgramId program = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(program));
    const std::string machine = ProgramNameOf(program);

    // The folder holds the samples of the program's kind and nothing else.
    std::vector<std::string> installed;
    for (const fs::directory_entry& entry : fs::directory_iterator(app_->DocumentsFolder() / "Samples"))
        installed.push_back(entry.path().filename().string());
    std::sort(installed.begin(), installed.end());
    ASSERT_EQ(installed, SamplesOf(program));

    CCNC3DFrame* cell = CellWindowFrame();
    for (const std::string& sample : installed) {
        SCOPED_TRACE(sample);
        const std::string stem = fs::path(sample).stem().string();
        const bool changesTools = sample == "toolchange.nc";
        QElapsedTimer took;
        took.start();
        CMDIOwnerDrawChildWnd* window = Open(sample);
        ASSERT_NE(window, nullptr);

        // Verify: the engine cut the stock of a new machine, and the window shows the cut faces. A verification
        // changes tools by hand.
        ASSERT_TRUE(RunToTheEnd(cmd::Verify, "sample-" + machine + "-" + stem + "-verify"));
        ASSERT_TRUE(VerificationSettled());
        EXPECT_EQ(said_.boxes, std::vector<std::string>{"Normal Program Stop"});
        EXPECT_EQ(said_.prompts, changesTools ? kToolChangePrompts : std::vector<std::string>{});
        CVerifyView* view = CVerifyView::Current();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->ActivePlayerType(), CVerifyView::kSolid);
        const double verified = preview::CurrentFigures().removedVolume;
        std::fprintf(stderr, "%s verified in %.1f s\n", sample.c_str(), took.elapsed() / 1000.0);
        EXPECT_GT(verified, 0.001) << "cubic inches cut in the verification";
        EXPECT_GT(CutPixels(view->grab().toImage()), 3) << "cut faces shown in the verification window";
        if (program == ProgramId::Zormill) Shoot(view, "sample-" + stem + "-verify");

        // Run in simulation on a whole part: the cell's part is cut about as much as the verification's stock
        // (the two lie in the same place), and the run ends normally.
        ASSERT_TRUE(RunCommand(cmd::ResetPart));
        QCoreApplication::processEvents();
        EXPECT_EQ(cell->Doc().Scene().RemovedStockVolume(), 0);
        ASSERT_TRUE(RunToTheEnd(cmd::RunContinue, "sample-" + machine + "-" + stem + "-run"));
        ASSERT_FALSE(said_.boxes.empty());
        EXPECT_EQ(said_.boxes.back(), "Normal Program Stop") << ::testing::PrintToString(said_.boxes);
        EXPECT_EQ(said_.boxes.size(), 1u) << ::testing::PrintToString(said_.boxes);
        EXPECT_FALSE(BoxSaid("Impact")) << ::testing::PrintToString(said_.boxes);
        EXPECT_FALSE(BoxSaid("Limit")) << ::testing::PrintToString(said_.boxes);
        EXPECT_EQ(said_.prompts, changesTools ? kToolChangePrompts : std::vector<std::string>{});
        const double cut = cell->Doc().Scene().RemovedStockVolume();
        std::fprintf(stderr, "%s run by %.1f s: %g of %g\n", sample.c_str(), took.elapsed() / 1000.0, cut, verified);
        EXPECT_NEAR(cut, verified, verified * 0.25) << "cubic inches cut in the 3D cell";
        ShootCell("sample-" + (program == ProgramId::Zormill ? std::string() : machine + "-") + stem + "-3d");
        window->close();
        QCoreApplication::processEvents();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMill, InstalledSamples,
                         ::testing::Values(ProgramId::Zormill, ProgramId::Kavmill, ProgramId::Pelrouter),
                         [](const auto& info) { return std::string(ProgramNameOf(info.param)); });

using NewMachine = FirstStart;

// The stock of a new machine lies in the 3D cell where the verification draws it: with the tool sent to the
// verification's stock origin, the tip stands on the front left corner of the cell's stock top.
TEST_F(NewMachine, TheCellsStockLiesWhereTheVerificationDrawsIt)
{
    ASSERT_NO_FATAL_FAILURE(Start(ProgramId::Zormill));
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
