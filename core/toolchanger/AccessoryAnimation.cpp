// The 3D cell's machine model following the accessory board's outputs.
#include "core/toolchanger/AccessoryBoard.h"

#include "core/base/ICellModel.h"
#include "core/context/MachineContext.h"
#include "core/machine/CToolLibrary.h"
#include "core/machine/HardwareIO.h"
#include "core/toolchanger/AtcState.h"
#include "platform/Clock.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>

namespace {

constexpr int kSpindleHolderTag = 100;
constexpr int kFirstToolTag = 101;
constexpr int kFirstShapeTag = 111;
constexpr int kSpindleMarkTag = 121;
constexpr int kFirstStationTag = 301;
constexpr int kFirstStationMarkTag = 321;
constexpr double kStationLift = 0.053;
constexpr int kTaperTool = 5;
constexpr int kBullNoseTool = 3;
constexpr double kMetresPerInch = 0.0254;

// The stations as the model shows them: raised by the last animation of their output.
std::array<std::atomic<bool>, kAtcStations> g_stationUp{};

// The cutting data of the tool a station's holder brings into the spindle.
ToolCuttingData CuttingDataOf(ICellModel& model, int station)
{
    ToolCuttingData data;
    data.shapeTag = kFirstShapeTag + station;
    MachineContext* context = GetMachineContext();
    const int tool = context && context->toolChanger ? context->toolChanger->stationTool[station].load() : 0;
    const CToolLibrary* library = GetActiveToolLibrary();
    if (!library || tool < 0 || tool >= library->ToolCount())
        return data;
    const CTool& t = library->GetTool(tool);
    if (t.type == kTaperTool) {
        data.lengthFactor = 1.0;
        data.radius = t.diameter * kMetresPerInch * 0.5;
        data.angle = (90.0 - t.extra1) * std::numbers::pi / 180.0;
        return data;
    }
    // The shape was scaled across to the tool's size when it was built: the scale is the ratio of its
    // width in the world to its width in its own frame.
    CellPoint own, world;
    if (model.PartSize(data.shapeTag, own, world) && own.x > 0)
        data.lengthFactor = world.x / own.x;
    data.radius = t.type == kBullNoseTool ? t.extra1 * kMetresPerInch : 0.0;
    return data;
}

}  // namespace

void AnimateAccessoryOutput(int output, int value)
{
    const bool stationOutput = output >= kAccStationOutput && output < kAccStationOutput + kAtcStations;
    if (stationOutput) g_stationUp[static_cast<std::size_t>(output - kAccStationOutput)].store(value != 0);
    ICellModel* model = GetCellModel();
    if (!model || !model->ShowsMachineModel())
        return;
    if (stationOutput) {
        const int station = output - kAccStationOutput;
        model->SetJointTranslation(kFirstStationTag + station, {0.0, value ? kStationLift : 0.0, 0.0});
        return;
    }
    if (output != kAccDrawbarOutput)
        return;

    int raised = -1;
    int count = 0;
    for (int s = 0; s < kAtcStations; ++s) {
        if (g_stationUp[static_cast<std::size_t>(s)].load()) {
            raised = s;
            ++count;
        }
    }
    if (count != 1 || !model->HasPart(kFirstToolTag + raised))
        return;
    // The data lines still carry the drawbar's write. The simulated sensors have no line of their own
    // for this test; the real board answers it.
    const bool simulated = GetControllerType() == 3;
    if (!simulated && !LptTestStatusBit(AccPort(), 7))
        return;
    // In simulation the model is the machine: the drawbar takes or leaves a holder only with the spindle at the
    // raised station (a station never taught is somewhere else, and the tool stays where it is; the sensors then
    // say so). A real machine's own sensors and positions are followed as they come.
    if (simulated && SimulatedStationUnderSpindle(model) != raised)
        return;
    if (simulated) {
        MachineContext* context = GetMachineContext();
        plat::Clock& clock = context && context->clock ? *context->clock : plat::SystemClock::instance();
        clock.sleepFor(std::chrono::milliseconds(200));
    }

    const int tool = kFirstToolTag + raised;
    model->SetRendering(false);
    if (value) {
        model->ReattachPart(tool, kFirstStationTag + raised, kFirstStationMarkTag + raised);
        model->SetCuttingData(ToolCuttingData{});
    } else {
        model->ReattachPart(tool, kSpindleHolderTag, kSpindleMarkTag);
        model->SetCuttingData(CuttingDataOf(*model, raised));
    }
    model->SetRendering(true);
    model->Render();
}
