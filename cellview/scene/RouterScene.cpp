/*
 * Puts the fixture and the stock chosen in the program INI into the router's loaded 3D cell. The
 * stock offsets are copied to the cell file beforehand; after the load BuildRouterViseScene hangs
 * a fixture on the table, with the clamps around it for types 0 and 1. SetupRouterStockScene then
 * finds that fixture by its tag and places the stock on it, so it has to run second: without a
 * fixture no stock is placed. Each step reads the INI afresh, and the tags in the scene are what
 * links them.
 */
#include "cellview/scene/RouterScene.h"

#include "cellview/scene/SceneColor.h"
#include "cellview/scene/SceneParts.h"
#include "cellview/scene/StepClampPose.h"
#include "verify/StockSettings.h"

#include "platform/Profile.h"
#include "platform/Trace.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"

#include <cmath>
#include <string>

using sceneparts::TurnThenMove;

namespace {

constexpr float kPlaceOffsetX = 0.020447f;  // a place's stud stands this far from the place's mark

// The key of one place's value: 3 and "Angle" give "Clamp3Angle".
std::string PlaceKey(int n, const char* name) { return "Clamp" + std::to_string(n) + name; }

// The stud of a step clamp place, with the second disc where its nut seats.
gfx::ClumpPtr Stud(float length)
{
    // The lone vertex is set before the move down, at the clump's origin, which stays the level
    // the clamp parts are placed from; the stud itself begins 10 mm below it.
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    m.translate({0, -0.01f, 0});
    m.setSurface(0.6f, 0.3f, 0.2f);
    m.setColor(0.5f, 0.5f, 0.5f);
    m.cylinder(length, 0.0048f, 0.0048f, 16);
    m.disc(length, 0.0048f, 16);
    m.disc(0, -0.0048f, 16);
    m.translate({0, 0.014f, 0});
    m.disc(0, -0.0048f, 16);
    return m.endClump();
}

// The verify-reset program runs while the stock is set up: ended however the set-up ends.
struct VerifyResetRun {
    explicit VerifyResetRun(int reset) { CellScene::RunVerifyReset(true, reset); }
    ~VerifyResetRun() { CellScene::RunVerifyReset(false, 0); }
};

}  // namespace

bool WriteCellConfig(const std::filesystem::path& programIni, const std::filesystem::path& cellFile)
{
    const plat::Profile settings(programIni);
    plat::ProfileBatch batch;
    for (const char* key : {"ViseX", "ViseY"}) batch.WriteString("General", key, settings.GetString("Graphic", key, ""));
    return plat::Profile(cellFile).Apply(batch);
}

double GripOpening(double stockTop, bool closed)
{
    // The limit of 38.1 mm also keeps the arcsine in GripArmAngle within its range, as 0.0381 /
    // 0.056 is about 0.68.
    return !closed || stockTop > 0.0381 ? 0 : stockTop;
}

double GripArmAngle(double opening)
{
    // The opening is the side opposite the angle in a triangle whose longest side is 0.056: an
    // opening of 0.028 gives asin(0.5), 30 degrees.
    return std::asin(opening / 0.056) / kSceneRadiansPerDegree;
}

int RouterScene::BuildRouterViseScene()
{
    const sceneparts::FixturePlace place = sceneparts::ReadFixturePlace(scene_.ProgramIni());
    const int type = place.type;
    gfx::Clump* table = scene_.Part(routertag::kTable);
    if (!table) {
        plat::trace("the router's cell has no table (tag 4): no fixture built");
        return 0;
    }
    float vx = place.x, vy = place.y, angle = place.angle;
    const ProfileVector& stock = place.stock;
    // The old fixture goes before the type is looked at, so types 3 and 4, or a jig that cannot be
    // read, leave the table without one.
    sceneparts::DestroyAllTagged(table, routertag::kFixture);
    float jx = 0, jz = 0;
    gfx::ClumpPtr fixture;
    switch (type) {
    case 0:
    case 1: {
        fixture = sceneparts::Anchor();
        const double a = angle * kSceneRadiansPerDegree;
        // Moves the anchor from the corner of the turned stock's bounding box to its centre. A
        // stock of 0.2 by 0.1 adds 0.1 to vx and 0.05 to vy at 0 degrees, and 0.05 and 0.1 at 90.
        vx += float(std::fabs(std::cos(a) * stock[0] / 2) + std::fabs(std::sin(a) * stock[1] / 2));
        vy += float(std::fabs(std::sin(a) * stock[0] / 2) + std::fabs(std::cos(a) * stock[1] / 2));
        BuildRouterClampScene(*table, type);
        break;
    }
    case 2:
        fixture = sceneparts::Wrapped("CO2CarJig.rwx");
        if (!fixture) {
            plat::trace("the car jig's shape cannot be read: no fixture built");
            return 0;
        }
        // The jig stands only in quarter turns, each with its own offset because the joint turns
        // it about its origin. Another angle, 45 for instance, is taken as 0.
        if (angle == 180) {
            jx = 0.203f, jz = 0.019f;
        } else if (angle == 90) {
            jx = 0.019f, jz = 0.203f;
        } else if (angle == 270) {
            jx = 0.095f, jz = 0.203f;
        } else {
            jx = 0.203f, jz = 0.095f;
            angle = 0;
        }
        break;
    default: return 0;  // 3 and 4: no fixture on the table
    }
    fixture->setTag(routertag::kFixture);
    gfx::Clump* placed = table->addChild(std::move(fixture));
    // The INI's x runs along the table's z and its y along x, hence the swap. With both offsets 0
    // and the 0.2 by 0.1 stock unturned, the anchor lands at x = 0.05 - 0.404876 = -0.354876 and z
    // = 0.1 - 0.303276 = -0.203276.
    placed->setJoint(TurnThenMove(sceneparts::kUpAxis, angle, {vy + jz - 0.404876f, 0.00635f, vx + jx - 0.303276f}));
    return 1;
}

