// The 3D window's commands as the user reaches them: the 3D tool bar, the "&3D Image" menu's toggles and their
// enable rules, Show, closing and the window's place; and the failure rule of a window that cannot be made.
#include "tests/cellview/window/CellWindowRig.h"

#include "cellview/scene/CCNC3DDoc.h"
#include "cellview/scene/CellDefaults.h"
#include "cellview/scene/CellTags.h"
#include "cellview/window/CCNC3DFrame.h"
#include "cellview/window/CCNC3DView.h"
#include "cellview/window/CCNC3DView2.h"
#include "cellview/window/CWy3DSim.h"
#include "cellview/window/CellHost.h"

#include "core/base/ICellModel.h"
#include "core/context/MachineContext.h"
#include "core/machine/HardwareIO.h"
#include "core/run/RunControl.h"
#include "platform/Profile.h"
#include "platform/Trace.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"
#include "shell/state/ScreenLayout.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/qt/QtWindowSystem.h"
#include "sim3d/qt/RenderWidget.h"
#include "sim3d/qt/Wy3DSimWidget.h"

#include <QKeyEvent>
#include <QThread>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QScrollBar>
#include <QToolBar>

#include <cmath>
#include <fstream>
#include <mutex>

namespace {

// A 2 x 2 grey 24-bit bitmap.
void WriteBitmap(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string b(54 + 16, '\0');
    auto put = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[std::size_t(at + i)] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, std::uint32_t(b.size()));
    put(10, 54);
    put(14, 40);
    put(18, 2);
    put(22, 2);
    b[26] = 1;
    b[28] = 24;
    for (std::size_t i = 54; i < b.size(); ++i) b[i] = char(0x80);
    std::ofstream(path, std::ios::binary) << b;
}

struct CellWindowCommands : CellWindowFixture {
    void SetUp() override
    {
        Install();
        Setting("Verify", "Verify3D", "1");
        Start();
        ASSERT_TRUE(Frame());
    }
    bool Run(int id)
    {
        frame->Commands().UpdateAll();
        return frame->Commands().Execute(id);
    }
    CommandUi State(int id) { return frame->Commands().State(id); }
    std::string CellKey(const std::string& section, const std::string& key)
    {
        return plat::Profile(app->DataFolder() / "ZORMILL.3DC").GetString(section, key, "<none>");
    }
};

TEST_F(CellWindowCommands, TheToolBarsCommandsWork)
{
    // The bar is the 3D window's own.
    QToolBar* bar = Frame()->ToolBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    std::vector<int> ids;
    for (QAction* action : bar->actions())
        if (!action->isSeparator()) ids.push_back(action->data().toInt());
    EXPECT_EQ(ids, (std::vector<int>{cmd::RedirectCamera, cmd::FollowCamera, cmd::DragImage, cmd::SaveCamera,
                                     cmd::ToolToCorner, cmd::ToolToPoint, cmd::CutAway, cmd::ResetWorkcell,
                                     cmd::ResetPart}));
    CCNC3DFrame& f = *Frame();
    // Click modes: each command sets its mode on the active view and clears it when it is the one set.
    for (auto [id, mode] : {std::pair{cmd::RedirectCamera, 4}, {cmd::FollowCamera, 5}, {cmd::DragImage, 10},
                            {cmd::ToolToCorner, 12}, {cmd::ToolToPoint, 11}}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(Run(id));
        EXPECT_EQ(f.ClickMode(), mode);
        frame->Commands().UpdateAll();
        EXPECT_TRUE(State(id).checked);
        ASSERT_TRUE(Run(id));
        EXPECT_EQ(f.ClickMode(), 0);
    }
    // The extra view clicked last is the one the modes act on.
    f.SetActiveView(2);
    ASSERT_TRUE(Run(cmd::DragImage));
    const sim3d::WindowId extra = f.ActiveViewWindow();
    const sim3d::WindowId mainView = f.MainView()->Window();
    EXPECT_EQ(f.Doc().Control()->GetNextClick(&extra), 10);
    EXPECT_EQ(f.Doc().Control()->GetNextClick(&mainView), 0);
    // Esc gives up every pending click.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(f.MainView(), &esc);
    EXPECT_EQ(f.Doc().Control()->GetNextClick(&extra), 0);
    f.SetActiveView(0);

    ASSERT_TRUE(Run(cmd::SaveCamera));
    EXPECT_NE(CellKey("Camera", "Width"), "<none>");
    ASSERT_TRUE(Run(cmd::CutAway));
    EXPECT_TRUE(f.Doc().CutAway());
    ASSERT_TRUE(Run(cmd::CutAway));
    EXPECT_FALSE(f.Doc().CutAway());

    // Reset Part: the cut stock whole again; Reset Workcell: the cell rebuilt from the settings.
    gfx::Clump* stock = Part(celltag::kWorkpiece);
    ASSERT_TRUE(stock);
    const float top = stock->vertex(50).y;
    stock->setVertex(50, {stock->vertex(50).x, top / 2, stock->vertex(50).z});
    ASSERT_TRUE(Run(cmd::ResetPart));
    EXPECT_FLOAT_EQ(Part(celltag::kWorkpiece)->vertex(50).y, top);
    Setting("Graphic", "ViseX", "12");
    const float before = Part(celltag::kVise)->worldOrigin().x;
    ASSERT_TRUE(Run(cmd::ResetWorkcell));
    EXPECT_EQ(CellKey("General", "ViseX"), "12");
    // From the new machine's part position to 12 mm.
    EXPECT_NEAR(Part(celltag::kVise)->worldOrigin().x - before, 0.001f * float(12 - celldefault::kClampPartX), 1e-5f);
}

