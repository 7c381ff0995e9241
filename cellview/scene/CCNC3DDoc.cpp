#include "cellview/scene/CCNC3DDoc.h"

#include "cellview/scene/HostCommands.h"
#include "cellview/scene/KavmillScene.h"
#include "cellview/scene/PollSends.h"
#include "cellview/scene/RouterScene.h"

#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "platform/Profile.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/RenderWindow.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/ShapeFile.h"

#include <cstdio>

CCNC3DDoc::CCNC3DDoc(Cell3DEnvironment environment)
    : env_(std::move(environment)), scene_(env_.dataFolder / env_.programIni, env_.edition, env_.context)
{
    scene_.render = [] { Send3DCommand("RENDER"); };
    if (env_.names.base == "ZORLATHE" || env_.names.base == "KAVLATHE") {
        lathe_ = std::make_unique<LatheScene>(env_.dataFolder / env_.programIni, env_.edition, env_.context,
                                              env_.names.base == "KAVLATHE");
        lathe_->render = scene_.render;
    }
}

CCNC3DDoc::~CCNC3DDoc()
{
    // The control may already be gone: the window it opened is known without it.
    if (renderWindow_ != sim3d::kNoWindow && RenderTargetWindow() == renderWindow_) SetRenderTargetWindow(0, nullptr, 0);
}

void CCNC3DDoc::SetControl(sim3d::CWy3DSimCtrl* control, sim3d::WindowId mainView, std::vector<sim3d::WindowId> extraViews)
{
    control_ = control;
    mainView_ = mainView;
    extraViews_ = std::move(extraViews);
}

int CCNC3DDoc::Open()
{
    const sim3d::WindowId window = control_ ? control_->Open3D(sim3d::kModeCellSimulation, "", 0) : sim3d::kNoWindow;
    sim3d::RenderWindow* render = sim3d::findRenderWindow(window);
    if (window == sim3d::kNoWindow || !render) {
        ::Operator().MessageBox({"Fail to init 3D", {}, MsgButtons::Ok, MsgIcon::Error, 0});
        return 0;
    }
    renderWindow_ = window;
    SetRenderTargetWindow(window, sim3d::globals().channel, render->receiver());
    control_->SetHwndList(extraViews_.data(), short(extraViews_.size()));
    Init3DControl();
    return 1;
}

int CCNC3DDoc::Init3DControl()
{
    MachineContext* context = env_.context;
    const std::filesystem::path cellFile = CellFilePath();
    const std::string machineObject = env_.names.MachineObject();
    if (lathe_)
        WriteLatheCellFile(ProgramIniPath(), cellFile, machineObject);
    else if (env_.machine == CellMachine::Router)
        WriteCellConfig(ProgramIniPath(), cellFile);
    else
        WriteCellFile(ProgramIniPath(), cellFile, machineObject);
    Send3DCommand("INIT", context && context->controllerType == 3 ? 2 : 1);
    Send3DCommand("LOADFILE", cellFile.string().c_str());
    sim3d::WyObjectData record = sim3d::WyObjectData::zeroed();
    const bool found = control_ && control_->GetObjectDataName(machineObject, &record) != 0;
    SetMachineModelClump(found ? std::uint32_t(record.link) : 0);
    scene_.SetMachine(MachineModelClump());
    if (lathe_) {
        BuildLatheModels();
    } else {
        // Each machine's fixtures in the order its 3D control is set up.
        switch (env_.machine) {
        case CellMachine::Zormill:
            scene_.BuildViseModels();
            scene_.SetupVerifyScene(1);
            scene_.BuildToolModel();
            break;
        case CellMachine::Kavmill: {
            KavmillScene kavmill(scene_);
            kavmill.BuildViseScene();
            scene_.SetupVerifyScene(1);
            kavmill.BuildAtcScene();
            break;
        }
        case CellMachine::Router: {
            RouterScene router(scene_);
            router.BuildRouterViseScene();
            router.SetupRouterStockScene(1);
            scene_.BuildToolModel();
            break;
        }
        }
    }
    ResetPollSends();
    if (context) {
        BitSet256 outputs, inputs;
        {
            std::lock_guard<std::mutex> io(context->ioLock);
            outputs = context->outputs.state;
            inputs = context->inputs.state;
        }
        Send3DCommand("OUTPUT_DIGITAL", outputs);
        Send3DCommand("INPUT_DIGITAL", inputs);
        double positions[4] = {};
        GetMachinePosition(context, positions);
        // The machine is put where the controller keeps it. After a run stopped in the cut that is inside the stock
        // just built, with the spindle off: the cell, which has taken no position before this one, answers an
        // impact, but the machine has not moved, so the view takes none of it. The next command is judged as any.
        placingMachine_ = true;
        Send3DCommand("CNCSETPOS", positions);
        placingMachine_ = false;
    }
    buildingShown_ = plat::Profile(cellFile).GetInt("General", "ShowBuilding", 0) != 0;
    if (control_) control_->ShowObjectCut(1, 0, cutAway_ ? 1 : 0);
    scene_.TurnSpeedKnob(spindlePercentage_, knobFlag_);
    if (env_.machine == CellMachine::Kavmill) KavmillScene(scene_).SetTogglePart(toggle_);
    return 1;
}

