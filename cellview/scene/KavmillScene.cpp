/*
 * Builds the changeable parts of the mill's 3D cell from the program's settings: the fixture on
 * the table, the holder on the spindle head and the tool changer's carousel. BuildViseScene picks
 * the fixture by type and calls BuildClampKitScene for type 0 and BuildManualViseClamps for type
 * 1; BuildAtcScene has one path with the changer and one without. Both first destroy by tag what
 * an earlier call built, so they can run again after a setting changes. New clumps are handed to
 * their parent and then placed through the pointer addChild returns. Lengths are in metres, with y
 * up.
 */
#include "cellview/scene/KavmillScene.h"

#include "cellview/scene/SceneParts.h"
#include "cellview/scene/StepClampPose.h"
#include "verify/StockSettings.h"

#include "core/context/MachineContext.h"
#include "core/toolchanger/ToolChanger.h"
#include "platform/Profile.h"
#include "platform/Trace.h"

#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"

#include <cmath>
#include <string>

using sceneparts::TurnThenMove;

namespace {

constexpr float kTableTop = 0.2245f;
constexpr float kTableX0 = -0.079375f;  // position 0 along the table
constexpr float kTableZ0 = 0.219f;      // the table's middle line

// The set's number goes in the middle: SetKey("Show", 1) gives "Clamp1Show", and SetKey("Clamp",
// 2) gives "Clamp2Clamp".
std::string SetKey(const char* name, int n) { return "Clamp" + std::to_string(n) + name; }

void Paint(gfx::Modeller& m, gfx::Color color, gfx::Vec3 surface = {0.6f, 0.3f, 0.2f})
{
    m.setSurface(surface.x, surface.y, surface.z);
    m.setColor(color.r, color.g, color.b);
}

// A 16-sided cylinder with the discs named: top at its height, bottom facing down; 0 leaves a disc out.
void Cylinder(gfx::Modeller& m, float height, float bottom, float top, float topDisc, float bottomDisc)
{
    m.cylinder(height, bottom, top, 16);
    if (topDisc != 0) m.disc(height, topDisc, 16);
    // Callers pass this radius as a negative number, which is what turns the disc's face down.
    if (bottomDisc != 0) m.disc(0, bottomDisc, 16);
}

// The small yellow tool anchor that tools hang below.
gfx::ClumpPtr ToolAnchor(int tag)
{
    gfx::Modeller m;
    m.beginClump();
    m.setClumpTag(tag);
    Paint(m, {1, 1, 0});
    Cylinder(m, 0.001f, 0.0005f, 0.0005f, 0.0005f, -0.0005f);
    return m.endClump();
}

// The holder of the spindle with the tool changer: a flange with the changer's grip under it.
gfx::ClumpPtr ChangerSpindleHolder()
{
    gfx::Modeller m;
    m.beginClump();
    m.setLightSampling(2);
    Paint(m, {0.5f, 0.5f, 0.5f});
    Cylinder(m, 0.005f, 0.037f, 0.037f, 0.037f, -0.037f);
    // Translations add up. The grip starts 0.018 below the flange; its 0.002 cone and 0.016 body
    // together reach back to 0, the flange's underside, so a change to one of the three needs the
    // others adjusted.
    m.translate({0, -0.018f, 0});
    Paint(m, {0.5f, 0.5f, 0.5f}, {0.6f, 0.5f, 0.4f});
    Cylinder(m, 0.002f, 0.019f, 0.021f, 0, -0.019f);
    m.translate({0, 0.002f, 0});
    Cylinder(m, 0.016f, 0.021f, 0.021f, 0, -0.021f);
    return m.endClump();
}

// The holder of the spindle without the tool changer; its height over the head's origin by "ToolHolder".
gfx::ClumpPtr ManualSpindleHolder(int holder, float& height)
{
    gfx::Modeller m;
    m.beginClump();
    m.setGeometrySampling(4);
    m.setLightSampling(2);
    m.setSurface(0.6f, 0.3f, 0.2f);
    m.vertex({0, 0, 0});
    // The holder is stacked from its lower end: each call lifts the origin for all that follows.
    // The stack and `height` belong together: the flange's underside comes to 0.4362 + 0.080 =
    // 0.5162 for holder 0 and 0.498 + 0.019 = 0.517 for holder 1, close to the 0.5165 used with
    // the changer.
    auto up = [&m](float by) { m.translate({0, by, 0}); };
    const gfx::Vec3 shiny{0.6f, 0.5f, 0.4f};
    if (holder == 0) {  // quick-change tooling
        height = 0.4362f;
        Paint(m, {0.2f, 0.2f, 0.2f});
        Cylinder(m, 0.004f, 0.009f, 0.016f, 0, -0.009f);
        up(0.004f);
        Cylinder(m, 0.015f, 0.016f, 0.016f, 0.016f, 0);
        up(0.015f);
        Cylinder(m, 0.002f, 0.01f, 0.01f, 0, 0);
        m.setLightSampling(1);
        up(0.002f);
        Cylinder(m, 0.004f, 0.017f, 0.023f, 0, -0.017f);
        up(0.004f);
        Cylinder(m, 0.018f, 0.023f, 0.023f, 0.023f, 0);
        m.setLightSampling(2);
        Paint(m, {0.3f, 0.3f, 0.3f}, shiny);
        up(0.018f);
        Cylinder(m, 0.02f, 0.016f, 0.016f, 0, 0);
        Paint(m, {0.2f, 0.2f, 0.2f});
        // The wider band sits around the neck just drawn, from 0.005 to 0.015 of its 0.02 height.
        // The lift of 0.015 after it completes the 0.02, so the next piece starts at the neck's
        // top.
        up(0.005f);
        Cylinder(m, 0.01f, 0.019f, 0.019f, 0.019f, -0.019f);
        up(0.015f);
        Paint(m, {0.5f, 0.5f, 0.5f}, shiny);
        Cylinder(m, 0.002f, 0.019f, 0.021f, 0, -0.019f);
        up(0.002f);
        Cylinder(m, 0.015f, 0.021f, 0.021f, 0, -0.021f);
        up(0.015f);
        Paint(m, {0.5f, 0.5f, 0.5f});
        Cylinder(m, 0.005f, 0.037f, 0.037f, 0.037f, -0.037f);
    } else if (holder == 1) {  // manual tool holding in an R8 collet
        height = 0.498f;
        m.setLightSampling(1);
        Paint(m, {0.4f, 0.4f, 0.4f});
        Cylinder(m, 0.003f, 0.005f, 0.016f, 0, -0.005f);
        up(0.003f);
        m.setLightSampling(2);
        Paint(m, {0.5f, 0.5f, 0.5f}, shiny);
        Cylinder(m, 0.002f, 0.019f, 0.021f, 0, -0.019f);
        up(0.002f);
        Cylinder(m, 0.014f, 0.021f, 0.021f, 0, -0.021f);
        up(0.014f);
        Paint(m, {0.5f, 0.5f, 0.5f});
        Cylinder(m, 0.005f, 0.037f, 0.037f, 0.037f, -0.037f);
    } else {
        height = 0;  // no holder: only the vertex, at the head's origin
    }
    return m.endClump();
}

}  // namespace

