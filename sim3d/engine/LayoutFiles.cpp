/*
 * Loads a layout profile into the current context and writes it back. LoadCellLayout calls
 * LoadSetupLayout, which empties the world with ResetWorld, reads environment and cameras, then
 * conveyors and objects; the cell sections and the log file come afterwards, as the reset switches
 * logging off. Saving collects keys in a ProfileBatch and applies them together, under section and
 * key names that must match those the readers use. SetEnvironment and SetFloorSize change the
 * context only, not the layout file.
 */
#include "sim3d/engine/LayoutFiles.h"

#include "sim3d/engine/Builders.h"
#include "sim3d/engine/CommandScanner.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/FileLoader.h"
#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/ObjectLine.h"
#include "sim3d/engine/ObjectOperations.h"
#include "sim3d/engine/ResourceLocator.h"
#include "sim3d/engine/Scenery.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/World.h"

#include "gfx/Raster.h"

#include "platform/NumberText.h"
#include "platform/Profile.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>

namespace sim3d {

namespace {

constexpr std::size_t kTextureNameMax = 255;

std::string bounded(std::string s, std::size_t n)
{
    if (s.size() > n) s.resize(n);
    return s;
}

// The fallback is text and is parsed like a stored value. It stands in only for a missing key; a
// stored text that is not a number gives 0.
float profileReal(const plat::Profile& p, const char* section, const char* key, const char* fallback)
{
    std::string text = p.GetString(section, key, fallback);
    return float(plat::ScanDouble(text).value_or(0.0));
}

// Numbers that are not there read as 0: "8.0 8.0" gives (8, 8, 0), and "8.0" alone gives (8, 0,
// 0).
gfx::Vec3 profileVector(const plat::Profile& p, const char* section, const char* key, const char* fallback)
{
    const std::string text = p.GetString(section, key, fallback);
    CommandScanner scan(text);
    gfx::Vec3 v;
    v.x = scan.real().value_or(0.0f);
    v.y = scan.real().value_or(0.0f);
    v.z = scan.real().value_or(0.0f);
    return v;
}

// Fills the view record and moves the scroll bar to match the elevation. The camera object is not
// touched here, so a caller that draws places it afterwards.
void readCamera(const plat::Profile& p, const std::string& section, ViewRecord& view)
{
    view.elevation = profileReal(p, section.c_str(), "CameraAngle", "90.0");
    view.scrollPosition = scrollPositionForElevation(view.elevation);
    if (globals().windows) globals().windows->setVerticalScrollPosition(view.window, view.scrollPosition);
    view.turnAngle = profileReal(p, section.c_str(), "CameraYAngle", "0.0");
    view.distance = profileReal(p, section.c_str(), "FixedDistance", "8.0");
    view.target = profileVector(p, section.c_str(), "Target", "0.0 0.0 0.0");
}

// Every top-level clump of the scene goes: objects through DestroyObjectClump, the scenery, the
// envelope and the cable with them.
void clearScene(SimContext& ctx)
{
    DestroyAllObjects(ctx);
    if (!ctx.scene) return;
    while (ctx.scene->clumpCount() > 0) ctx.scene->remove(ctx.scene->clump(ctx.scene->clumpCount() - 1));
}

// Counterpart of readCamera. Only two decimals are stored, so a reloaded view can differ slightly
// from the saved one.
void cameraKeys(plat::ProfileBatch& b, const std::string& section, const ViewRecord& v)
{
    b.WriteString(section, "CameraAngle", fixedText(v.elevation, 2));
    b.WriteString(section, "CameraYAngle", fixedText(v.turnAngle, 2));
    b.WriteString(section, "FixedDistance", fixedText(v.distance, 2));
    b.WriteString(section, "Target",
                  fixedText(v.target.x, 2) + " " + fixedText(v.target.y, 2) + " " + fixedText(v.target.z, 2) + " ");
}

void cameraRect(plat::ProfileBatch& b, const SimContext& ctx)
{
    WindowRect r = globals().windows ? globals().windows->screenRect(ctx.mainView.window) : WindowRect{};
    b.WriteString("Camera", "X", std::to_string(r.x));
    b.WriteString("Camera", "Y", std::to_string(r.y));
    b.WriteString("Camera", "Width", std::to_string(r.width));
    b.WriteString("Camera", "Height", std::to_string(r.height));
}

// The log file a layout names, inside the layout's folder: a layout must not make the engine truncate
// files elsewhere. Empty when the name leaves the folder.
std::string logFileInLayoutFolder(const std::string& layoutPath, const std::string& name)
{
    namespace fs = std::filesystem;
    // A name with a NUL byte would open another file than the one checked here.
    if (name.find('\0') != std::string::npos) return "";
    // Normalising works on the text alone: "logs/../run.log" becomes "run.log" and passes,
    // "logs/../../run.log" becomes "../run.log" and is refused. An empty name is refused as well.
    fs::path rel = fs::path(nativePath(name)).lexically_normal();
    if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return "";
    return (fs::path(layoutPath).parent_path() / rel).string();
}

}  // namespace

// The picture file is read once and its raster shared by the views. When it cannot be read the
// raster stays null, so the views end up without a backdrop and keep the background colour they
// had.
void ApplyBackdrop(SimContext& ctx)
{
    const EnvironmentSurface& b = ctx.environment.backdrop;
    std::shared_ptr<gfx::Raster> raster;
    if (b.show && b.isPicture) {
        std::string file = ResourceFilePath("Textures/Backdrop/" + b.texture);
        if (!file.empty())
            if (auto r = gfx::readBmpFile(file)) raster = std::make_shared<gfx::Raster>(std::move(*r));
    }
    const gfx::Color colour = ColorRefToRgb(b.color);
    ctx.forEachView([&](ViewRecord& v) {
        if (!v.camera) return;
        v.camera->setBackdrop(nullptr);
        if (b.show && b.isPicture)
            v.camera->setBackdrop(raster);
        else if (b.show)
            v.camera->setBackground(colour);
        else
            v.camera->setBackground({0.8f, 0.8f, 0.8f});
    });
}

int ReadEnvironment(SimContext& ctx, const std::string& path)
{
    plat::Profile p(path);
    auto surface = [&](EnvironmentSurface& s, const char* show, int showDefault, const char* prefix, const char* texture) {
        s.show = p.GetInt("General", show, showDefault);
        s.isPicture = p.GetInt("General", std::string(prefix) + "IsPicture", 1);
        s.color = std::int32_t(p.GetLong("General", std::string(prefix) + "Color", 12632256));
        s.texture = bounded(p.GetString("General", std::string(prefix) + "Texture", texture), kTextureNameMax);
    };
    Environment& e = ctx.environment;
    surface(e.backdrop, "ShowBackdrop", 1, "Backdrop", "BackDefault");
    ApplyBackdrop(ctx);
    surface(e.floor, "ShowFloor", 1, "Floor", "FloorDefault");
    surface(e.wall, "ShowBuilding", 0, "Wall", "WallDefault");
    surface(e.land, "ShowGround", 1, "Land", "LandDefault");
    // The stored numbers are x then z, so the second one lands in size.y and is taken as floorZ.
    // The scenery is rebuilt last, when the surfaces and the size are all in place.
    gfx::Vec3 size = profileVector(p, "General", "FloorSize", "8.0 8.0");
    ctx.floorX = size.x;
    ctx.floorZ = size.y;
    RebuildScenery(ctx);
    return 1;
}

// Empties the world and sets the context back for a new layout. With draw false the environment is
// not read, no camera is placed and no view drawn, but the camera values are still loaded.
int ResetWorld(SimContext& ctx, const std::string& path, bool draw)
{
    ctx.cell->resetWorld(ctx);
    clearScene(ctx);
    ctx.redrawDivisor = 1;
    // The scene has just been emptied, so what refers to its clumps goes back to 0 before anything
    // new is built.
    ctx.envelopeClump = 0;
    ctx.envelopeObject = 0;
    ctx.ground = {};
    ctx.weldCable = ctx.weldMachineSocket = ctx.gunStandSocket = 0;
    ctx.weldWire = ctx.weldWireEnd1 = ctx.weldWireEnd2 = 0;
    ctx.currentRobot = 0;
    ctx.forEachView([](ViewRecord& v) { clearViewInteraction(v); });
    if (draw) ReadEnvironment(ctx, path);

    plat::Profile p(path);
    if (draw && globals().windows) globals().windows->showVerticalScrollBar(ctx.mainView.window);
    readCamera(p, "Camera", ctx.mainView);
    // Extra view 0 reads "Camera1", view 1 "Camera2", the names SaveCameraPos writes.
    for (std::size_t i = 0; i < ctx.extraViews.size(); ++i) {
        readCamera(p, format("Camera%d", int(i + 1)), ctx.extraViews[i]);
        if (draw) PlaceOrbitCamera(ctx, ctx.extraViews[i]);
    }
    ctx.objectRecordCounter = 0;
    // If a queued command caused the reset, RunCommandQueue finds the queue empty on return and
    // stops, so the commands that waited behind it do not reach the new world.
    ctx.commandQueue.clear();
    ctx.logFlag = 0;
    ctx.logPath.clear();
    if (draw) {
        RedrawAllViews(ctx);
        PlaceAllOrbitCameras(ctx);
    }
    return 1;
}

// The four entries of the record must come in the order backdrop, floor, wall, land.
int SetEnvironment(SimContext& ctx, const EnvironmentRecord& record)
{
    EnvironmentSurface* surfaces[4] = {&ctx.environment.backdrop, &ctx.environment.floor, &ctx.environment.wall,
                                       &ctx.environment.land};
    for (int i = 0; i < 4; ++i) {
        surfaces[i]->show = record[std::size_t(i)].show;
        surfaces[i]->isPicture = record[std::size_t(i)].isPicture;
        surfaces[i]->color = record[std::size_t(i)].color;
        surfaces[i]->texture = bounded(record[std::size_t(i)].texture, kTextureNameMax);
    }
    ApplyBackdrop(ctx);
    RebuildScenery(ctx);
    RedrawAllViews(ctx);
    PlaceAllOrbitCameras(ctx);
    return 1;
}

// The show flags are taken from the layout file again, which overrides values given through
// SetEnvironment. If the scenery cannot be rebuilt the result is 0 and nothing is redrawn, though
// the new size stays in the context.
int SetFloorSize(SimContext& ctx, float x, float z)
{
    plat::Profile p(ctx.layoutPath);
    ctx.environment.floor.show = p.GetInt("General", "ShowFloor", 1);
    ctx.environment.wall.show = p.GetInt("General", "ShowBuilding", 0);
    ctx.environment.land.show = p.GetInt("General", "ShowGround", 1);
    ctx.floorX = x;
    ctx.floorZ = z;
    if (!RebuildScenery(ctx)) return 0;
    RedrawAllViews(ctx);
    return 1;
}

namespace {

bool isCncModelType(std::string_view t)
{
    return t == "KAVMILL" || t == "KAVLATHE" || t == "PELROUTER" || t == "ZORMILL" || t == "ZORLATHE" ||
           t == "DOVEMILL" || t == "QUILLMILL";
}

// A refused line ends only this call, so the objects after it still load. The record goes into
// ctx.pending before building, because the builder is given the context but no record.
void loadObject(SimContext& ctx, const std::string& key, const std::string& line)
{
    EngineGlobals& g = globals();
    ObjectLine parsed = ParseObjectLine(line);
    ctx.pending = parsed.record;
    WyObjectData& r = ctx.pending;
    const std::string name(r.nameText()), type(r.typeText());
    if (parsed.fields < kObjectLineFields) {
        // A cut line would build its object from the placeholder values (999 m sizes).
        ShowEngineMessage(kLevelError, "The line " + key + " is incomplete.\nCannot load object " + name + " from INI file.");
        return;
    }
    r.typeIndex = ObjectTypeIndex(type);
    if (r.typeIndex < 0) {
        ShowEngineMessage(kLevelError, "The type " + type + " is not defined.");
        return;
    }
    if (FindObjectByIntId(ctx, r.intId)) {
        ShowEngineMessage(kLevelError, format("The internal id %d already exist.\nCannot load object %s from INI file.",
                                              r.intId, name.c_str()));
        return;
    }
    // External id 0 may occur on many objects; any other value must be new to the scene.
    if (r.extId != 0 && FindObjectByExtId(ctx, r.extId)) {
        ShowEngineMessage(kLevelError, format("The external id %d already exist.\nCannot load object %s from INI file.",
                                              r.extId, name.c_str()));
        return;
    }
    ObjectType& row = g.objectTypes[std::size_t(r.typeIndex)];
    // In the CIM mode, types with the shape file DRIVER.RWX are skipped without a message, except
    // for ASRS.
    if (g.mode == kModeCimSimulation && row.shapeFile == "DRIVER.RWX" && type != "ASRS") return;
    gfx::Vec3 pos = parsed.position;
    if (pos.y < 0) pos.y = 0;
    gfx::ClumpPtr clump = row.builder ? row.builder(ctx, pos, parsed.angle) : nullptr;
    if (!clump) {
        ShowEngineMessage(kLevelInternalError, "Cannot generate " + type + ".");
        return;
    }
    // The record is attached before the clump enters the scene, so whoever finds the clump there
    // also finds its record. The scene then takes the clump over, and only the pointer it returns
    // may be used from there on.
    attachRecord(*clump, ctx.pending);
    gfx::Clump* object = ctx.scene->add(std::move(clump));
    WyObjectData* record = recordOf(object);
    if (row.reach > 0.01f && (g.mode == kModeCimSimulation || g.mode == kModeCellSimulation))
        ctx.cell->registerRobot(ctx, *object, g.mode);
    if (record->isType("WELDST")) FitWeldStationHose(ctx, *object);
    // A machine of these types links to its own handle unless the cell has a model variant.
    if (isCncModelType(type) && !ctx.cell->cncModelVariant()) record->link = std::int32_t(object->handle());
    RedrawAllViews(ctx);
    // Posted last, when the object is in the scene with its link set; the host gets the internal
    // id.
    PostToHost(ctx, kWmSimObjectCreated, 0, record->intId);
}

}  // namespace

// Returns 0 only without a current context; refused objects do not change the result.
int LoadSetupLayout(const std::string& path)
{
    SimContext* ctx = currentSimContext();
    if (!ctx) return 0;
    ResetWorld(*ctx, path);
    ctx->cell->loadConveyors(*ctx, path);
    plat::Profile p(path);
    const long count = p.GetLong("Objects", "Count", 0);
    // The records present, by number: a Count far beyond the keys of the file costs nothing.
    std::map<long, std::string> keys;
    for (const std::string& key : p.KeyNames("Objects")) {
        if (key.size() < 3 || (key[0] != 'O' && key[0] != 'o') || (key[1] != 'B' && key[1] != 'b')) continue;
        std::size_t used = 0;
        auto n = plat::ScanInteger(std::string_view(key).substr(2), 10, &used);
        // Formatting the number back refuses spellings such as "OB01" or "OB+1". With Count = 10,
        // OB2 and OB10 are kept and OB12 is passed over; the map then puts 2 before 10, whatever
        // their order in the file.
        if (!n || used != key.size() - 2 || *n < 1 || *n > count || format("%lld", *n) != key.substr(2)) continue;
        // Of two keys with the same number, such as OB3 and ob3, the first one met is kept.
        keys.emplace(long(*n), key);
    }
    for (const auto& [n, key] : keys) {
        std::string line = p.GetString("Objects", key, "NULL");
        if (line == "NULL") continue;
        if (line.size() > 254) line.resize(254);
        loadObject(*ctx, key, line);
    }
    return 1;
}

int LoadCellLayout(const std::string& path)
{
    SimContext* ctx = currentSimContext();
    if (!ctx) return 0;
    SendLineMsg(ctx, formatText(AppText("LoadingFrom"), {std::string_view(path)}));
    ctx->cell->removeRobotPathPoints(*ctx);
    if (!LoadSetupLayout(path)) {
        SendLineMsg(ctx, "Cannot load " + path + "...");
        if (globals().windows) globals().windows->beep();
        return 0;
    }
    ctx->cell->loadCellSections(*ctx, path);
    plat::Profile p(path);
    // From here on a failure concerns the log alone: the layout is already loaded, so the result
    // is 1 either way.
    if (p.GetInt("LogFile", "MessageToErrorFile", 0) == 0) return 1;
    const std::string name = p.GetString("LogFile", "ErrorFile", "");
    const std::string file = logFileInLayoutFolder(path, name);
    std::ofstream out;
    // Each load starts the log afresh; AppendToLog later adds to the same file.
    if (!file.empty()) out.open(file, std::ios::trunc | std::ios::binary);
    if (!out.is_open() || !out) {
        ctx->logFlag = 0;
        ctx->logPath.clear();
        ShowEngineMessage(kLevelError, "Cannot append log file " + name);
        return 1;
    }
    std::time_t now = std::time(nullptr);
    char when[64] = "";
    // The format ends the line itself; if the time cannot be converted, the header goes out
    // without it.
    if (const std::tm* t = std::localtime(&now)) std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y\n", t);
    out << "\n Cell Simulation  File: " << path << ", Time: " << when;
    ctx->logPath = file;
    ctx->logFlag = 1;
    return 1;
}

int SaveLayout(const std::string& path)
{
    SimContext* ctx = currentSimContext();
    if (!ctx) return 0;
    ctx->objectRecordCounter = 0;
    const int kind = SetLayoutPath(*ctx, path);
    if (kind == 0) return 0;
    plat::ProfileBatch b;
    ctx->scene->forEachClump([&](gfx::Clump& c) {
        const WyObjectData* r = recordOf(&c);
        // Conveyors are written by saveConveyors below, and stations are left out of the object
        // list. Skipped clumps take no number, so the keys run from OB1 up to Count without gaps.
        if (!r || r->isType("CNV") || r->isType("STATION")) return;
        ++ctx->objectRecordCounter;
        // Place and angle are taken from the clump as it stands now, so moves made since loading
        // are saved.
        b.WriteString("Objects", format("OB%ld", ctx->objectRecordCounter),
                      FormatObjectLine(*r, c.worldOrigin(), GetClumpJointAngle(c)));
    });
    // Count also bounds what is read back: after saving 3 objects over a file that had 5,
    // LoadSetupLayout passes over any OB4 and OB5 still there.
    b.WriteString("Objects", "Count", std::to_string(ctx->objectRecordCounter));
    b.WriteString("General", "FloorSize", fixedText(ctx->floorX, 2) + " " + fixedText(ctx->floorZ, 2));
    b.WriteString("General", "BackdropTexture", ctx->environment.backdrop.texture);
    b.WriteString("General", "FloorTexture", ctx->environment.floor.texture);
    b.WriteString("General", "LandTexture", ctx->environment.land.texture);
    b.WriteString("General", "WallTexture", ctx->environment.wall.texture);
    cameraRect(b, *ctx);
    cameraKeys(b, "Camera", ctx->mainView);
    // If the keys cannot be written, the conveyors are not saved either.
    if (!plat::Profile(path).Apply(b)) return 0;
    ctx->cell->saveConveyors(*ctx, path);
    return 1;
}

// Updates the context's layout file, with each extra view under the section ResetWorld reads it
// from.
int SaveCameraPos()
{
    SimContext* ctx = currentSimContext();
    if (!ctx) return 0;
    plat::ProfileBatch b;
    cameraRect(b, *ctx);
    cameraKeys(b, "Camera", ctx->mainView);
    for (std::size_t i = 0; i < ctx->extraViews.size(); ++i)
        cameraKeys(b, format("Camera%d", int(i + 1)), ctx->extraViews[i]);
    return plat::Profile(ctx->layoutPath).Apply(b) ? 1 : 0;
}

// Section "Home" with two extra views gives Home, Home1 and Home2; an empty name falls back to
// "Camera". Window position and size are not written here.
int SaveCameraPosExt(const std::string& section)
{
    SimContext* ctx = currentSimContext();
    if (!ctx) return 0;
    const std::string name = section.empty() ? "Camera" : section;
    plat::ProfileBatch b;
    cameraKeys(b, name, ctx->mainView);
    for (std::size_t i = 0; i < ctx->extraViews.size(); ++i)
        cameraKeys(b, name + std::to_string(i + 1), ctx->extraViews[i]);
    return plat::Profile(ctx->layoutPath).Apply(b) ? 1 : 0;
}

}  // namespace sim3d
