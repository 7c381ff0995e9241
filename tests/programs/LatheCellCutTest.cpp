// The lathes' 3D cell turns the installed samples as the turning verification draws them: Zorlathe and Kavlathe
// started in-process from a first start on the build tree's installation (nothing written by hand), with the tool
// post a first start has and with the turret switched on from Setup Tool Turret (the program restarts; the first
// run homes it back to the turning tool's station and has its stations confirmed). Each sample from the user's
// samples folder is run on a fresh bar (the 3D window's Reset Part) with the prompts answered as the operator does;
// then every ring of the cell's stock has the radius the verification's profile shows at its place, within a ring
// along Z and 0.005 inch (a ring the tool reached to the axis is parted: the rings hold no bore).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "apps/ControlProgramMain.h"
#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/scene/LatheScene.h"
#include "cellview/window/CCNC3DFrame.h"
#include "cellview/window/CellWindow.h"
#include "core/context/MachineContext.h"
#include "core/controllers/SimClock.h"
#include "core/controllers/TestController.h"
#include "core/machine/CControl.h"
#include "core/run/RunControl.h"
#include "dialogs/setup/CDlgSetupTT.h"
#include "dialogs/setup/CDlgSetupTT2.h"
#include "dialogs/tools/CDlgTurretCfg.h"
#include "dialogs/tools/CDlgTurretSetHome.h"
#include "gfx/Clump.h"
#include "lathe/Turret.h"
#include "lathe/TurretState.h"
#include "shell/app/CDlgMsg.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/ShellOperator.h"
#include "shell/base/CommandIds.h"
#include "shell/docking/CFloatFrame.h"
#include "shell/documents/NCDocFrame.h"
#include "sim3d/engine/WyObjectData.h"
#include "tests/programs/FastClock.h"
#include "tests/programs/FirstStartFixture.h"
#include "tests/programs/ModalDialogQueue.h"
#include "tests/support/TurnPictureProfile.h"
#include "tests/support/TurnProfile.h"
#include "tests/support/XDisplayApp.h"
#include "verify/turning/ui/CDlgTurnVerSetup.h"
#include "verify/turning/ui/CPropTurnVerTool.h"
#include "verify/turning/ui/CTurnVerifyFrame.h"
#include "verify/turning/ui/CTurnVerifyView.h"
#include "verify/turning/ui/TurnVerifyCommands.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("lathecut_tests"));

constexpr double kInch = 0.0254;   // the cell's metres in an inch
constexpr double kRadiusTolerance = 0.005;

// One ring of the cell's stock: where it lies along the spindle and its radius, in the cell's metres.
struct Ring {
    double centre = 0, radius = 0;
};