TEST_F(CellWindowCommands, TheTiltBarsShowTheirCamerasAndTiltThem)
{
    CCNC3DFrame& f = *Frame();
    sim3d::CWy3DSimCtrl& control = *f.Doc().Control();
    auto* render = qobject_cast<sim3d::RenderWidget*>(sim3d::qtWindowSystem().widget(control.renderWindow()));
    ASSERT_TRUE(render);
    QScrollBar* bars[] = {render->tiltBar(), f.ExtraView(0)->TiltBar(), f.ExtraView(1)->TiltBar()};
    sim3d::ViewRecord* views[] = {&Cell().mainView, &Cell().extraViews.at(0), &Cell().extraViews.at(1)};
    // Each bar stands where its camera's tilt from the cell file puts it: 25, 70 and 8 degrees.
    EXPECT_TRUE(bars[0]->isVisible());
    EXPECT_EQ(bars[0]->value(), 72);
    EXPECT_EQ(bars[1]->value(), 22);
    EXPECT_EQ(bars[2]->value(), 92);
    // The main view is drawn beside its bar, not under it.
    control.RenderView(nullptr);
    EXPECT_EQ(sim3d::qtWindowSystem().image(control.renderWindow()).width(), render->width() - bars[0]->width());

    // A step on a bar tilts that view's camera from where it stands.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int from = bars[i]->value();
        bars[i]->triggerAction(QAbstractSlider::SliderPageStepSub);
        EXPECT_EQ(bars[i]->value(), from - 5);
        EXPECT_NEAR(views[i]->elevation, 89.9f - 0.89f * float(from - 5), 1e-3f);
    }
    // The bars follow their cameras wherever the host or a command puts them.
    sim3d::CameraRecord record{f.ExtraView(0)->Window(), 45, 0, 0.5f, -0.24f, 0.93f, -0.03f};
    ASSERT_EQ(control.SetCameraPos(&record), 1);
    EXPECT_EQ(bars[1]->value(), 50);
    control.SendMsg("SETCAMERAPOS 2 20 0 0.45 -0.26 1.0 -0.03", 0);
    EXPECT_EQ(bars[2]->value(), 78);
    control.SendMsg("MOVECAMERA 10 0 0", 0);
    EXPECT_EQ(bars[0]->value(), sim3d::scrollPositionForElevation(views[0]->elevation));
    bars[0]->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_NEAR(views[0]->elevation, 89.9f - 0.89f * float(bars[0]->value()), 1e-3f);
}

