/*
 * Builds up to six step clamp sets on a mill's table, even indexes reaching in from the left and
 * odd ones from the right. BuildSet makes a set from its sizes, shift and the stock's height and
 * ends in PlaceSet, which holds the values to their ranges and moves the set. When the stud is not
 * locked, SlideStud then uses the change since lastPosition to move the stud along the slot. Check
 * works on the finished models, so BuildAll has to follow a change of the stock.
 */
#include "cellview/setup/StepClampKitScene.h"

#include "cellview/scene/BoxTests.h"
#include "cellview/scene/SceneParts.h"
#include "cellview/scene/StepClampPose.h"

#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"

#include <algorithm>
#include <cmath>

namespace clampkit {

namespace {

// In metres, so 0.1 mm: the block's distance is read back from its joint, and rounding there may
// put it just outside the slot's ends.
constexpr double kKitSlack = 0.0001;

const char* const kPlaceNames[] = {"left rear", "right rear", "left middle", "right middle", "left front", "right front"};

gfx::Real Kr(double metres) { return gfx::Real(metres); }

// The parts of a set that may not touch the work or another set: stud, step clamp and step block.
std::array<gfx::Clump*, 3> SetParts(gfx::Clump* stud, int i)
{
    // The stud has to be there, but the other two may come back null, so callers test each part.
    return {stud, stud->findTagged(11 + i), stud->findTagged(21 + i)};
}

}  // namespace

const char* PlaceName(int index) { return index >= 0 && index < kPlaces ? kPlaceNames[index] : ""; }

// The sets stand in pairs, left and right sharing a row: 0 and 1 at -54 mm, 2 and 3 on the middle
// line, 4 and 5 at +54 mm.
double RowOffset(int index) { return index < 2 ? -0.054 : (index < 4 ? 0.0 : 0.054); }

clampsetup::PartRange KitPartRange(double lengthM, double widthM, double degrees)
{
    const float ex = float(clampsetup::HalfExtentX(lengthM, widthM, degrees));
    const float ey = float(clampsetup::HalfExtentY(lengthM, widthM, degrees));
    // X is held by the whole extent, as partX is the corner, but Y by half of it either side of 0,
    // as partY is the middle. A half extent of 30 mm leaves Y from 30 - kHalfSlot to kHalfSlot -
    // 30, and one larger than kHalfSlot turns the ends round, which makes the range empty.
    return {0, kTableLength - 2 * ex * 1000, ey * 1000 - kHalfSlot, kHalfSlot - ey * 1000};
}

StepClampKitScene::StepClampKitScene() : MillTableScene(kTableStart, kTableTop, KitPartRange, true)
{
    for (int i = 0; i < kPlaces; ++i) {
        StepClampSet& s = sets[std::size_t(i)];
        // Left sets start at position 0 and right ones at the table's far end. Both fields start
        // equal, so the first placing sees no movement to slide by.
        s.position = s.lastPosition = i % 2 == 0 ? 0 : kTableLength;
    }
}

StepClampKitScene::~StepClampKitScene() { DropModels(); }

void StepClampKitScene::DropFixtureModels()
{
    for (StepClampSet& s : sets) {
        if (gfx::Clump* model = gfx::Clump::fromHandle(s.model)) gfx::Clump::destroy(model);
        s.model = 0;
    }
}

void StepClampKitScene::BuildSet(int i)
{
    StepClampSet& s = sets[std::size_t(i)];
    if (gfx::Clump* old = gfx::Clump::fromHandle(s.model)) gfx::Clump::destroy(old);
    s.model = 0;
    gfx::Clump* table = Table();
    if (s.inUse && table) {
        StepClampInput in;
        in.clampSize = s.clampSize;
        in.blockSize = s.blockSize;
        in.stockTop = StockTop();
        // The shift goes into the pose here, so the joints below already contain it and nothing
        // has to be moved afterwards.
        in.shift = s.shift;
        const std::optional<StepClampPose> pose = PoseStepClamp(in, kKavmillDialogPose);
        if (!pose) return;
        s.slotStart = pose->slotStart;
        s.slotEnd = pose->slotEnd;
        // Makes the movement 0 for the PlaceSet at the end; otherwise a rebuild would slide the
        // stud once more.
        s.lastPosition = s.position;
        s.stud = pose->stud * 1000;
        gfx::Modeller m;
        m.beginClump();
        m.vertex({0, 0, 0});
        m.translate({0, -0.01f, 0});
        m.setSurface(0.6f, 0.3f, 0.2f);
        m.setColor(0.5f, 0.5f, 0.5f);
        const float stud = Kr(pose->stud);
        m.cylinder(stud, 0.0048f, 0.0048f, 16);
        m.disc(stud, 0.0048f, 16);
        m.disc(0, -0.0048f, 16);
        m.translate({0, 0.014f, 0});
        m.disc(0, -0.0048f, 16);
        gfx::ClumpPtr studModel = m.endClump();
        gfx::ClumpPtr clamp = gfx::readShape("StepClamp" + std::to_string(s.clampSize + 1) + "Ext.rwx");
        gfx::ClumpPtr block = gfx::readShape("StepBlock" + std::to_string(s.blockSize + 1) + "Ext.rwx");
        gfx::ClumpPtr tee = gfx::readShape("TeeNut.rwx");
        gfx::ClumpPtr nut = gfx::readShape("ClampingNut.rwx");
        // Nothing is added to the table until all five parts are there, so a missing shape leaves
        // the set without a model and its handle at 0.
        if (!studModel || !clamp || !block || !tee || !nut) return;
        // Studs take 10, 20 up to 60, and their parts 11 to 16, 21 to 26, 31 to 36 and 41 to 46,
        // so no two parts on the table share a tag.
        studModel->setTag(10 * (i + 1));
        gfx::Clump* placed = table->addChild(std::move(studModel));
        s.model = placed->handle();
        const float h = Kr(pose->along), v = Kr(pose->up), u = Kr(pose->slot);
        clamp->setTag(11 + i);
        placed->addChild(std::move(clamp))->setJoint(sceneparts::TurnThenMove(sceneparts::kZAxis, Kr(pose->tilt), {-(h + u), v, 0}));
        block->setTag(21 + i);
        placed->addChild(std::move(block))->setJoint(gfx::Matrix::translation({-u, 0, 0}));
        tee->setTag(31 + i);
        placed->addChild(std::move(tee));
        nut->setTag(41 + i);
        placed->addChild(std::move(nut))->setJoint(sceneparts::TurnThenMove(sceneparts::kUpAxis, 10, {0, v + Kr(pose->thickness), 0}));
    }
    // Also called for a set not in use, whose angle and position are still to be held to their
    // ranges.
    PlaceSet(i);
}

void StepClampKitScene::PlaceSet(int i)
{
    StepClampSet& s = sets[std::size_t(i)];
    s.angle = std::clamp(s.angle, -90.0, 90.0);
    s.position = std::clamp(s.position, 0.0, kTableLength);
    gfx::Clump* stud = gfx::Clump::fromHandle(s.model);
    if (!s.inUse || !stud) return;
    // A right set is the same model turned to face the other way: an angle of 10 gives a heading
    // of 190.
    const double heading = i % 2 == 0 ? s.angle : s.angle + 180;
    stud->setJoint(sceneparts::TurnThenMove(sceneparts::kUpAxis, Kr(heading),
                                            {Kr(s.position / 1000 - kTableStart), Kr(kTableTop), Kr(RowOffset(i))}));
    // The tee nut stays square to the table's slot whichever way the set is turned.
    if (gfx::Clump* tee = stud->findTagged(31 + i); tee && tee != stud)
        clampsetup::KeepSquareToTable(tee, stud, Table(), stud->worldOrigin());
    if (!lockStud) SlideStud(i);
    // Taken on after the slide has used the old value, so the next call measures from here. With
    // the stud locked it is kept up too, or unlocking would make up for all the moves since.
    s.lastPosition = s.position;
}

// The stud has just moved with the position; clamp and block are moved back by the same amount
// along the set, so unturned they stay where they were on the table while the stud travels in the
// slot.
void StepClampKitScene::SlideStud(int i)
{
    StepClampSet& s = sets[std::size_t(i)];
    gfx::Clump* stud = gfx::Clump::fromHandle(s.model);
    gfx::Clump* block = stud ? stud->findTagged(21 + i) : nullptr;
    gfx::Clump* clamp = stud ? stud->findTagged(11 + i) : nullptr;
    if (!block || !clamp || block == stud) return;
    const gfx::Vec3 o = block->joint().origin();
    const double d = std::sqrt(double(o.x) * o.x + double(o.y) * o.y + double(o.z) * o.z);
    double delta = (s.position - s.lastPosition) / 1000;
    // The right sets face the other way, so a move to larger positions takes their stud back
    // towards the slot's start.
    if (i % 2 == 1) delta = -delta;
    if (d < s.slotStart - kKitSlack || d > s.slotEnd + kKitSlack) return;
    if (!((delta > 0 && d >= s.slotStart - kKitSlack) || (delta < 0 && d <= s.slotEnd + kKitSlack))) return;
    // Only what the slot has left is slid, and the whole set travels the rest. With a slot from 20
    // to 60 mm, the block at 50 and a move of 30, delta becomes 10.
    delta = std::clamp(d + delta, s.slotStart, s.slotEnd) - d;
    if (delta == 0) return;
    // Stored so that the next BuildSet makes the set with the stud where it was slid to.
    s.shift += delta;
    for (gfx::Clump* part : {clamp, block})
        part->transformJoint(gfx::Matrix::translation({Kr(-delta), 0, 0}), gfx::Combine::Precat);
}

void StepClampKitScene::BuildAll()
{
    BuildStock();
    for (int i = 0; i < kPlaces; ++i) BuildSet(i);
}

clampsetup::CheckResult StepClampKitScene::Check(const ProfileVector& stockMax, const ProfileVector& spacerMax, bool metric)
{
    auto fail = [](std::string text) { return clampsetup::CheckResult{false, std::move(text), false}; };
    const clampsetup::PartRange range = Range();
    // A stock the table leaves no room for is refused like one over its limit, not squeezed into an empty range.
    if (auto refused = clampsetup::SizeRefusal(stock, spacer, stockMax, spacerMax, range.XEmpty() || range.YEmpty(),
                                               "step clamp", metric))
        return *refused;
    gfx::Clump* work = StockModel();
    gfx::Clump* spacerBlock = SpacerModel();
    // Spacer and stock are tested apart, and all sets are cleared of both before sets are compared
    // with each other; the user is told of the first trouble only.
    for (int i = 0; i < kPlaces; ++i) {
        gfx::Clump* stud = SetModel(i);
        if (!stud) continue;
        for (gfx::Clump* part : SetParts(stud, i))
            if (part && (AnyVertexInBox(part, work, 1) || AnyVertexInBox(part, spacerBlock, 1)))
                return fail(std::string("The ") + PlaceName(i) +
                            " clamp is impacting the workpiece or spacer.\nReposition the clamp in order to save.");
    }
    // Each pair comes up once, so both directions are tested inside: a vertex of one part may lie
    // in the other's box without the reverse being true.
    for (int i = 0; i < kPlaces; ++i)
        for (int j = i + 1; j < kPlaces; ++j) {
            gfx::Clump* a = SetModel(i);
            gfx::Clump* b = SetModel(j);
            if (!a || !b) continue;
            bool hit = false;
            for (gfx::Clump* p : SetParts(a, i))
                for (gfx::Clump* q : SetParts(b, j))
                    hit = hit || (p && q && (AnyVertexInBox(p, q, 1) || AnyVertexInBox(q, p, 1)));
            if (hit)
                return fail(std::string("The ") + PlaceName(i) + " clamp is impacting the " + PlaceName(j) +
                            " clamp.\nReposition the clamps in order to save.");
        }
    for (int i = 0; i < kPlaces; ++i) {
        gfx::Clump* stud = SetModel(i);
        gfx::Clump* block = stud ? stud->findTagged(21 + i) : nullptr;
        // One vertex of the block outside the table's box is enough to refuse it.
        if (block && !AllVerticesInBox(block, Table(), 0))
            return fail(std::string("The ") + PlaceName(i) +
                        " step block is not on the cross-slide.\nReposition the step block in order to save.");
    }
    bool anyModel = false, anyClosed = false;
    for (int i = 0; i < kPlaces; ++i) {
        StepClampSet& s = sets[std::size_t(i)];
        gfx::Clump* stud = SetModel(i);
        gfx::Clump* clamp = stud ? stud->findTagged(11 + i) : nullptr;
        // Asked with 0 where the impact tests above pass 1, so a clamp that got past them can
        // still count as touching the stock. Only the stock closes a clamp, not the spacer.
        s.closed = clamp && clamp != stud && AnyVertexInBox(clamp, work, 0);
        anyModel = anyModel || stud;
        anyClosed = anyClosed || s.closed;
    }
    return clampsetup::HoldingResult(anyModel, anyClosed, "step clamps");
}

}  // namespace clampkit