void CCNC3DDoc::ResetPart()
{
    if (lathe_)
        lathe_->BuildLatheStock3D(0);
    else if (env_.machine == CellMachine::Router)
        RouterScene(scene_).SetupRouterStockScene(0);
    else
        scene_.SetupVerifyScene(0);
}

void CCNC3DDoc::ClickToggle()
{
    if (env_.machine != CellMachine::Kavmill) return;
    toggle_ = toggle_ ? 0 : 1;
    KavmillScene(scene_).SetTogglePart(toggle_);
}

void CCNC3DDoc::EditSpindleSpeed()
{
    int percentage = spindlePercentage_;
    if (spindleSpeedDialog && spindleSpeedDialog(percentage)) spindlePercentage_ = percentage;
    scene_.TurnSpeedKnob(spindlePercentage_, knobFlag_);
}

void CCNC3DDoc::SetCutAway(bool on)
{
    cutAway_ = on;
    if (control_) control_->ShowObjectCut(1, 0, on ? 1 : 0);
}

void CCNC3DDoc::SetBuildingShown(bool shown)
{
    buildingShown_ = shown;
    const float size = shown ? 10.0f : 0.0f;
    char floor[64];
    std::snprintf(floor, sizeof floor, "%f %f", double(size), double(size));
    plat::ProfileBatch batch;
    batch.WriteString("General", "ShowBuilding", shown ? "1" : "0");
    batch.WriteString("General", "FloorSize", floor);
    plat::Profile(CellFilePath()).Apply(batch);
    if (control_) control_->SetFloorSize(size, size);
}

void CCNC3DDoc::SetTexture(const std::string& name, const std::string& path)
{
    plat::Profile(CellFilePath()).WriteString("General", name + "Texture", path);
    // The control looks the texture up by its name in its own texture folder of the element.
    if (control_) control_->SetObjectTecxture(name, std::filesystem::path(path).filename().string());
}

bool CCNC3DDoc::SaveWorkpiece(const std::filesystem::path& file)
{
    if (lathe_) return lathe_->SaveWorkpiece(file);
    gfx::Clump* machine = MachineModelClump();
    gfx::Clump* workpiece = machine ? machine->findTagged(400) : nullptr;
    gfx::Clump* parent = workpiece ? workpiece->parent() : nullptr;
    if (!parent) return false;
    // Out of the scene with its place in the world, then stood on the origin for the file: its lowest vertex
    // 0.0001 above it (a block centred on its origin rises by half its height).
    const gfx::Matrix world = workpiece->localToWorld();
    gfx::ClumpPtr owned = workpiece->detach();
    const gfx::Box box = owned->bounds();
    owned->setJoint(gfx::Matrix::translation({0, (box.empty() ? 0 : -box.min.y) + 0.0001f, 0}));
    const bool written = gfx::writeShape(file.string(), *owned);
    // Back where it was.
    gfx::Matrix joint = world;
    if (auto inverse = parent->localToWorld().inverse()) joint.combine(*inverse, gfx::Combine::Postcat);
    owned->setJoint(joint);
    parent->addChild(std::move(owned));
    return written;
}

void CCNC3DDoc::ResetWorkcell()
{
    CellScene::RunVerifyReset(true, 0);
    Init3DControl();
    CellScene::RunVerifyReset(false, 0);
}