TEST_F(CellWindowCommands, TheTextureCommandsOfferTheInstalledTexturesAndDressTheCell)
{
    CCNC3DFrame& f = *Frame();
    sim3d::CWy3DSimCtrl& control = *f.Doc().Control();
    ASSERT_TRUE(Run(cmd::Building));
    auto picture = [&] {
        control.RenderView(nullptr);
        return sim3d::qtWindowSystem().image(control.renderWindow());
    };
    const struct {
        int command;
        const char* element;
        sim3d::EnvironmentSurface sim3d::Environment::*surface;
    } rows[] = {
        {cmd::FloorTexture, "Floor", &sim3d::Environment::floor},
        {cmd::BuildingTexture, "Wall", &sim3d::Environment::wall},
        {cmd::BackdropTexture, "Backdrop", &sim3d::Environment::backdrop},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.element);
        // The dialog opens on the element's folder of the installed RESOURCE folder, which holds pictures.
        QString chosen;
        f.askTexture = [&](const QString&, const QString& folder) {
            const QStringList files = QDir(folder).entryList({"*.bmp"}, QDir::Files, QDir::Name);
            if (!files.isEmpty()) chosen = QDir(folder).filePath(files.first());
            return chosen;
        };
        const QImage before = picture();
        ASSERT_TRUE(Run(row.command));
        ASSERT_FALSE(chosen.isEmpty()) << "no texture installed for " << row.element;
        const std::string name = QFileInfo(chosen).fileName().toStdString();
        EXPECT_EQ((Cell().environment.*(row.surface)).texture, name);
        EXPECT_EQ(CellKey("General", std::string(row.element) + "Texture"), chosen.toStdString());
        EXPECT_NE(picture(), before);
    }
    Shoot(&f, "zormill-3d-textures");
}

TEST_F(CellWindowCommands, TogglesAndEnableRules)
{
    CCNC3DFrame& f = *Frame();
    frame->Commands().UpdateAll();
    // The building is hidden: its textures cannot be chosen; the backdrop can.
    EXPECT_FALSE(State(cmd::FloorTexture).enabled);
    EXPECT_FALSE(State(cmd::BuildingTexture).enabled);
    EXPECT_TRUE(State(cmd::BackdropTexture).enabled);
    ASSERT_TRUE(Run(cmd::Building));
    EXPECT_EQ(CellKey("General", "ShowBuilding"), "1");
    frame->Commands().UpdateAll();
    EXPECT_TRUE(State(cmd::FloorTexture).enabled);
    EXPECT_TRUE(State(cmd::Building).checked);
    // A texture chosen goes into the cell file; a cancelled choice changes nothing.
    QString folderAsked;
    f.askTexture = [&](const QString& title, const QString& folder) {
        folderAsked = title + " " + folder;
        return QString();
    };
    ASSERT_TRUE(Run(cmd::FloorTexture));
    EXPECT_TRUE(folderAsked.startsWith("Floor Textures ")) << folderAsked.toStdString();
    EXPECT_TRUE(folderAsked.endsWith("/Textures/Floor/")) << folderAsked.toStdString();
    EXPECT_EQ(CellKey("General", "FloorTexture"), "<none>");
    const std::string oak = (rig->env.programFolder / "RESOURCE/Textures/Floor/oak.bmp").string();
    WriteBitmap(oak);
    f.askTexture = [&](const QString&, const QString&) { return QString::fromStdString(oak); };
    ASSERT_TRUE(Run(cmd::FloorTexture));
    EXPECT_EQ(CellKey("General", "FloorTexture"), oak);

    // The workpiece hidden and shown.
    ASSERT_TRUE(Run(cmd::Workpiece));
    EXPECT_EQ(Part(celltag::kWorkpiece)->state(), gfx::kClumpOff);
    ASSERT_TRUE(Run(cmd::Workpiece));
    EXPECT_EQ(Part(celltag::kWorkpiece)->state(), gfx::kClumpOn);

    // During a run the tool sends, resets and the set-up are not offered, and a pending send is given up.
    ASSERT_TRUE(Run(cmd::ToolToPoint));
    ASSERT_TRUE(RunProgram("G4 F30\nM30\n"));
    frame->Commands().UpdateAll();
    for (int id : {cmd::ToolToPoint, cmd::ToolToCorner, cmd::ResetWorkcell, cmd::ResetPart, cmd::SaveWorkpiece,
                   cmd::Verify3DSetup})
        EXPECT_FALSE(State(id).enabled) << id;
    EXPECT_TRUE(State(cmd::RedirectCamera).enabled);
    EXPECT_EQ(f.ClickMode(), 0);
    StopRun(context);
    ASSERT_TRUE(WaitForRunEnd());

    // A hidden or minimised window offers none of its commands; Show brings it back with the same control.
    sim3d::CWy3DSimCtrl* control = f.Doc().Control();
    f.close();
    EXPECT_FALSE(f.isVisible());
    frame->Commands().UpdateAll();
    EXPECT_FALSE(State(cmd::RedirectCamera).enabled);
    EXPECT_FALSE(State(cmd::Show3D).checked);
    ASSERT_TRUE(Run(cmd::Show3D));
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(Frame(), &f);
    EXPECT_EQ(f.Doc().Control(), control);
    frame->Commands().UpdateAll();
    EXPECT_TRUE(State(cmd::Show3D).checked);
}