int KavmillScene::BuildViseScene()
{
    // The result is 1 once a fixture is placed, and 0 without a table, for an unknown type or for
    // a shape that cannot be read. In the last two cases the former fixture is already gone.
    const sceneparts::FixturePlace place = sceneparts::ReadFixturePlace(scene_.ProgramIni());
    const int type = place.type;
    gfx::Clump* table = scene_.Part(kavtag::kTable);
    if (!table) {
        plat::trace("the Kavmill's cell has no table (tag 12): no fixture built");
        return 0;
    }
    float vx = place.x, vy = place.y, angle = place.angle;
    const ProfileVector& stock = place.stock;
    const float sx = float(stock[0]), sy = float(stock[1]);
    // The parts of all fixture types are cleared, not just those of the type to be built, so a
    // change from the clamp kit to a vise leaves no studs behind. The six stud tags are ten apart,
    // the six hold-down tags one apart.
    sceneparts::DestroyAllTagged(table, kavtag::kFixture);
    for (int i = 0; i < 6; ++i) sceneparts::DestroyAllTagged(table, kavtag::kFirstStud + 10 * i);
    for (int n = 0; n < 6; ++n) sceneparts::DestroyAllTagged(table, kavtag::kFirstHoldDown + n);

    float dx = 0, dz = 0;
    gfx::ClumpPtr fixture;
    switch (type) {
    case 0: {
        fixture = sceneparts::Anchor();
        // Degrees to radians. The sum below is half the width along x of the turned stock: with
        // stock 0.1 by 0.05 it is 0.05 at 0 degrees, 0.025 at 90 and about 0.053 at 45. Adding it
        // moves the fixture's origin from the stock's edge to its middle.
        const double a = angle * 0.0174532;
        // The turned stock's corner stays at the offset.
        vx += float(std::fabs(std::cos(a) * sx / 2) + std::fabs(std::sin(a) * sy / 2));
        BuildClampKitScene(*table);
        break;
    }
    case 1:
        fixture = sceneparts::Wrapped("ManualVise.rwx");
        if (angle == 90 || angle == 270) {
            dx = 0.095f;
        } else {
            // The manual vise stands at quarter turns; another angle, such as 45, is taken as 0.
            if (angle != 0 && angle != 180) angle = 0;
            dx = 0.0365f;
            dz = 0.015625f;
        }
        // Takes the same x and the same corrected angle as the vise's own joint at the end of this
        // method. The two must stay equal, or the clamps part from the base plate.
        if (fixture) BuildManualViseClamps(*table, vx + dx + kTableX0, angle);
        break;
    case 2:
        fixture = sceneparts::Wrapped("PneuVise.rwx");
        dx = 0.139f;
        if (fixture) {
            if (gfx::Clump* jaw = fixture->findTagged(201)) jaw->setJoint(gfx::Matrix::translation({-0.125f, 0, 0}));
            if (gfx::Clump* jaw = fixture->findTagged(202)) jaw->setJoint(gfx::Matrix::translation({0, 0, 0.08f}));
        }
        break;
    case 3: fixture = sceneparts::Wrapped("PneuViseSingle.rwx"); break;
    case 4: {
        fixture = sceneparts::Wrapped("ClampingKit.rwx");
        dx = 0.0157f;
        if (!fixture) break;
        // Used from its other side the kit's clamps are the other three of the six keys.
        const bool reversed = angle == 180;
        // Angles other than 180 count as 0 for this kit.
        if (!reversed) angle = 0;
        // The shape has three clamps, tagged 210, 220 and 230. They follow keys 1, 3 and 5, or 6,
        // 4 and 2 when reversed, so tag 210 then obeys "Clamp6".
        const int keys[3] = {reversed ? 6 : 1, reversed ? 4 : 3, reversed ? 2 : 5};
        // Stock longer than 0.0145 pushes the clamps back by the excess: 0.05 gives -0.0355.
        // Shorter stock leaves them where the shape has them.
        const float shift = sx > 0.0145f ? 0.0145f - sx : 0;
        const plat::Profile settings(scene_.ProgramIni());
        for (int k = 0; k < 3; ++k) {
            gfx::Clump* clamp = fixture->findTagged(210 + 10 * k);
            if (!clamp) continue;
            // Without settings one clamp stays: key 5 (tag 230) in the normal position, key 6 (tag
            // 210) when reversed.
            const int fallback = keys[k] >= 5 ? 1 : 0;
            if (settings.GetInt("Graphic", "Clamp" + std::to_string(keys[k]), fallback) == 0)
                gfx::Clump::destroy(clamp);
            else
                clamp->setJoint(gfx::Matrix::translation({shift, 0, 0}));
        }
        // The stock's Y offset moves the kit's jaw, not the kit.
        if (reversed) vy = -vy;
        // The jaw goes to one side or the other by the sign of the offset. With a stock width of
        // 0.1, an offset of 0.01 gives 0.05 - 0.01 + 0.006 = 0.046 and an offset of -0.01 gives
        // -0.046; zero counts as positive.
        const float w = vy >= 0 ? sy / 2 - vy + 0.006f : -vy - sy / 2 - 0.006f;
        if (gfx::Clump* jaw = fixture->findTagged(202)) jaw->setJoint(gfx::Matrix::translation({0, 0, w}));
        // Cleared after the jaw has used it, so that the joint set below keeps the kit on the
        // table's middle line.
        vy = 0;
        break;
    }
    default:
        plat::trace("Kavmill fixture type " + std::to_string(type) + " is none the cell knows: no fixture built");
        return 0;
    }
    if (!fixture) {
        plat::trace("the Kavmill's fixture shape of type " + std::to_string(type) + " cannot be read");
        return 0;
    }
    fixture->setTag(kavtag::kFixture);
    gfx::Clump* placed = table->addChild(std::move(fixture));
    // A positive Y offset lowers z: 0.01 puts the fixture at z 0.209 before dz. dx and dz make up
    // for where each shape has its origin.
    placed->setJoint(TurnThenMove(sceneparts::kUpAxis, angle, {vx + dx + kTableX0, kTableTop, kTableZ0 - vy + dz}));
    return 1;
}

