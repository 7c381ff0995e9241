// CellScene's tool models: the tools of the stations (or the one tool without a tool changer) hung from their
// mounts, the record fields of the tool in the spindle, and the holders moved between stations and spindle.
#include "cellview/scene/CellScene.h"

#include "cellview/scene/CellTags.h"

#include "core/context/MachineContext.h"
#include "core/machine/CToolLibrary.h"
#include "core/toolchanger/AtcState.h"
#include "core/toolchanger/ToolChanger.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"

#include <algorithm>
#include <cmath>

using namespace celltag;

namespace {

constexpr int kTaperTool = 5;
// Inches: a tool whose height would leave it shorter than this below the holder is drawn this long.
constexpr double kShortestTool = 0.1;
constexpr int kBullNoseTool = 3;
constexpr const char* kToolShapes[] = {"ENDMILL.RWX", "BALLMILL.RWX", "BULLMILL.RWX", "DRILLMILL.RWX"};

struct ToolFields {
    float scale = 1, radius = 0, taper = 0;
    int type = 0;
    gfx::Clump* model = nullptr;
};

// The taper tool, modelled: a flat tip, a cone up to the shank, the shank, hanging down from its origin.
gfx::ClumpPtr ModelTaperTool(const CTool& tool, double inches, ToolFields& fields)
{
    const double r0 = tool.diameter * 0.0254 / 2, r1 = tool.extra2 * 0.0254 / 2;
    const double length = inches * 0.0254;
    const double t = (90 - tool.extra1) * 0.0174532;
    // A cone taller than the tool (or upside down) is held to the tool's length.
    const double cone = std::clamp((r1 - r0) / std::tan(t), 0.0, std::max(length, 0.0));
    gfx::Modeller m;
    m.beginClump();
    m.setSurface(0.6f, 0.3f, 0.2f);
    m.setColor(0.7f, 0.7f, 0.5f);
    m.setGeometrySampling(4);
    m.translate({0, gfx::Real(-length), 0});
    m.disc(0, gfx::Real(-r0), 18);
    m.cylinder(gfx::Real(cone), gfx::Real(r0), gfx::Real(r1), 18);
    m.translate({0, gfx::Real(cone), 0});
    m.cylinder(gfx::Real(length - cone), gfx::Real(r1), gfx::Real(r1), 18);
    m.disc(gfx::Real(length - cone), gfx::Real(r1), 18);
    fields.scale = 1;
    fields.radius = float(r0);
    fields.taper = float(t);
    return m.endClump();
}

// The model of a tool under its mount (the old model goes first); its fields. Null for a tool without a model.
// The tool reaches the shaft height and its own height below the mount: the reference tool (height 0) is as
// long as the shaft whatever the other tools' heights, so its tip stands where a new machine's zero puts it, and
// the verification, which hangs its tools from the same shaft, cuts where the cell does.
gfx::Clump* HangTool(gfx::Clump& mount, const CTool& tool, double shaft, ToolFields& fields)
{
    if (gfx::Clump* old = mount.firstChild()) gfx::Clump::destroy(old);
    const double length = std::max(tool.height + shaft, kShortestTool);
    gfx::ClumpPtr model;
    if (tool.type == kTaperTool) {
        model = ModelTaperTool(tool, length, fields);
    } else if (tool.type >= 1 && tool.type <= 4) {
        model = gfx::readShape(kToolShapes[tool.type - 1]);
        if (!model) return nullptr;
        const auto across = gfx::Real(4 * tool.diameter);
        model->transformJoint(gfx::Matrix::scaling({across, gfx::Real(length), across}), gfx::Combine::Postcat);
        fields.scale = across;
        fields.radius = tool.type == kBullNoseTool ? float(tool.extra1 * 0.0254) : 0.0f;
        fields.taper = 0;
    }
    if (!model) return nullptr;
    fields.type = tool.type;
    return mount.addChild(std::move(model));
}

}  // namespace

int CellScene::BuildToolModel()
{
    sim3d::WyObjectData* record = Record();
    if (edition_ == 0 || !record) return 0;
    ToolFields spindle;
    const CToolLibrary* library = GetActiveToolLibrary();
    const double shaft = library ? library->ShaftHeight() : 0;
    const int current = context_ ? context_->currentTool.load() : 0;
    auto toolOf = [library](int n) -> const CTool* {
        return library && n >= 0 && n < library->ToolCount() ? &library->GetTool(n) : nullptr;
    };
    // The tool changer's state exists whether it runs or not: only an active one has stations in the model.
    AtcState* changer = context_ && IsAtcActive() ? context_->toolChanger : nullptr;
    for (int station = 0; station < (changer ? kAtcStations : 1); ++station) {
        gfx::Clump* mount = Find(kFirstMount + station);
        if (!mount) continue;
        const int n = changer ? changer->stationTool[std::size_t(station)].load() : current;
        const CTool* tool = changer && n == 0 ? nullptr : toolOf(n);
        if (!tool) {
            if (gfx::Clump* old = mount->firstChild()) gfx::Clump::destroy(old);
            continue;
        }
        ToolFields fields;
        fields.model = HangTool(*mount, *tool, shaft, fields);
        if (fields.model && n == current) spindle = fields;
    }
    record->size1 = spindle.scale;
    record->size2 = spindle.radius;
    record->size3 = spindle.taper;
    record->uniformScale = spindle.model ? spindle.type : 0;
    record->reserved[0] = spindle.model ? std::int32_t(spindle.model->handle()) : 0;
    return 1;
}

void CellScene::PlaceToolModels()
{
    if (!BuildToolModel()) return;
    gfx::Clump* spindle = Find(kSpindle);
    if (!spindle) return;
    const AtcState* changer = context_ && IsAtcActive() ? context_->toolChanger : nullptr;
    const int inUse = changer ? changer->spindleStation.load() : kAtcNoStation;
    const int target = inUse >= 0 && inUse < kAtcStations ? kFirstHolder + inUse : 0;
    // The holder in the spindle: its first child that is a holder (the seat marker hangs there too).
    gfx::Clump* current = nullptr;
    for (int i = 0; i < spindle->childCount() && !current; ++i) {
        const int tag = spindle->child(i)->tag();
        if (tag >= kFirstHolder && tag < kFirstHolder + kAtcStations) current = spindle->child(i);
    }
    if ((current ? current->tag() : 0) == target) return;
    if (current) {
        gfx::Clump* station = Find(current->tag() + 200);
        gfx::Clump* marker = Find(current->tag() + 220);
        if (station && marker) MoveToMarker(*current, *station, *marker);
    }
    gfx::Clump* holder = target ? Find(target) : nullptr;
    gfx::Clump* seat = Find(kSpindleMark);
    if (holder && seat) MoveToMarker(*holder, *spindle, *seat);
}