// Picks on the machine model, as the control posts them to the main view: the push button and the door switch
// the simulation's inputs, the spindle speed knob opens the spindle speed dialog and turns to its answer (a
// cancelled dialog leaves the percentage, and the knob is turned to it all the same).
TEST_F(CellWindowCommands, PicksPressTheModelsButtonsAndTurnItsKnob)
{
    CCNC3DFrame& f = *Frame();
    auto pick = [&](int tag) {
        CellHost::Instance().post(f.MainView()->Window(), sim3d::kWmSimObjectPicked, tag, 0);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    };
    auto input = [&](int entry) {
        const int bit = context->inputEntries.at(std::size_t(entry)).number;
        std::lock_guard<std::mutex> guard(context->ioLock);
        return context->inputs.state.TestBit(bit);
    };
    for (auto [tag, entry] : {std::pair{22, 0}, std::pair{18, 1}}) {
        SCOPED_TRACE(tag);
        const bool was = input(entry);
        pick(tag);
        EXPECT_NE(input(entry), was);
        pick(tag);
        EXPECT_EQ(input(entry), was);
    }

    gfx::Clump* knob = Part(20);
    ASSERT_TRUE(knob);
    auto heading = [&] {
        const gfx::Matrix m = knob->joint();
        return std::atan2(m.element(2, 0), m.element(0, 0)) * 180.0 / 3.14159265358979;
    };
    std::vector<int> asked;
    int answer = 0;
    f.Doc().spindleSpeedDialog = [&](int& percentage) {
        asked.push_back(percentage);
        if (answer == 0) return false;
        percentage = answer;
        return true;
    };
    answer = 50;
    pick(20);
    EXPECT_EQ(f.Doc().SpindlePercentage(), 50);
    const double at50 = heading();
    EXPECT_NEAR(std::fabs(at50), 120.0, 0.01);
    knob->setJoint(gfx::Matrix());
    answer = 0;
    pick(20);
    EXPECT_EQ(f.Doc().SpindlePercentage(), 50);
    EXPECT_NEAR(heading(), at50, 0.01);
    EXPECT_EQ(asked, (std::vector<int>{0, 50}));
    f.Doc().spindleSpeedDialog = nullptr;
}

TEST_F(CellWindowCommands, TheWindowKeepsItsPlaceAndMovingItMakesTheScreenTheUsersOwn)
{
    CCNC3DFrame& f = *Frame();
    frame->SetScreen(kRunAndEditScreen);
    EXPECT_EQ(frame->ScreenType(), kRunAndEditScreen);
    f.move(f.pos() + QPoint(7, 5));
    EXPECT_EQ(frame->ScreenType(), kCustomScreen);
    const QRect placed(10, 20, 400, 300);
    f.setGeometry(placed);
    frame->SerializeWindowState(true);
    EXPECT_NE(rig->ReadProgramIni("WindowSettings", "GraphicWindowPos"), "");
    f.setGeometry(0, 0, 200, 200);
    frame->SerializeWindowState(false);
    EXPECT_EQ(f.geometry(), placed);
}

TEST_F(CellWindowCommands, SavingTheWorkpieceLeavesItWhereItWas)
{
    gfx::Clump* stock = Part(celltag::kWorkpiece);
    const gfx::Matrix world = stock->localToWorld();
    const auto file = rig->root / "part.RWX";
    Frame()->askWorkpieceFile = [&](const QString&) { return QString::fromStdString(file.string()); };
    ASSERT_TRUE(Run(cmd::SaveWorkpiece));
    EXPECT_TRUE(std::filesystem::exists(file));
    gfx::Clump* again = Part(celltag::kWorkpiece);
    EXPECT_EQ(again, stock);
    const gfx::Matrix now = again->localToWorld();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(now.element(r, c), world.element(r, c), 1e-5f);
}