void KavmillScene::BuildClampKitScene(gfx::Clump& table)
{
    const plat::Profile settings(scene_.ProgramIni());
    ProfileVector stock, spacer;
    ReadStockSettings(settings, stock, spacer, true);
    // The clamps press on the stock's top, which a spacer under it raises.
    const double stockTop = stock[2] + spacer[2];
    for (int i = 0; i < 6; ++i) {
        const int n = i + 1;
        if (settings.GetInt("Graphic", SetKey("Show", n), 0) == 0) continue;
        StepClampInput in;
        // Sizes count from 0 in the settings and from 1 in the shape names: clamp size 0 reads
        // "StepClamp1.rwx", and the default block size 1 reads "StepBlock2.rwx".
        in.clampSize = settings.GetInt("Graphic", SetKey("Clamp", n), 0);
        in.blockSize = settings.GetInt("Graphic", SetKey("Block", n), 1);
        in.closed = settings.GetInt("Graphic", SetKey("IsClosed", n), 1) != 0;
        in.shift = sceneparts::SettingReal(settings, "Graphic", SetKey("Shift", n), 0);
        in.stockTop = stockTop;
        const float angle = float(sceneparts::SettingReal(settings, "Graphic", SetKey("Angle", n), 0));
        const float pos = float(sceneparts::SettingReal(settings, "Graphic", SetKey("Pos", n), 0));
        const std::optional<StepClampPose> pose = PoseStepClamp(in, kKavmillCellPose);
        // A size without a pose costs this set alone, while a shape that cannot be read further
        // down ends the whole loop.
        if (!pose) {
            plat::trace("step clamp set " + std::to_string(n) + " has a clamp or block size the kit has not: left out");
            continue;
        }
        gfx::Modeller m;
        m.beginClump();
        m.vertex({0, 0, 0});
        // The stud begins 0.01 under its clump's origin, and the origin is later put at about the
        // table's top, so that much of it stands in the slot.
        m.translate({0, -0.01f, 0});
        Paint(m, {0.5f, 0.5f, 0.5f});
        const float stud = float(pose->stud);
        Cylinder(m, stud, 0.0048f, 0.0048f, 0.0048f, -0.0048f);
        gfx::ClumpPtr studModel = m.endClump();
        gfx::ClumpPtr clamp = gfx::readShape("StepClamp" + std::to_string(in.clampSize + 1) + ".rwx");
        gfx::ClumpPtr block = gfx::readShape("StepBlock" + std::to_string(in.blockSize + 1) + ".rwx");
        gfx::ClumpPtr tee = gfx::readShape("TeeNut.rwx");
        gfx::ClumpPtr nut = gfx::readShape("ClampingNut.rwx");
        // Checked before anything is hung on the table, so no set is left half built. Sets
        // finished earlier stay.
        if (!studModel || !clamp || !block || !tee || !nut) {
            plat::trace("a step clamp shape cannot be read: the kit's later sets are not built");
            return;
        }
        studModel->setTag(kavtag::kFirstStud + 10 * i);
        // The stud is the parent of the set's other four parts: placing it places them, and their
        // joints below are relative to it.
        gfx::Clump* s = table.addChild(std::move(studModel));
        const float h = float(pose->along), v = float(pose->up), u = float(pose->slot);
        clamp->setTag(211 + i);
        s->addChild(std::move(clamp))->setJoint(TurnThenMove(sceneparts::kZAxis, float(pose->tilt), {-(h + u), v, 0}));
        block->setTag(221 + i);
        s->addChild(std::move(block))->setJoint(gfx::Matrix::translation({-u, 0, 0}));
        tee->setTag(231 + i);
        gfx::Clump* teeNut = s->addChild(std::move(tee));
        nut->setTag(241 + i);
        // The nut rests on the clamp, one clamp thickness above the clamp's own height.
        s->addChild(std::move(nut))->setJoint(TurnThenMove(sceneparts::kUpAxis, 10, {0, v + float(pose->thickness), 0}));
        // Sets 1 and 2 at the back, 5 and 6 at the front; the second of a pair faces the first.
        const float row = i < 2 ? -0.054f : (i < 4 ? 0.0f : 0.054f);
        // With an angle of 0, sets 1, 3 and 5 head to 0 and sets 2, 4 and 6 to 180.
        const float heading = i % 2 == 0 ? angle : angle + 180;
        // "Pos" is in millimetres from position 0 of the table: 100 gives x = 0.1 - 0.079375 =
        // 0.020625.
        s->setJoint(TurnThenMove(sceneparts::kUpAxis, heading, {pos / 1000 + kTableX0, 0.224384f, 0.219075f + row}));
        // The tee nut stays square to the table's slot.
        teeNut->setJoint(gfx::Matrix::rotation(sceneparts::kUpAxis, -heading));
    }
}

