/*
 * Keeps the models on the router's table in step with the stock and clamp values. MakeMarks swaps
 * the table's marks for the scene's own, BuildStock stands the stock on the table top, and
 * BuildPlace hangs a clamp under a place's mark. Picks and checks then work on those models, found
 * again by their tags, so a changed height, size or kind has to be built before Check can see it.
 * A turn acts on the mark and a shift on the parts under the stud, neither needing a rebuild. A
 * place without its mark gets no model.
 */
#include "cellview/setup/RouterClampScene.h"

#include "cellview/scene/BoxTests.h"
#include "cellview/scene/RouterScene.h"
#include "cellview/scene/SceneParts.h"
#include "cellview/scene/StepClampPose.h"

#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"

#include <algorithm>
#include <cmath>

namespace routerclamps {

namespace {

constexpr double kRouterInch = 0.0254;
constexpr int kStepClampPart = 251, kStepBlockPart = 252, kNutPart = 253;
// Part 252 is the step block in one kind and the grip's body in the other. The tags can overlap
// because they are looked up inside one place's model, which is of one kind at a time.
constexpr int kGripBodyPart = 252, kGripLeftArm = 254, kGripPadPart = 258;

gfx::Real Rr(double metres) { return gfx::Real(metres); }

gfx::ClumpPtr BlueMark()
{
    gfx::Modeller m;
    m.beginClump();
    m.setSurface(0.6f, 0.3f, 0.2f);
    m.setColor(0, 0, 0.8f);
    m.setLightSampling(2);
    m.cylinder(0.004f, 0.008f, 0.008f, 16);
    m.disc(0.004f, 0.008f, 16);
    return m.endClump();
}

// The body starts 10 mm under the mark's origin, so a stud of length 0.08 m ends 0.07 m above it.
gfx::ClumpPtr RouterStud(double length)
{
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    m.translate({0, -0.01f, 0});
    m.setSurface(0.6f, 0.3f, 0.2f);
    m.setColor(0.5f, 0.5f, 0.5f);
    m.cylinder(Rr(length), 0.0048f, 0.0048f, 16);
    m.disc(Rr(length), 0.0048f, 16);
    m.disc(0, -0.0048f, 16);
    return m.endClump();
}

// The ground a grip clamp takes up, as a disc with opacity 0: it is not there to be seen but to be
// found by GripTooNear and by picks.
gfx::ClumpPtr Footprint()
{
    gfx::Modeller m;
    m.beginClump();
    m.setColor(0, 0.8f, 0.8f);
    m.setOpacity(0);
    m.disc(0, 0.108f, 32);
    return m.endClump();
}

// Tests the vertices of a against the box of b and not the other way round, so the order of the
// arguments matters. A missing part counts as no contact, which lets Check pass in whatever
// findTagged returned.
bool Hits(gfx::Clump* a, gfx::Clump* b) { return a && b && AnyVertexInBox(a, b, 0); }

std::string ClampOnWork(int f)
{
    return "The clamp " + std::to_string(f + 1) + " is impacting the workpiece or spacer.\nReposition the clamp in order to save.";
}

std::string ClampOnClamp(int f, int t)
{
    return "The clamp #" + std::to_string(f + 1) + " is impacting the clamp #" + std::to_string(t + 1) +
           ".\nReposition the clamp(s) in order to save.";
}

}  // namespace

RouterClampScene::RouterClampScene() { stock = {3, 2, 0.75}; }
// The models are dropped here because DropFixtureModels is an override: a virtual call from a
// base's destructor would no longer reach it, and the marks would stay behind.
RouterClampScene::~RouterClampScene() { DropModels(); }

void RouterClampScene::DropFixtureModels()
{
    for (std::uint32_t& mark : marks_) {
        if (gfx::Clump* c = gfx::Clump::fromHandle(mark)) gfx::Clump::destroy(c);
        mark = 0;
    }
}

void RouterClampScene::MakeMarks()
{
    gfx::Clump* table = Table();
    if (!table) return;
    const gfx::Vec3 base = table->worldOrigin();
    for (int b = 0; b < kPlaces; ++b) {
        gfx::Clump* old = table->findTagged(kFirstMark + b);
        if (!old || old == table) continue;
        // The old mark's place has to be taken before the mark is destroyed, and relative to the
        // table, since the new one is added as the table's child.
        const gfx::Vec3 at = old->worldOrigin() - base;
        gfx::Clump::destroy(old);
        gfx::ClumpPtr mark = BlueMark();
        if (!mark) continue;
        mark->setTag(kFirstMark + b);
        gfx::Clump* placed = table->addChild(std::move(mark));
        placed->setJoint(gfx::Matrix::translation({at.x, Rr(at.y + kMarkLift), at.z}));
        marks_[std::size_t(b)] = placed->handle();
    }
}

clampsetup::PartRange RouterClampScene::Range() const
{
    const double ex = clampsetup::HalfExtentX(stock[0], stock[1], angle);
    const double ey = clampsetup::HalfExtentY(stock[0], stock[1], angle);
    // The stock's full extent comes off each side in inches. The 3 by 2 stock unturned has half
    // extents 1.5 and 1, so X runs to 20.88 and Y to 29.88; turned by 90 degrees they swap, giving
    // 21.88 and 28.88. A stock larger than a side makes that axis empty.
    return {0, 23.88 - 2 * ex, 0, 31.88 - 2 * ey};
}

bool RouterClampScene::LimitStock()
{
    const double a = std::clamp(angle, -360.0, 360.0);
    const clampsetup::PartRange r = Range();
    // An empty range holds nothing: the check of an OK refuses that stock.
    const double nx = r.XEmpty() ? x : std::clamp(x, r.xMin, r.xMax), ny = r.YEmpty() ? y : std::clamp(y, r.yMin, r.yMax);
    const bool changed = a != angle || nx != x || ny != y;
    angle = a;
    x = nx;
    y = ny;
    return changed;
}

void RouterClampScene::BuildStock()
{
    gfx::Clump* table = Table();
    gfx::Clump* top = table ? table->findTagged(kTableTop) : nullptr;
    const double ex = clampsetup::HalfExtentX(stock[0], stock[1], angle);
    const double ey = clampsetup::HalfExtentY(stock[0], stock[1], angle);
    // Corner plus half extent is the stock's middle, and the subtracted metres are half of the
    // 31.88 and 23.88 inches in Range(), so the scene counts from the middle of that area. The 3
    // by 2 stock at corner 0 gets px 0.0254 - 0.404876 = -0.379476 and pz 0.0381 - 0.303276 =
    // -0.265176. A change to the sizes in Range() has to be made here too.
    const double px = (y + ey) * kRouterInch - 0.404876, pz = (x + ex) * kRouterInch - 0.303276;
    // The table lies across: the stock's length runs along the scene's z.
    MakeStockBlocks(top, {stock[1] * kRouterInch, stock[2] * kRouterInch, stock[0] * kRouterInch,
                          spacer[2] * kRouterInch, px, pz, kMarkLift, angle});
}

// A place's model is the child tagged b + 1 under its mark, for both kinds, so callers have to
// look at kind before they search it for parts.
gfx::Clump* RouterClampScene::PlaceModel(int b) const
{
    gfx::Clump* mark = Mark(b);
    gfx::Clump* model = mark ? mark->findTagged(b + 1) : nullptr;
    return model == mark ? nullptr : model;
}

// Without a mark or a table the position is all zeros, which looks like a real place to a caller
// that does not check Mark(b) first.
gfx::Vec3 RouterClampScene::PlacePosition(int b) const
{
    gfx::Clump* mark = Mark(b);
    gfx::Clump* table = Table();
    if (!mark || !table) return {};
    const gfx::Vec3 at = mark->worldOrigin() - table->worldOrigin();
    return {at.x, Rr(kMarkLift), at.z};
}

void RouterClampScene::RemovePlace(int b)
{
    gfx::Clump* mark = Mark(b);
    if (!mark) return;
    // The model (b + 1) and a grip's footprint (b + 51) are both children of the mark. The loop
    // takes away every one with the tag, and stops if the search answers with the mark itself,
    // which has to outlive its clamps.
    for (int tag : {b + 1, b + 51})
        while (gfx::Clump* model = mark->findTagged(tag)) {
            if (model == mark) break;
            gfx::Clump::destroy(model);
        }
}

void RouterClampScene::BuildPlace(int b)
{
    RemovePlace(b);
    gfx::Clump* mark = Mark(b);
    if (!mark) return;
    if (kind == 0) {
        StepPlace& p = steps[std::size_t(b)];
        if (!p.inUse) return;
        StepClampInput in;
        in.clampSize = p.clampSize;
        in.blockSize = p.blockSize;
        in.stockTop = ClampedHeight() * kRouterInch;
        const std::optional<StepClampPose> pose = PoseStepClamp(in, kRouterDialogPose);
        // With no pose for these sizes and this height the place stays in use but without a model,
        // and Check passes over it.
        if (!pose) return;
        p.h = pose->along;
        p.v = pose->up;
        p.u = pose->slot;
        p.tilt = pose->tilt;
        p.clamped = pose->clamped;
        // The stud and slot are kept in inches like the shift, while h, v and u stay in the pose's
        // metres for ShiftStepClamp.
        p.stud = pose->stud / kRouterInch;
        p.slotStart = pose->slotStart / kRouterInch;
        p.slotEnd = pose->slotEnd / kRouterInch;
        // The shift counts from the slot's start, so its limit is the slot's length: a slot from
        // 0.5 to 2 inches allows 0 to 1.5. Another clamp size or height can shorten the slot, and
        // a shift set earlier is then cut back. The inner max keeps std::clamp's upper bound from
        // falling below 0.
        p.shift = std::clamp(p.shift, 0.0, std::max(0.0, p.slotEnd - p.slotStart));
        gfx::ClumpPtr stud = RouterStud(pose->stud);
        gfx::ClumpPtr clamp = gfx::readShape("StepClamp" + std::to_string(p.clampSize + 1) + "Ext.rwx");
        gfx::ClumpPtr block = gfx::readShape("StepBlock" + std::to_string(p.blockSize + 1) + "Ext.rwx");
        gfx::ClumpPtr nut = gfx::readShape("ClampingNut.rwx");
        // All four parts have to be there before the first is added to the mark, so a shape that
        // can't be read leaves the place empty and not half built.
        if (!stud || !clamp || !block || !nut) return;
        // The stud carries the other parts as its children, which is how one search from
        // PlaceModel finds them and RemovePlace takes them all away.
        stud->setTag(b + 1);
        gfx::Clump* s = mark->addChild(std::move(stud));
        clamp->setTag(kStepClampPart);
        s->addChild(std::move(clamp));
        block->setTag(kStepBlockPart);
        s->addChild(std::move(block));
        nut->setTag(kNutPart);
        // The nut sits on top of the clamp, at the clamp's height plus its thickness. It does not
        // follow the shift, since it belongs to the stud.
        s->addChild(std::move(nut))->setJoint(sceneparts::TurnThenMove(sceneparts::kUpAxis, 10, {0, Rr(p.v + pose->thickness), 0}));
        TurnPlace(b);
        ShiftStepClamp(b);
        return;
    }
    GripPlace& g = grips[std::size_t(b)];
    if (!g.inUse) return;
    gfx::ClumpPtr clamp = gfx::readShape("GripClamp.rwx");
    if (!clamp) return;
    clamp->setTag(b + 1);
    gfx::Clump* grip = mark->addChild(std::move(clamp));
    TurnPlace(b);
    // The arms open to the height of stock and spacer up to 1.5 inches; above that they are set as
    // for a height of 0, and Check refuses the clamp if its arm meets the stock. A height of 0.75
    // gives w = 0.01905 m and moves the pad by 0.009525.
    const double w = ClampedHeight() <= 1.5 ? ClampedHeight() * kRouterInch : 0;
    const float turn = float(GripArmAngle(w));
    if (gfx::Clump* arm = grip->findTagged(routertag::kGripArm)) arm->setJoint(gfx::Matrix::rotation(sceneparts::kZAxis, -turn));
    for (int tag : {routertag::kGripArmLeft, routertag::kGripArmRight})
        if (gfx::Clump* arm = grip->findTagged(tag)) arm->setJoint(gfx::Matrix::rotation(sceneparts::kZAxis, turn));
    if (gfx::Clump* pad = grip->findTagged(kGripPadPart)) pad->setJoint(gfx::Matrix::translation({Rr(w / 2), 0, 0}));
    // The footprint hangs on the mark beside the clamp and not under it, so a search through the
    // clamp's model does not meet it.
    if (gfx::ClumpPtr foot = Footprint()) {
        foot->setTag(b + 51);
        mark->addChild(std::move(foot))->setJoint(gfx::Matrix::translation({0, 0.005f, 0}));
    }
}

void RouterClampScene::TurnPlace(int b)
{
    gfx::Clump* mark = Mark(b);
    if (!mark) return;
    // The joint is made anew from the stored angle and keeps only its origin, so repeated calls do
    // not add up their turns.
    const gfx::Vec3 at = mark->joint().origin();
    const double a = kind == 0 ? steps[std::size_t(b)].angle : grips[std::size_t(b)].angle;
    mark->setJoint(sceneparts::TurnThenMove(sceneparts::kUpAxis, Rr(a), at));
}

void RouterClampScene::ShiftStepClamp(int b)
{
    gfx::Clump* stud = kind == 0 ? PlaceModel(b) : nullptr;
    if (!stud) return;
    const StepPlace& p = steps[std::size_t(b)];
    // Clamp and block get the same shift away from the stud, so they keep their distance h to each
    // other. Both joints are set from the pose's values and not moved from where they are, so
    // calling this twice changes nothing.
    const double s = p.shift * kRouterInch;
    if (gfx::Clump* clamp = stud->findTagged(kStepClampPart))
        clamp->setJoint(sceneparts::TurnThenMove(sceneparts::kZAxis, Rr(p.tilt), {Rr(-(p.h + p.u + s)), Rr(p.v), 0}));
    if (gfx::Clump* block = stud->findTagged(kStepBlockPart)) block->setJoint(gfx::Matrix::translation({Rr(-(p.u + s)), 0, 0}));
}

void RouterClampScene::RebuildAll()
{
    // The clamps' poses follow from the height of stock and spacer, so a change of either needs
    // all places again and not just the stock.
    BuildStock();
    for (int b = 0; b < kPlaces; ++b) {
        RemovePlace(b);
        BuildPlace(b);
    }
}

// Puts a small disc on the mark for the length of the test and looks whether its rim or middle
// falls in the footprint box of another grip clamp in use. The first such place in number order is
// the answer. The scene is left as it was, although the method is const only in name for the
// mark's children.
int RouterClampScene::GripTooNear(int b) const
{
    gfx::Clump* mark = Mark(b);
    if (!mark) return 0;
    gfx::Modeller m;
    m.beginClump();
    m.setColor(1, 0, 0);
    m.disc(0, 0.01f, 32);
    gfx::ClumpPtr probe = m.endClump();
    if (!probe) return 0;
    gfx::Clump* placed = mark->addChild(std::move(probe));
    // The same height as the footprints, or the flat probe would miss their flat boxes.
    placed->setJoint(gfx::Matrix::translation({0, 0.005f, 0}));
    int near = 0;
    for (int o = 0; o < kPlaces && !near; ++o) {
        if (o == b || !grips[std::size_t(o)].inUse || !Mark(o)) continue;
        gfx::Clump* foot = Mark(o)->findTagged(o + 51);
        if (foot && foot != Mark(o) && AnyVertexInBox(placed, foot, 0)) near = o + 1;
    }
    // The loop leaves through its condition and not by a return, so the probe is taken away
    // whatever was found.
    gfx::Clump::destroy(placed);
    return near;
}

PickResult RouterClampScene::Pick(int tag, gfx::Clump* hit) const
{
    if (tag == kTableTop) return {-1, "The clamp can't be mounted here.\nThe mounting's places are blue round marks on the table."};
    // These are the footprints' tags, b + 51 for place b, so tag 53 is place 2, which the user
    // knows as clamp #3.
    if (tag >= 51 && tag <= 99)
        return {-1, "The clamp can't be mounted here.\nThe place is too near to the clamp #" + std::to_string(tag - 50) + "."};
    // A mark names its place by its own tag, so a pick on one needs no part under the cursor (the cursor may
    // have moved on by the time the control's notice arrives).
    if (tag >= kFirstMark && tag < kFirstMark + kPlaces) return {tag - kFirstMark, {}};
    // A hit on a clamp's part carries that part's own tag, so the way up through its parents leads
    // to the mark and the place. A hit under no mark gives neither a place nor a message.
    for (gfx::Clump* c = hit; c; c = c->parent())
        if (c->tag() >= kFirstMark && c->tag() < kFirstMark + kPlaces) return {c->tag() - kFirstMark, {}};
    return {};
}

// Stops at the first refusal: sizes first, then place by place the contact with the stock and with
// the other clamps. It tests the models as they stand, so they have to be built from the current
// values.
clampsetup::CheckResult RouterClampScene::Check(const ProfileVector& stockMax, const ProfileVector& spacerMax, bool metric)
{
    auto fail = [](std::string text) { return clampsetup::CheckResult{false, std::move(text), false}; };
    // A stale flag from an earlier check would pass a part nothing holds any more.
    for (StepPlace& p : steps) p.closed = false;
    for (GripPlace& g : grips) g.closed = false;
    const clampsetup::PartRange range = Range();
    if (auto refused = clampsetup::SizeRefusal(stock, spacer, stockMax, spacerMax, range.XEmpty() || range.YEmpty(),
                                               "clamp", metric))
        return *refused;
    gfx::Clump* work = StockModel();
    bool anyInUse = false, anyClosed = false;
    if (kind == 0) {
        for (int f = 0; f < kPlaces; ++f) {
            StepPlace& p = steps[std::size_t(f)];
            gfx::Clump* s = p.inUse ? PlaceModel(f) : nullptr;
            if (!s) continue;
            anyInUse = true;
            gfx::Clump* k = s->findTagged(kStepClampPart);
            gfx::Clump* bl = s->findTagged(kStepBlockPart);
            // Stud and block may not touch the stock at all. The step clamp is meant to: its
            // contact is what closes it, unless the pose gave clamped as 0, when the same contact
            // is a refusal.
            if (Hits(s, work) || Hits(bl, work)) return fail(ClampOnWork(f));
            if (Hits(k, work)) {
                if (p.clamped == 0) return fail(ClampOnWork(f));
                p.closed = anyClosed = true;
            }
            // Runs over all other places and not just the later ones, because Hits looks one way
            // only: the pair comes up again with the roles changed.
            for (int t = 0; t < kPlaces; ++t) {
                gfx::Clump* o = t != f && steps[std::size_t(t)].inUse ? PlaceModel(t) : nullptr;
                if (!o) continue;
                gfx::Clump* k2 = o->findTagged(kStepClampPart);
                gfx::Clump* b2 = o->findTagged(kStepBlockPart);
                if (Hits(k, k2) || Hits(bl, b2) || Hits(k, b2) || Hits(bl, k2)) return fail(ClampOnClamp(f, t));
            }
        }
    } else {
        for (int f = 0; f < kPlaces; ++f) {
            GripPlace& g = grips[std::size_t(f)];
            gfx::Clump* c = g.inUse ? PlaceModel(f) : nullptr;
            if (!c) continue;
            anyInUse = true;
            gfx::Clump* body = c->findTagged(kGripBodyPart);
            gfx::Clump* arm = c->findTagged(kGripLeftArm);
            gfx::Clump* pad = c->findTagged(kGripPadPart);
            if (Hits(c, work) || Hits(body, work) || Hits(pad, work)) return fail(ClampOnWork(f));
            // Only this arm's contact closes a grip clamp; the same contact by the base, body or
            // pad was refused just above.
            if (Hits(arm, work)) {
                // Over 1.5 inches BuildPlace did not open the arms to the height, so a contact
                // here is no grip.
                if (ClampedHeight() > 1.5)
                    return fail("The clamp " + std::to_string(f + 1) +
                                " is impacting the workpiece or spacer.\nThe height of the workpiece or spacer it very "
                                "high.\nResize the workpiece or spacer in order to save.");
                g.closed = anyClosed = true;
            }
            for (int t = 0; t < kPlaces; ++t) {
                gfx::Clump* o = t != f && grips[std::size_t(t)].inUse ? PlaceModel(t) : nullptr;
                if (!o) continue;
                gfx::Clump* body2 = o->findTagged(kGripBodyPart);
                gfx::Clump* arm2 = o->findTagged(kGripLeftArm);
                gfx::Clump* pad2 = o->findTagged(kGripPadPart);
                if (Hits(arm, pad2) || Hits(arm, body2) || Hits(pad, pad2) || Hits(pad, body2) || Hits(pad, arm2))
                    return fail(ClampOnClamp(f, t));
            }
        }
    }
    return clampsetup::HoldingResult(anyInUse, anyClosed, "clamps");
}

}  // namespace routerclamps