// The 3D window that cannot be made: the message, then the program goes on without it for the rest of the run.
struct CellWindowFailure : CellWindowFixture {
    void TearDown() override
    {
        CWy3DSim::SetMaker(nullptr);
        CellWindowFixture::TearDown();
    }
};

TEST_F(CellWindowFailure, AWindowThatCannotBeMadeLeavesTheProgramRunningWithoutIt)
{
    Install();
    CWy3DSim::SetMaker([](QWidget*) -> sim3d::Wy3DSimWidget* { return nullptr; });
    Start();
    ASSERT_TRUE(app);
    EXPECT_EQ(Frame(), nullptr);
    EXPECT_EQ(frame->GraphicFrame(), nullptr);
    EXPECT_EQ(app->Edition(), 0);
    EXPECT_EQ(GetCellModel(), nullptr);
    EXPECT_FALSE(SimulatedSensorsAllowed());
    const std::vector<std::string> texts = rig->BoxTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Fail to create 3D"), texts.end()) << ::testing::PrintToString(texts);
    // The program goes on: its window, its documents and its commands.
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->NewDocument());
    frame->Commands().UpdateAll();
    EXPECT_FALSE(frame->Commands().State(cmd::Show3D).enabled);
    EXPECT_TRUE(frame->Commands().State(cmd::Verify).enabled);
}

// No 3D window where there is no cell to show: a program whose cell is not installed (a trace line says so) and
// the edition without the 3D window.
TEST_F(CellWindowFailure, NoWindowWithoutACellOrInTheEditionWithoutIt)
{
    struct Case {
        ProgramId program;
        int edition;
        bool traced;
    };
    for (const Case& c : {Case{ProgramId::Kavmill, 1, true}, Case{ProgramId::Zormill, 0, false}}) {
        SCOPED_TRACE(int(c.program));
        auto trace = std::make_shared<plat::RecordingTraceSink>();
        plat::ScopedTraceSink use(trace);
        Install(c.program, c.edition);
        // Every program has its cell installed: take it away to see the program go on without it.
        if (c.traced) RemoveInstalledCell(c.program, c.edition);
        Start();
        ASSERT_TRUE(app);
        EXPECT_EQ(Frame(), nullptr);
        EXPECT_EQ(frame->GraphicFrame(), nullptr);
        EXPECT_EQ(trace->contains("the 3D window is not opened"), c.traced) << trace->joined();
        for (const std::string& text : rig->BoxTexts()) EXPECT_EQ(text.find("3D"), std::string::npos) << text;
        frame->Commands().UpdateAll();
        EXPECT_FALSE(frame->Commands().State(cmd::Show3D).enabled);
        TearDown();
        app.reset();
        rig.reset();
    }
}

// A run with the 3D window open: the machine poll's passes wait for the user interface, which serves them while
// it stops the poll; the poll ends rather than being given up on.
TEST_F(CellWindowCommands, StoppingThePollDuringARunWithTheWindowOpen)
{
    ASSERT_TRUE(RunProgram("G1 X2 Y-2 F20\nG1 X0 Y0\nM30\n"));
    const bool moving = PumpUntil([&] {
        double at[4] = {};
        GetMachinePosition(context, at);
        return at[0] > 0.2;
    });
    double at[4] = {};
    GetMachinePosition(context, at);
    EXPECT_TRUE(moving) << at[0];
    EXPECT_TRUE(frame->StopMachinePoll());
    StopRun(context);
    WaitForRunEnd();
}

// The 3D window only hides when the user closes it; it does not keep the main window from closing. During a run
// the main window stays, saying why.
TEST_F(CellWindowCommands, TheMainWindowClosesWithThe3DWindowOpen)
{
    ASSERT_TRUE(RunProgram("G4 F30\nM30\n"));
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(BoxTexts().back(), "You must stop running or verifying the program first.");
    StopRun(context);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(frame->StopMachinePoll());
}

}  // namespace