void RouterScene::BuildRouterClampScene(gfx::Clump& table, int kind)
{
    // Goes through the places in order and builds those whose "Show" is not 0; a missing key means
    // hidden. A missing "IsClosed" means closed.
    const plat::Profile settings(scene_.ProgramIni());
    ProfileVector stock, spacer;
    ReadStockSettings(settings, stock, spacer, true);
    const double stockTop = stock[2] + spacer[2];
    const char* section = kind == 0 ? "StepClamps" : "GripClamps";
    for (int i = 1; i <= routertag::kPlaces; ++i) {
        if (settings.GetInt(section, PlaceKey(i, "Show"), 0) == 0) continue;
        const float angle = float(sceneparts::SettingReal(settings, section, PlaceKey(i, "Angle"), 0));
        const bool closed = settings.GetInt(section, PlaceKey(i, "IsClosed"), 1) != 0;
        ProfileVector at{};
        GetProfileVector(settings, section, PlaceKey(i, "Pos"), at, nullptr);
        const gfx::Matrix placement =
            TurnThenMove(sceneparts::kUpAxis, angle, {float(at[0]) + kPlaceOffsetX, float(at[1]), float(at[2])});
        if (kind == 0) {
            StepClampInput in;
            in.clampSize = settings.GetInt(section, PlaceKey(i, "Clamp"), 0);
            in.blockSize = settings.GetInt(section, PlaceKey(i, "Block"), 0);
            in.shift = sceneparts::SettingReal(settings, section, PlaceKey(i, "Shift"), 0);
            in.closed = closed;
            in.stockTop = stockTop;
            // A size without a pose skips this place only, and it is checked before the sizes go
            // into file names. An unreadable shape further down ends the whole run instead.
            const std::optional<StepClampPose> pose = PoseStepClamp(in, kRouterCellPose);
            if (!pose) {
                plat::trace("router step clamp " + std::to_string(i) + " has a clamp or block size the kit has not: left out");
                continue;
            }
            gfx::ClumpPtr stud = Stud(float(pose->stud));
            // Sizes are stored from 0 and the files numbered from 1: size 0 reads StepClamp1.rwx.
            gfx::ClumpPtr clamp = gfx::readShape("StepClamp" + std::to_string(in.clampSize + 1) + ".rwx");
            gfx::ClumpPtr block = gfx::readShape("StepBlock" + std::to_string(in.blockSize + 1) + ".rwx");
            gfx::ClumpPtr nut = gfx::readShape("ClampingNut.rwx");
            if (!stud || !clamp || !block || !nut) {
                plat::trace("a step clamp shape cannot be read: the router's later clamps are not built");
                return;
            }
            stud->setTag(i);
            // Clamp, block and nut become children of the stud, so their joints are measured from
            // its axis and the place's angle turns them all together. The nut's height is the
            // clamp's plus the clamp's thickness.
            gfx::Clump* s = table.addChild(std::move(stud));
            s->setJoint(placement);
            const float h = float(pose->along), v = float(pose->up), u = float(pose->slot);
            clamp->setTag(routertag::kStepClamp);
            s->addChild(std::move(clamp))->setJoint(TurnThenMove(sceneparts::kZAxis, float(pose->tilt), {-(h + u), v, 0}));
            block->setTag(routertag::kStepBlock);
            s->addChild(std::move(block))->setJoint(gfx::Matrix::translation({-u, 0, 0}));
            nut->setTag(routertag::kClampNut);
            s->addChild(std::move(nut))->setJoint(TurnThenMove(sceneparts::kUpAxis, 10, {0, v + float(pose->thickness), 0}));
        } else {
            gfx::ClumpPtr mount = sceneparts::Anchor();
            // Mounts get the tags 201 to 249, clear of the fixture's 200.
            mount->setTag(routertag::kFirstGripMount + i);
            gfx::Clump* placed = table.addChild(std::move(mount));
            placed->setJoint(placement);
            gfx::ClumpPtr clamp = gfx::readShape("GripClamp.rwx");
            // The empty mount stays on the table, and the next places are still tried.
            if (!clamp) continue;
            gfx::Clump* grip = placed->addChild(std::move(clamp));
            const double w = GripOpening(stockTop, closed);
            const float g = float(GripArmAngle(w));
            // One arm turns against the other two by the same angle, and the pad moves by half the
            // opening. For a stock top of 0.028 that is -30 and 30 degrees and 0.014; an open
            // clamp gets 0 throughout.
            if (gfx::Clump* arm = grip->findTagged(routertag::kGripArm)) arm->setJoint(gfx::Matrix::rotation(sceneparts::kZAxis, -g));
            for (int tag : {routertag::kGripArmLeft, routertag::kGripArmRight})
                if (gfx::Clump* arm = grip->findTagged(tag)) arm->setJoint(gfx::Matrix::rotation(sceneparts::kZAxis, g));
            if (gfx::Clump* pad = grip->findTagged(routertag::kGripPad)) pad->setJoint(gfx::Matrix::translation({float(w / 2), 0, 0}));
        }
    }
}