void KavmillScene::BuildManualViseClamps(gfx::Clump& table, float viseX, float angle)
{
    // The vise's base plate, in its own frame: x -0.085 to 0.085, z -0.085 to 0.155, 0.016 high. Its ends along
    // the table by the angle (a quarter turn takes its z along the table's x, a half turn mirrors).
    constexpr float kPlateX = 0.085f, kPlateBack = -0.085f, kPlateFront = 0.155f;
    float left = -kPlateX, right = kPlateX;
    // Expects an angle of 0, 90, 180 or 270, as the caller ensures. At 90 the ends are -0.085 and
    // 0.155, at 270 they are -0.155 and 0.085; at 0 and 180 the plate is symmetric along x.
    if (angle == 90) {
        left = kPlateBack, right = kPlateFront;
    } else if (angle == 270) {
        left = -kPlateFront, right = -kPlateBack;
    }
    constexpr float kRowOffset = 0.0188942f;  // the rear and front rows from the table's middle line
    const plat::Profile settings(scene_.ProgramIni());
    for (int n = 1; n <= 6; ++n) {
        if (settings.GetInt("Graphic", "Clamp" + std::to_string(n), n >= 5 ? 1 : 0) == 0) continue;
        // Read anew for each clamp, because the table takes over the clump.
        gfx::ClumpPtr clamp = gfx::readShape("ManualViseClamp.rwx");
        if (!clamp) {
            plat::trace("the manual vise's hold-down clamp shape cannot be read");
            return;
        }
        clamp->setTag(kavtag::kFirstHoldDown + n - 1);
        // The stud 5 mm off the plate's end, the clamp's nose (0.025 beyond the stud) on the plate.
        const bool leftEnd = n % 2 == 1;
        // Odd numbers stand at the left end, even ones at the right, turned by 180 so that the
        // nose points back to the plate. For a vise at x 0.1 and angle 0 the studs come to 0.01
        // and 0.19.
        const float x = viseX + (leftEnd ? left - 0.005f : right + 0.005f);
        // Clamps 1 and 2 form the rear row, 3 and 4 the middle one, 5 and 6 the front one.
        const float z = kTableZ0 + (n <= 2 ? -kRowOffset : n >= 5 ? kRowOffset : 0.0f);
        table.addChild(std::move(clamp))->setJoint(TurnThenMove(sceneparts::kUpAxis, leftEnd ? 0 : 180, {x, kTableTop, z}));
    }
}

