/*
 * Builds up to four step clamps as children of the table clump, stands them along it and judges
 * whether the set-up can be saved. BuildClamp makes a model from its ClampRecord and ends in
 * PlaceClamp, which limits the record, moves the model and, with lockStud off, lets SlideJaw shift
 * the toe and step block. Check reads the placed models, so they have to be built and placed to
 * match the records before it runs.
 */
#include "cellview/setup/ClampSetupScene.h"

#include "cellview/scene/BoxTests.h"
#include "cellview/scene/CellTags.h"

#include "gfx/Modeller.h"
#include "gfx/ShapeFile.h"

#include <algorithm>
#include <cmath>

using namespace celltag;

namespace clampsetup {

namespace {

constexpr gfx::Vec3 kUp{0, 1, 0};
constexpr double kSlack = 0.0001;  // m the jaw's distance may stand outside its limits and still slide

const char* const kClampNames[] = {"left rear", "right rear", "left front", "right front"};

// Precat puts the move before the part's present joint, so `by` is counted along the part's own
// axes.
void PreTranslate(gfx::Clump* clamp, int tag, gfx::Vec3 by)
{
    if (gfx::Clump* part = clamp->findTagged(tag)) part->transformJoint(gfx::Matrix::translation(by), gfx::Combine::Precat);
}

gfx::Real M(double metres) { return gfx::Real(metres); }

// The parts of a clamp that may not touch the work or each other: its own body, the toe and the step block.
std::array<gfx::Clump*, 3> Hardware(gfx::Clump* clamp)
{
    return {clamp, clamp->findTagged(kClampToe), clamp->findTagged(kClampStep)};
}

// Only a's vertices are tested against b's boxes, so a caller that wants either overlap asks both
// ways round, as Check does.
bool AnyInAny(gfx::Clump* a, gfx::Clump* b)
{
    for (gfx::Clump* p : Hardware(a))
        for (gfx::Clump* q : Hardware(b))
            if (p && q && AnyVertexInBox(p, q, 1)) return true;
    return false;
}

}  // namespace

PartRange PartPositionRange(double lengthM, double widthM, double degrees)
{
    const double ex = HalfExtentX(lengthM, widthM, degrees), ey = HalfExtentY(lengthM, widthM, degrees);
    // Extents are in metres, the range in mm: half extents of 0.0381 and 0.0254 give X 0 to 330 -
    // 76.2 = 253.8 and Y -9.6 to 9.6. A stock that is too large puts the upper end below the lower
    // one.
    return {0, kTableLength - 2000 * ex, -(kHalfTravel - 1000 * ey), kHalfTravel - 1000 * ey};
}

const char* ClampName(int index) { return index >= 0 && index < 4 ? kClampNames[index] : ""; }

ClampSetupScene::ClampSetupScene() : MillTableScene(kTableStart, kTableTop, PartPositionRange, false)
{
    const double defaults[] = {0, kTableLength, 0, kTableLength};
    // Both start equal, so the first placing counts no movement for the jaw to follow.
    for (std::size_t k = 0; k < 4; ++k) clamps[k].position = clamps[k].lastPosition = defaults[k];
}

// Has to happen here: once the base destructor runs, DropFixtureModels no longer reaches this
// class's override.
ClampSetupScene::~ClampSetupScene() { DropModels(); }

void ClampSetupScene::DropFixtureModels()
{
    for (ClampRecord& c : clamps) {
        if (gfx::Clump* model = gfx::Clump::fromHandle(c.model)) gfx::Clump::destroy(model);
        c.model = 0;
    }
}

void ClampSetupScene::BuildClamp(int k)
{
    ClampRecord& c = clamps[std::size_t(k)];
    if (gfx::Clump* old = gfx::Clump::fromHandle(c.model)) gfx::Clump::destroy(old);
    c.model = 0;
    gfx::Clump* table = Table();
    if (!c.inUse || !table) return;
    const double top = StockTop();
    // The bars rise only for a stock top of 6 to 26 mm, by what it exceeds 6 mm: a top of 0.020 m
    // lifts them 0.014 m. Outside that span they keep the shape's own height.
    const double lift = top >= 0.006 && top <= 0.026 ? top - 0.006 : 0;
    if (c.shift < 0 || c.shift > kMaxShift) c.shift = 0;
    // For a position within the table, PlaceClamp then finds no movement, so SlideJaw does not add
    // to the shift applied below.
    c.lastPosition = c.position;
    gfx::ClumpPtr shape = gfx::readShape("SmallClampExt.rwx");
    if (!shape) return;
    shape->setTag(10 * (k + 1));
    gfx::Clump* clamp = table->addChild(std::move(shape));
    c.model = clamp->handle();
    // Must be read before the shift is applied further down, since SlideJaw measures the slide
    // from this place.
    if (gfx::Clump* step = clamp->findTagged(kClampStep)) c.stepRest = step->joint().origin();
    gfx::Modeller m;
    m.beginClump();
    m.setSurface(0.6f, 0.3f, 0.2f);
    m.setColor(0.4f, 0.4f, 0.4f);
    m.vertex({0, 0, 0});
    m.cylinder(M(lift + 0.018), 0.0024f, 0.0024f, 16);
    if (gfx::ClumpPtr stud = m.endClump()) {
        stud->setTag(kClampStud);
        clamp->addChild(std::move(stud));
    }
    PreTranslate(clamp, kClampBarA, {0, M(lift), 0});
    PreTranslate(clamp, kClampBarB, {0, M(lift), 0});
    PreTranslate(clamp, kClampToe, {M(-c.shift), M(lift), 0});
    // The step block takes the shift but not the lift, so it stays down while the toe and bars
    // rise.
    PreTranslate(clamp, kClampStep, {M(-c.shift), 0, 0});
    PlaceClamp(k);
}

void ClampSetupScene::PlaceClamp(int k)
{
    ClampRecord& c = clamps[std::size_t(k)];
    c.angle = std::clamp(c.angle, -90.0, 90.0);
    c.position = std::clamp(c.position, 0.0, kTableLength);
    gfx::Clump* clamp = gfx::Clump::fromHandle(c.model);
    if (!clamp) return;
    const double z = k < 2 ? -kClampRow : kClampRow;
    // The right-hand clamps face the other way: an angle of 30 gives clamp 1 a heading of 210.
    const double heading = k == 0 || k == 2 ? c.angle : c.angle + 180;
    const gfx::Vec3 at{M(c.position / 1000 - kTableStart), M(kTableTop), M(z)};
    // The joint is replaced, not added to, so repeated placing does not pile up. The turn then
    // goes in ahead of the move and pivots the clamp on its own origin.
    clamp->setJoint(gfx::Matrix::translation(at));
    clamp->transformJoint(gfx::Matrix::rotation(kUp, M(heading)), gfx::Combine::Precat);
    // The nut keeps the table's orientation whichever way the clamp is turned.
    if (gfx::Clump* nut = clamp->findTagged(kClampNut); nut && nut != clamp)
        KeepSquareToTable(nut, clamp, Table(), nut->worldOrigin());
    if (!lockStud) SlideJaw(k);
    // Noted with the stud locked as well, so unlocking later does not make the jaw catch up on
    // earlier moves.
    c.lastPosition = c.position;
}

void ClampSetupScene::SlideJaw(int k)
{
    ClampRecord& c = clamps[std::size_t(k)];
    gfx::Clump* clamp = gfx::Clump::fromHandle(c.model);
    gfx::Clump* step = clamp ? clamp->findTagged(kClampStep) : nullptr;
    if (!step || step == clamp) return;
    const gfx::Vec3 slid = step->joint().origin() - c.stepRest;
    const double d = std::sqrt(double(slid.x) * slid.x + double(slid.y) * slid.y + double(slid.z) * slid.z);
    double m = (c.position - c.lastPosition) / 1000;
    // Right-hand clamps are turned by 180 degrees, so a move along the table runs the opposite way
    // along their bar.
    if (k == 1 || k == 3) m = -m;
    if (m == 0 || d < -kSlack || d > kMaxShift + kSlack) return;
    // Limits the target slide, then takes off the present one: with d at 0.010 and a 10 mm move,
    // 0.020 is cut to 0.014 and m becomes 0.004.
    m = std::clamp(d + m, 0.0, kMaxShift) - d;
    if (m == 0) return;
    c.shift += m;
    PreTranslate(clamp, kClampToe, {M(-m), 0, 0});
    PreTranslate(clamp, kClampStep, {M(-m), 0, 0});
}

void ClampSetupScene::BuildAll()
{
    BuildStock();
    for (int k = 0; k < 4; ++k) BuildClamp(k);
}

// The first failing test returns its message, so the closed flags are renewed only when the
// earlier tests have passed.
CheckResult ClampSetupScene::Check(const ProfileVector& stockMax, const ProfileVector& spacerMax, bool metric)
{
    auto fail = [](std::string text) { return CheckResult{false, std::move(text), false}; };
    // A stock longer than the table leaves the part nowhere to stand: refused like one over its limit.
    if (auto refused = SizeRefusal(stock, spacer, stockMax, spacerMax, Range().XEmpty(), "clamp", metric)) return *refused;
    gfx::Clump* work = StockModel();
    gfx::Clump* spacerBlock = SpacerModel();
    for (int k = 0; k < 4; ++k) {
        gfx::Clump* clamp = ClampModel(k);
        if (!clamps[std::size_t(k)].inUse || !clamp) continue;
        // Tag 0 stands for the clamp's own clump; the nut is tested here although Hardware leaves
        // it out.
        for (int tag : {0, kClampToe, kClampStep, kClampNut}) {
            gfx::Clump* part = tag ? clamp->findTagged(tag) : clamp;
            if (part && (AnyVertexInBox(part, work, 1) || AnyVertexInBox(part, spacerBlock, 1)))
                return fail(std::string("The ") + ClampName(k) +
                            " clamp is impacting the workpiece or spacer.\nReposition the clamp in order to save.");
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            gfx::Clump* a = clamps[std::size_t(i)].inUse ? ClampModel(i) : nullptr;
            gfx::Clump* b = clamps[std::size_t(j)].inUse ? ClampModel(j) : nullptr;
            if (a && b && (AnyInAny(a, b) || AnyInAny(b, a)))
                return fail(std::string("The ") + ClampName(i) + " clamp is impacting the " + ClampName(j) +
                            " clamp.\nReposition the clamps in order to save.");
        }
    for (int k = 0; k < 4; ++k) {
        gfx::Clump* clamp = ClampModel(k);
        if (!clamps[std::size_t(k)].inUse || !clamp) continue;
        gfx::Clump* step = clamp->findTagged(kClampStep);
        if (step && !AllVerticesInBox(step, Table(), 0))
            return fail(std::string("The ") + ClampName(k) +
                        " step block is not on the cross-slide.\nReposition the step block in order to save.");
    }
    // The closed flags are found again each time: a clamp moved off the part since the last OK holds nothing.
    bool anyInUse = false, anyClosed = false;
    for (int k = 0; k < 4; ++k) {
        ClampRecord& c = clamps[std::size_t(k)];
        gfx::Clump* clamp = ClampModel(k);
        gfx::Clump* toe = clamp ? clamp->findTagged(kClampToe) : nullptr;
        c.closed = c.inUse && toe && toe != clamp && AnyVertexInBox(toe, work, 0);
        anyInUse = anyInUse || c.inUse;
        anyClosed = anyClosed || c.closed;
    }
    return HoldingResult(anyInUse, anyClosed, "clamps");
}

}  // namespace clampsetup