void RouterScene::SetupRouterStockScene(int reset)
{
    if (scene_.Edition() == 0) return;
    // Made after the edition check, so edition 0 starts no run. It lives to the end of the
    // function, so sceneReady is still called within the run.
    const VerifyResetRun verifyReset(reset);
    if (!sim3d::recordOf(scene_.Machine())) return;
    const plat::Profile settings(scene_.ProgramIni());
    ProfileVector stock, spacer;
    const int color = ReadStockSettings(settings, stock, spacer, true);
    const int type = settings.GetInt("Graphic", "ViseType", 0);
    const float partOffset = float(sceneparts::SettingReal(settings, "Graphic", "PartOffset", 0) / 1000);
    // The router's table runs across the scene: the stock's length lies along z.
    const float x = float(stock[1]), y = float(stock[0]), h = float(stock[2]), sh = float(spacer[2]);
    // The old spacer goes even when nothing new is placed below.
    if (gfx::Clump* oldSpacer = scene_.Part(401)) gfx::Clump::destroy(oldSpacer);
    gfx::Clump* fixture = scene_.Part(routertag::kFixture);
    gfx::Vec3 offset;
    bool placed = fixture != nullptr;
    if (placed) {
        switch (type) {
        case 0:
        // The anchor already stands at the stock's centre in plan, so only half the height is
        // added.
        case 1: offset = {0, h / 2, 0}; break;
        case 2: {
            // Half the length is added so that one end of the stock stays at z = -0.153 in the
            // jig: a length of 0.3 puts the centre at -0.003.
            offset = {partOffset - 0.0725f, 0.0425f, y / 2 - 0.153f};
            // Without the jig's turning part no stock is placed. A stored count of -1 becomes 3
            // quarters, a turn of -270 degrees; the joint is replaced, so repeated resets do not
            // add up.
            gfx::Clump* turn = scene_.Part(routertag::kJigTurn);
            // Quarter turns of the jig, whatever the sign or size of the stored count.
            const int quarters = ((settings.GetInt("Graphic", "JigPos", 0) % 4) + 4) % 4;
            if (turn)
                turn->setJoint(gfx::Matrix::rotation(sceneparts::kZAxis, -90.0f * float(quarters)));
            else
                placed = false;
            break;
        }
        case 3:
        case 4: break;
        default: placed = false; break;
        }
    }
    // The stock's length runs along the table, across the scene.
    if (placed) scene_.PlaceWorkpiece(*fixture, {x, h, y}, sh, offset, color);
    // Runs whether or not the stock was placed; with no workpieceShown callback the workpiece is
    // shown.
    scene_.ShowWorkpiece(scene_.workpieceShown ? scene_.workpieceShown() : true);
    if (scene_.sceneReady) scene_.sceneReady();
}
