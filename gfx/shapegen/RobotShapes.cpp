// The robot cell's stand-in shapes. Links are modelled where they stand in the arm's start pose, each a
// child of the one before, so that a part found by its tag carries everything beyond it.
#include "gfx/shapegen/RobotShapes.h"

#include "gfx/Modeller.h"

#include <cmath>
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

// A tagged child hinged at `hinge` of its parent: its joint carries it there, and it is built in its own
// frame, so that turning it about its origin swings it about the hinge.
void hingedLink(Modeller& m, int tag, Vec3 hinge, const std::function<void(Modeller&)>& body)
{
    Matrix keep = m.modellingTransform();
    m.beginChild();
    m.setClumpTag(tag);
    m.current()->setJoint(Matrix::translation(hinge));
    m.resetTransform();
    body(m);
    m.endChild();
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
ClumpPtr arm(const ArmTags& t, Real elbow, Real reach, Real tip, const std::function<void(Modeller&)>& extraGripper,
             bool slidingFingers = true, Vec3 wristHinge = {})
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
    // A wrist hinged at a point of its own turns there, and its parts are modelled about that point.
    m.current()->setJoint(Matrix::translation(wristHinge));
    m.translate({-wristHinge.x, -wristHinge.y, -wristHinge.z});
    robotPaint(m, 0.2f, 0.2f, 0.22f);
    robotBlock(m, {0.1f, 0.06f, 0.04f}, {reach - 0.01f, tip + 0.08f, 0});
    // The gripper's joint carries it to the wrist's end, turned so that its fingers reach along its own
    // -x as a gripper built from the layout in its place does (body first, fingers beyond).
    m.beginChild();
    m.setClumpTag(t.gripper);
    m.resetTransform();
    Matrix at = Matrix::translation({reach + 0.05f - wristHinge.x, tip - wristHinge.y, -wristHinge.z});
    at.rotate({0, 1, 0}, 180, Combine::Precat);
    m.current()->setJoint(at);
    robotPaint(m, 0.15f, 0.3f, 0.7f);
    robotBlock(m, {0.04f, 0.03f, 0.05f}, {-0.02f, 0.015f, 0});
    extraGripper(m);
    if (slidingFingers) fingerPair(m, t.finger1, t.finger2, -0.08f, -0.04f, -0.01f);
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
    // Each finger hangs from a pair of parallel links hinged on the gripper body: the outer link of a
    // pair turns one way and the short link at its end the other, so the finger swings out and back
    // without turning. Closed, the links reach straight out and the fingers' inner faces meet on z = 0.
    auto links = [](Modeller& m) {
        for (int side = 0; side < 2; ++side) {
            const Real z = side == 0 ? -0.004f : 0.004f;
            const int first = 21 + 4 * side;
            for (int pair = 0; pair < 2; ++pair) {
                const Real y = pair == 0 ? 0.01f : -0.011f;
                robotPaint(m, 0.75f, 0.75f, 0.78f);
                hingedLink(m, first + 2 * pair, {-0.04f, y, z}, [&](Modeller& l) {
                    robotBlock(l, {0.05f, 0.003f, 0.004f}, {-0.025f, 0.0015f, 0});
                    hingedLink(l, first + 2 * pair + 1, {-0.05f, 0, 0}, [&](Modeller& end) {
                        robotBlock(end, {0.006f, 0.003f, 0.006f}, {0, 0.0015f, 0});
                        if (pair != 0) return;
                        // The finger: gripping face 4 mm inside its own z = 0, reaching 28 mm past its hinge.
                        robotPaint(end, 0.6f, 0.62f, 0.66f);
                        hingedLink(end, side == 0 ? 1 : 2, {0, -y, 0}, [&](Modeller& f) {
                            const Real face = side == 0 ? 0.004f : -0.004f;
                            robotBlock(f, {0.034f, 0.014f, 0.012f}, {-0.012f, 0.007f, face - (side == 0 ? 0.006f : -0.006f)});
                        });
                    });
                });
            }
        }
    };
    // The wrist turns about its own middle, where the wrist's impact line runs along the gripper's axis
    // between the forearm's drop and the fingers.
    return arm({8, 6, 5, 4, 7, 3, 1, 2}, 0.36f, 0.18f, 0.15f, links, false, {0.17f, 0.2f, 0});
}

ClumpPtr hingedGripper(const HingedFinger& f)
{
    // The fingers hang from links hinged on the body 40 mm ahead of its mount; a link turned by -b and
    // its finger by +b keep the finger parallel to the gripper while the link's swing opens or closes
    // it. The hinges stand where the fingers' gripping faces meet at the closed angle.
    const Real link = 0.066f;
    const Real hinge = link * std::sin(f.closedDegrees * 3.14159265f / 180) + f.face;
    Modeller m;
    m.beginClump();
    robotPaint(m, 0.15f, 0.3f, 0.7f);
    robotLink(m, 3, [&](Modeller& b) {
        robotBlock(b, {0.04f, 0.03f, 2 * hinge + 0.02f}, {-0.02f, 0.015f, 0});
        for (int side = 0; side < 2; ++side) {
            const Real sign = side == 0 ? 1.0f : -1.0f;
            robotPaint(b, 0.6f, 0.6f, 0.62f);
            hingedLink(b, side == 0 ? 10 : 12, {-0.04f, 0, sign * hinge}, [&](Modeller& l) {
                robotBlock(l, {link, 0.006f, 0.006f}, {-link / 2, 0.003f, 0});
                robotPaint(l, 0.75f, 0.75f, 0.78f);
                // The finger's own frame: gripping face at z = -face (finger 1) or +face, tip 20 mm ahead.
                hingedLink(l, side == 0 ? 11 : 13, {-link, 0, 0}, [&](Modeller& fm) {
                    robotBlock(fm, {0.05f, 2 * f.width, f.face + f.back}, {0.005f, f.width, sign * (f.back - f.face) / 2});
                });
            });
        }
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
    robotBlock(m, {0.08f, 0.03f, 0.16f}, {0, 0.03f, 0});
    robotPaint(m, 0.9f, 0.8f, 0.1f);
    // Rails that guide the waiting part along x, far enough apart for a gripper reaching along x to open
    // its fingers (70 mm, 30 mm thick) between them.
    robotBlock(m, {0.06f, 0.01f, 0.005f}, {0, 0.04f, -0.075f});
    robotBlock(m, {0.06f, 0.01f, 0.005f}, {0, 0.04f, 0.075f});
    return m.endClump();
}

}  // namespace robotshapes