class LatheCellCut : public FirstStartFixture<::testing::TestWithParam<ProgramId>> {
protected:
    LatheCellCut() : FirstStartFixture("lathecut") {}
    void TearDown() override
    {
        dialogs_.Stop();
        EndProgram();
        GetSimClock().Reset(nullptr);
        FirstStartFixture::TearDown();
        EXPECT_TRUE(dialogs_.Empty()) << "a dialog the test waited for never showed";
    }

    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram(GetParam(), [this] {
            app_->startProcess = [](const CWKAV32App::RestartCommand&) { return true; };
        }));
        frame_ = app_->MainFrame();
        frame_->show();
        context_ = app_->Control()->Context();
        SetOperator(app_->Operator());
        app_->Operator()->SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
            boxes_.push_back(box.text);
            // The restart that switches the turret on is agreed to; every other box gets its default answer.
            return box.buttons == MsgButtons::YesNo ? AnswerYes : DefaultAnswer(box);
        });
        frame_->runStartAnswer = [](RunStartChoice&) { return true; };
        QCoreApplication::processEvents();
    }
    template <class T>
    void OnDialog(std::function<void(T&)> act)
    {
        dialogs_.On<T>(std::move(act));
    }
    // Setup Tool Turret: the turret switched on, the restart agreed to, the program started again.
    void SwitchTheTurretOn()
    {
        if (GetParam() == ProgramId::Kavlathe)
            OnDialog<CDlgSetupTT>([](CDlgSetupTT& d) {
                d.EnableBox()->click();
                d.accept();
            });
        else
            OnDialog<CDlgSetupTT2>([](CDlgSetupTT2& d) {
                d.EnableBox()->click();
                d.accept();
            });
        ASSERT_TRUE(RunCommand(cmd::SetupTurret));
        ASSERT_TRUE(RunUntilProgramCloses());
        EndProgram();
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_EQ(IsTurretEnabled(), 1);
        // The first run asks for the turret's homing (back to the turning tool's station) and its stations.
        OnDialog<CDlgTurretSetHome>([](CDlgTurretSetHome& d) { d.Button(CDlgTurretSetHome::kHomeAndReturn)->click(); });
        OnDialog<CDlgTurretCfg>([](CDlgTurretCfg& d) { d.accept(); });
    }

    // The verification window floated large and zoomed onto the stock, so that its picture resolves the profile
    // finer than the rings are compared.
    void EnlargeTheVerification()
    {
        auto* bar = dynamic_cast<CTurnVerifyFrame*>(frame_->DockingBar(CMainFrame::Docking::Verify));
        ASSERT_NE(bar, nullptr);
        bar->ShowBar(true);
        if (bar->IsDocked()) bar->Float(false);
        bar->PlaceFloating(QRect(20, 20, 1200, 900), true);
        bar->SetPlacedByUser(true);  // a place of the user's own: the program leaves it there
        // Verify Settings, Options: no chuck and origin marker over the picture (the marker covers the stock's
        // profile round Z0).
        CDlgTurnVerSetup::ShowModal() = [](CDlgTurnVerSetup& sheet) {
            sheet.show();
            sheet.SetActivePage(2);
            QCoreApplication::processEvents();
            if (auto* marker = sheet.OptionsPage()->findChild<QCheckBox*>(QString::number(CPropTurnVerTool::kShowChuck)))
                if (marker->isChecked()) marker->click();
            sheet.accept();
            return sheet.result();
        };
        ASSERT_TRUE(RunCommand(tcmd::Setup));
        CDlgTurnVerSetup::ShowModal() = [](CDlgTurnVerSetup& sheet) { return sheet.exec(); };
        ASSERT_TRUE(RunCommand(tcmd::CenterStock));
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(RunCommand(tcmd::ZoomIn));
        view_ = bar->View();
        ASSERT_NE(view_, nullptr);
        ASSERT_TRUE(Drawn());
    }
    bool Drawn()
    {
        TurnPlayback& p = view_->Playback();
        return PumpUntil([&p] { return !p.RestartQueued() && !p.Replaying(); }, 120000);
    }

    gfx::Clump* Stock() const
    {
        CCNC3DFrame* cell = CellWindowFrame();
        LatheScene* lathe = cell ? cell->Doc().Lathe() : nullptr;
        gfx::Clump* machine = lathe ? lathe->Machine() : nullptr;
        return machine ? machine->findTagged(400) : nullptr;
    }
    std::vector<Ring> Rings() const
    {
        std::vector<Ring> rings;
        gfx::Clump* stock = Stock();
        for (int k = 0; stock && k < stock->childCount(); ++k) {
            gfx::Clump* ring = stock->findTagged(401 + k);
            if (!ring) continue;
            const gfx::Box box = ring->worldBounds();
            const gfx::Vec3 y = ring->joint().transformVector({0, 1, 0});
            rings.push_back({(box.min.x + box.max.x) / 2, std::sqrt(y.x * y.x + y.y * y.y + y.z * y.z) / 20});
        }
        return rings;
    }

    // A sample from the user's samples folder run on a fresh bar, its prompts answered with Cycle Start.
    void RunSample(const std::string& name)
    {
        ASSERT_TRUE(RunCommand(cmd::ResetPart));
        QCoreApplication::processEvents();
        const std::vector<Ring> fresh = Rings();
        ASSERT_GT(fresh.size(), 100u) << "the bar is the ring stock";
        for (const Ring& r : fresh) ASSERT_NEAR(r.radius / kInch, 1.0, 1e-4);
        // The bar's face: the verification's stock face (Z 0.1 on a first start) stands there.
        face_ = fresh.back().centre + (fresh.back().centre - fresh[fresh.size() - 2].centre) / 2;
        CMDIOwnerDrawChildWnd* window = frame_->OpenDocumentFile(app_->DocumentsFolder() / "Samples" / name);
        ASSERT_NE(window, nullptr);
        frame_->Client()->setActiveSubWindow(window);
        boxes_.clear();
        ASSERT_TRUE(RunCommand(cmd::RunContinue));
        ASSERT_TRUE(PumpUntil(
            [this] {
                if (frame_->MessageBar()->PauseShown()) RunCommand(cmd::RunContinue);
                return !IsRunInProgress() && !DocumentInUse();
            },
            240000));
        ASSERT_FALSE(boxes_.empty());
        EXPECT_EQ(boxes_.back(), "Normal Program Stop");
        ASSERT_TRUE(Drawn());
        window->close();
        QCoreApplication::processEvents();
    }

    // The rings against the verification's profile; how many rings the sample turned.
    int CompareWithTheVerification(const std::string& name)
    {
        QCoreApplication::processEvents();
        const QImage picture = view_->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const TurnVerifySetup& settings = view_->Playback().Player()->Settings();
        const TurnProfile profile = TurnPictureProfile(picture, settings);
        double width = 0;
        view_->Playback().Player()->Viewport()->GetSize(&width, nullptr);
        const double pixel = width / picture.width();
        const double faceZ = settings.stockOrigin[0] + settings.stockDim[0];
        // The radius the verification leaves at z: the stock joined to the axis; nothing where it is turned away
        // or bored out (a ring cut to the axis is parted).
        auto shown = [&profile, pixel](double z) {
            const RadiusRuns runs = profile.Runs(z, -1);
            if (runs.empty() || runs.front().first > 2 * pixel) return 0.0;
            return runs.front().second;
        };
        const std::vector<Ring> rings = Rings();
        int turned = 0, wrong = 0;
        for (std::size_t k = 0; k < rings.size(); ++k) {
            const double z = faceZ - (face_ - rings[k].centre) / kInch;
            const double ring = 0.02;
            double low = 1e9, high = -1e9;
            for (double at = z - ring; at <= z + ring + 1e-9; at += ring / 4) {
                const double r = shown(at);
                low = std::min(low, r);
                high = std::max(high, r);
            }
            const double radius = rings[k].radius / kInch;
            if (radius < 1.0 - 1e-4) ++turned;
            const double tolerance = kRadiusTolerance + pixel;
            if (radius < low - tolerance || radius > high + tolerance) {
                if (++wrong <= 8)
                    ADD_FAILURE() << name << ": the ring at Z" << z << " has a radius of " << radius
                                  << ", the verification " << low << " to " << high;
            }
        }
        if (wrong > 8) ADD_FAILURE() << name << ": " << wrong << " rings differ in all";
        return turned;
    }

    void EverySampleTurnsTheBar()
    {
        GetSimClock().Reset(&fast_);
        for (const char* sample : {"lathe-turn.nc", "lathe-arcs.nc", "lathe-thread.nc", "lathe-drill.nc",
                                   "lathe-turret.nc"}) {
            SCOPED_TRACE(sample);
            ASSERT_NO_FATAL_FAILURE(RunSample(sample));
            EXPECT_GT(CompareWithTheVerification(sample), 10) << "the sample turns the cell's stock";
            Shoot(sample);
        }
    }

    // With WKAV_SCREENSHOTS naming a folder, the 3D window and the verification after the sample.
    void Shoot(const std::string& sample)
    {
        const char* folder = std::getenv("WKAV_SCREENSHOTS");
        if (!folder) return;
        std::filesystem::create_directories(folder);
        const std::string name = std::string(folder) + "/cut-" + std::string(ProgramBuildOf(GetParam()).name) + "-" +
                                 (IsTurretEnabled() ? "turret-" : "post-") + sample.substr(0, sample.size() - 3);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        if (CCNC3DFrame* cell = CellWindowFrame()) cell->grab().save(QString::fromStdString(name + "-3d.png"));
        view_->grab().save(QString::fromStdString(name + "-verify.png"));
    }

    FastClock fast_{4};
    CMainFrame* frame_ = nullptr;
    MachineContext* context_ = nullptr;
    CTurnVerifyView* view_ = nullptr;
    double face_ = 0;
    std::vector<std::string> boxes_;
    ModalDialogQueue dialogs_;
};

TEST_P(LatheCellCut, WithTheToolPost)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // A first start's cell turns: the ring stock, a tool with an outline in use, the work zero on the stock.
    ASSERT_EQ(context_->currentTool.load(), 1);
    ASSERT_EQ(context_->currentCoordSystem.load(), 1);
    ASSERT_NO_FATAL_FAILURE(EnlargeTheVerification());
    EverySampleTurnsTheBar();
}

TEST_P(LatheCellCut, WithTheTurret)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(SwitchTheTurretOn());
    ASSERT_NO_FATAL_FAILURE(EnlargeTheVerification());
    EverySampleTurnsTheBar();
    EXPECT_EQ(context_->turret->currentStation.load(), 0) << "the turret sample ends with the turning tool";
}

INSTANTIATE_TEST_SUITE_P(BothLathes, LatheCellCut, ::testing::Values(ProgramId::Zorlathe, ProgramId::Kavlathe),
                         [](const auto& info) { return info.param == ProgramId::Zorlathe ? "zorlathe" : "kavlathe"; });

}  // namespace
