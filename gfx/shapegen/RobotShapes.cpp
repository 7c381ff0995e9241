// The robot cell's stand-in shapes. Links are modelled where they stand in the arm's start pose, each a
// child of the one before, so that a part found by its tag carries everything beyond it.
#include "gfx/shapegen/RobotShapes.h"

#include "gfx/Modeller.h"

#include <functional>

using namespace gfx;

namespace robotshapes {

void robotLink(Modeller& m, int tag, const std::function<void(Modeller&)>& body)
{
    Matrix keep = m.modellingTransform();
    m.beginChild();
    m.setClumpTag(tag);
    m.resetTransform();
    body(m);
    m.endChild();
    m.transform(keep, Combine::Replace);
}

namespace {

void robotPaint(Modeller& m, Real r, Real g, Real b)
{
    m.setColor(r, g, b);
    m.setSurface(0.4f, 0.6f, 0.3f);
}

// A block whose top face is centred on `top`.
void robotBlock(Modeller& m, Vec3 size, Vec3 top)
{
    Matrix keep = m.modellingTransform();
    m.translate({top.x, top.y - size.y / 2, top.z});
    m.block(size);
    m.transform(keep, Combine::Replace);
}

// Two fingers on either side of z = 0 reaching along x from `from` to `to`, closed; the gripper opens
// them by moving their joints along z.
void fingerPair(Modeller& m, int tag1, int tag2, Real from, Real to, Real y)
{
    robotPaint(m, 0.75f, 0.75f, 0.78f);
    robotLink(m, tag1, [&](Modeller& f) { robotBlock(f, {to - from, 0.02f, 0.008f}, {(from + to) / 2, y + 0.01f, -0.005f}); });
    robotLink(m, tag2, [&](Modeller& f) { robotBlock(f, {to - from, 0.02f, 0.008f}, {(from + to) / 2, y + 0.01f, 0.005f}); });
}

struct ArmTags {
    int base, shoulder, upper, fore, wrist, gripper, finger1, finger2;
};

// Base on the floor, shoulder turning about y, upper arm up to `elbow`, forearm out along x to `reach`,
// wrist and gripper pointing along x at the tool height `tip`.
ClumpPtr arm(const ArmTags& t, Real elbow, Real reach, Real tip, const std::function<void(Modeller&)>& extraGripper)
{
    Modeller m;
    m.beginClump();
    m.setClumpTag(t.base);
    robotPaint(m, 0.3f, 0.3f, 0.32f);
    robotBlock(m, {0.16f, 0.06f, 0.16f}, {0, 0.06f, 0});
    m.beginChild();
    m.setClumpTag(t.shoulder);
    robotPaint(m, 0.9f, 0.45f, 0.1f);
    robotBlock(m, {0.1f, 0.08f, 0.1f}, {0, 0.14f, 0});
    m.beginChild();
    m.setClumpTag(t.upper);
    robotBlock(m, {0.05f, elbow - 0.14f, 0.05f}, {0, elbow, 0});
    m.beginChild();
    m.setClumpTag(t.fore);
    robotBlock(m, {reach, 0.045f, 0.045f}, {reach / 2, elbow + 0.02f, 0});
    // The forearm's drop ends well above and behind the gripper, so that the impact probes around the
    // gripper and a held part (which look past the wrist) never meet the arm itself; the wrist bridges
    // the gap and stays above the gripping lines, which a gripper built from the layout may pull back.
    robotBlock(m, {0.03f, elbow - 0.06f - tip, 0.04f}, {reach - 0.05f, elbow + 0.02f, 0});
    m.beginChild();
    m.setClumpTag(t.wrist);
    robotPaint(m, 0.2f, 0.2f, 0.22f);
    robotBlock(m, {0.1f, 0.06f, 0.04f}, {reach - 0.01f, tip + 0.08f, 0});
    // The gripper's joint carries it to the wrist's end, turned so that its fingers reach along its own
    // -x as a gripper built from the layout in its place does (body first, fingers beyond).
    m.beginChild();
    m.setClumpTag(t.gripper);
    Matrix at = Matrix::translation({reach + 0.05f, tip, 0});
    at.rotate({0, 1, 0}, 180, Combine::Precat);
    m.current()->setJoint(at);
    robotPaint(m, 0.15f, 0.3f, 0.7f);
    robotBlock(m, {0.04f, 0.03f, 0.05f}, {-0.02f, 0.015f, 0});
    extraGripper(m);
    fingerPair(m, t.finger1, t.finger2, -0.08f, -0.04f, -0.01f);
    m.endChild();
    m.endChild();
    m.endChild();
    m.endChild();
    m.endChild();
    return m.endClump();
}

}  // namespace

ClumpPtr wy9Arm(bool cellSized)
{
    // The cell's arm starts with its fingers low, at the height of a part waiting on a feeder beside it.
    const Real elbow = cellSized ? 0.51f : 0.48f;
    return arm({2, 1, 5, 4, 3, 8, 6, 7}, elbow, 0.24f, cellSized ? 0.04f : 0.3f, [](Modeller&) {});
}

ClumpPtr wy4CellArm()
{
    // Eight short links between the gripper body and its fingers, turned by the fingers' opening.
    auto links = [](Modeller& m) {
        robotPaint(m, 0.75f, 0.75f, 0.78f);
        for (int k = 0; k < 8; ++k) {
            const Real z = (k < 4 ? -0.012f : 0.012f) + (k % 2 ? 0.004f : -0.004f);
            robotLink(m, 21 + k, [&](Modeller& l) { robotBlock(l, {0.02f, 0.004f, 0.003f}, {-0.05f, 0.01f + 0.006f * Real(k % 4 / 2), z}); });
        }
    };
    return arm({8, 6, 5, 4, 7, 3, 1, 2}, 0.36f, 0.18f, 0.15f, links);
}

ClumpPtr fingerGripper(bool wide)
{
    const Real spread = wide ? 0.016f : 0.012f;
    Modeller m;
    m.beginClump();
    robotPaint(m, 0.15f, 0.3f, 0.7f);
    robotLink(m, 3, [&](Modeller& b) {
        robotBlock(b, {0.06f, 0.035f, 0.05f}, {0.03f, 0.0175f, 0});
        robotPaint(b, 0.6f, 0.6f, 0.62f);
        robotLink(b, 10, [&](Modeller& l) { robotBlock(l, {0.03f, 0.006f, 0.006f}, {0.075f, 0.003f, -spread}); });
        robotLink(b, 12, [&](Modeller& l) { robotBlock(l, {0.03f, 0.006f, 0.006f}, {0.075f, 0.003f, spread}); });
        fingerPair(b, 11, 13, 0.09f, 0.136f, -0.01f);
    });
    return m.endClump();
}

ClumpPtr pneumaticGripper()
{
    Modeller m;
    m.beginClump();
    robotPaint(m, 0.2f, 0.5f, 0.25f);
    robotBlock(m, {0.05f, 0.03f, 0.05f}, {0.025f, 0.001f, 0});
    fingerPair(m, 6, 7, 0.05f, 0.09f, -0.024f);
    return m.endClump();
}

ClumpPtr partsFeeder()
{
    Modeller m;
    m.beginClump();
    robotPaint(m, 0.55f, 0.6f, 0.65f);
    robotBlock(m, {0.08f, 0.03f, 0.08f}, {0, 0.03f, 0});
    robotPaint(m, 0.9f, 0.8f, 0.1f);
    // Rails that keep the waiting part in place, low enough for the fingers to reach past them.
    robotBlock(m, {0.005f, 0.01f, 0.06f}, {-0.035f, 0.04f, 0});
    robotBlock(m, {0.005f, 0.01f, 0.06f}, {0.035f, 0.04f, 0});
    return m.endClump();
}

}  // namespace robotshapes