void KavmillScene::BuildAtcScene()
{
    gfx::Clump* table = scene_.Part(kavtag::kTable);
    gfx::Clump* head = scene_.Part(kavtag::kSpindleHead);
    // Both parts are needed before anything is touched; without one of them the scene stays as it
    // was.
    if (!table || !head) return;
    // Cleared before the choice below, so that switching the changer off also takes away the
    // carousel and the sensor marker.
    sceneparts::DestroyAllTagged(head, kavtag::kSpindleHolder);
    sceneparts::DestroyAllTagged(head, kavtag::kSpindleAnchor);
    sceneparts::DestroyAllTagged(head, kavtag::kSensorMarker);
    sceneparts::DestroyAllTagged(table, kavtag::kCarousel);
    if (!IsAtcActive()) {
        const int holder = plat::Profile(scene_.ProgramIni()).GetInt("Graphic", "ToolHolder", 0);
        float height = 0;
        gfx::ClumpPtr model = ManualSpindleHolder(holder, height);
        if (!model) return;
        model->setTag(kavtag::kSpindleHolder);
        gfx::Clump* placed = head->addChild(std::move(model));
        // Another holder number has no body and no height, so its clump stays at the head's origin
        // and still carries the tool anchor.
        if (holder == 0 || holder == 1) placed->setJoint(gfx::Matrix::translation({0, height, 0.1155f}));
        if (gfx::ClumpPtr anchor = ToolAnchor(111)) placed->addChild(std::move(anchor));
        scene_.BuildToolModel();
        return;
    }
    gfx::ClumpPtr holder = ChangerSpindleHolder();
    if (!holder) return;
    holder->setTag(kavtag::kSpindleHolder);
    head->addChild(std::move(holder))->setJoint(gfx::Matrix::translation({0, 0.5165f, 0.1155f}));
    gfx::ClumpPtr anchor = sceneparts::Anchor();
    anchor->setTag(kavtag::kSpindleAnchor);
    // On the spindle's axis like the holder, 0.0603 below the holder's origin.
    head->addChild(std::move(anchor))->setJoint(gfx::Matrix::translation({0, 0.4562f, 0.1155f}));
    {
        gfx::Modeller m;
        m.beginClump();
        Paint(m, {1, 0, 0});
        Cylinder(m, 0.0005f, 0.002f, 0.002f, 0, -0.002f);
        gfx::ClumpPtr marker = m.endClump();
        if (!marker) return;
        marker->setTag(kavtag::kSensorMarker);
        // About 0.041 from the spindle's axis, so the marker, with its radius of 0.002, stays
        // clear of the flange's 0.037.
        head->addChild(std::move(marker))->setJoint(gfx::Matrix::translation({0.0405f, 0.51575f, 0.1225f}));
    }
    gfx::ClumpPtr carouselModel = sceneparts::Wrapped("ATC.rwx");
    if (!carouselModel) {
        plat::trace("the tool changer's carousel shape cannot be read");
        return;
    }
    const plat::Profile settings(scene_.ProgramIni());
    // The settings are in millimetres. As with the fixture, a positive Y is subtracted from z.
    const float atcX = float(sceneparts::SettingReal(settings, "Graphic", "AtcX", kCarouselHomeX) * 0.001);
    const float atcY = float(sceneparts::SettingReal(settings, "Graphic", "AtcY", 0) * 0.001);
    carouselModel->setTag(kavtag::kCarousel);
    gfx::Clump* carousel = table->addChild(std::move(carouselModel));
    carousel->setJoint(gfx::Matrix::translation({atcX - 0.025875f, kTableTop, kTableZ0 - atcY}));
    // Four stations 0.037 apart, even about the carousel's middle.
    constexpr float kStationX[4] = {-0.0555f, -0.0185f, 0.0185f, 0.0555f};
    for (int k = 1; k <= 4; ++k) {
        gfx::Clump* station = carousel->findTagged(300 + k);
        if (!station) continue;
        const gfx::Matrix seat = gfx::Matrix::translation({kStationX[k - 1], 0.1085f, -0.0605f});
        gfx::ClumpPtr stationHolder = sceneparts::Wrapped("ATCSpindle1.rwx");
        if (!stationHolder) return;
        // The tags by station k are 300 + k for the station, 100 + k for its holder, 110 + k for
        // the holder's tool anchor and 320 + k for the seat's mark. Other code finds the parts by
        // these numbers, so they must stay in step with celltag.
        stationHolder->setTag(100 + k);
        gfx::Clump* h = station->addChild(std::move(stationHolder));
        h->setJoint(seat);
        gfx::ClumpPtr stationAnchor = sceneparts::Anchor();
        stationAnchor->setTag(320 + k);
        // The mark shares the holder's seat but hangs from the station, so it keeps the place when
        // the holder is moved to another parent. The tool anchor hangs from the holder and goes
        // along with it.
        station->addChild(std::move(stationAnchor))->setJoint(seat);
        if (gfx::ClumpPtr toolAnchor = ToolAnchor(110 + k)) h->addChild(std::move(toolAnchor));
    }
    // Comes last, when the holders and their tool anchors are in place.
    scene_.PlaceToolModels();
}

void KavmillScene::SetTogglePart(int state)
{
    gfx::Clump* part = scene_.Part(kavtag::kToggle);
    if (!part) return;
    // State 0 turns the part to 30 degrees and other values turn it to -30. The joint is set
    // outright, so repeating a state changes nothing.
    part->setJoint(gfx::Matrix::rotation(sceneparts::kZAxis, state == 0 ? 30.0f : -30.0f));
    const MachineContext* context = GetMachineContext();
    // A missing context counts as not running. During a run the new position shows with the next
    // render made elsewhere.
    if (!(context && (context->flags.load() & kFlagRunning)) && scene_.render) scene_.render();
}
