// The arm robots' stand-ins: links hinged where their kinds' kinematics put the joints, so that the joint
// values a cell controller sends and the poses the CIM planners work out show the arm where they mean it.
#include "tools/deviceshapes/DeviceShapes.h"

#include "gfx/Modeller.h"

#include <algorithm>
#include <cmath>

namespace deviceshapes {

using gfx::Clump;
using gfx::ClumpPtr;
using gfx::Modeller;
using gfx::Vec3;
using namespace sim3d::cimshape;

namespace {

constexpr ShapeRgb kJoint{0.25f, 0.25f, 0.28f};
constexpr ShapeRgb kSteel{0.75f, 0.75f, 0.78f};

// A link reaching `length` along -x from its hinge, `t` thick, with a hinge drum about z.
ClumpPtr link(int tag, float length, float t, ShapeRgb paint, bool drum = true)
{
    return shapePart(tag, [=](Modeller& m) {
        paintSurface(m, paint);
        boxAt(m, {length, t, t * 0.8f}, {-length / 2, 0, 0});
        if (!drum) return;
        paintSurface(m, kJoint);
        m.rotate({1, 0, 0}, 90);
        cylinderAt(m, t * 1.1f, t * 0.6f, {0, -t * 0.55f, 0}, 16);
        m.rotate({1, 0, 0}, -90);
    });
}

// The two fingers of the gripper: reaching from its body to the tool point along -x, on either side of z = 0;
// the first closes along +z and the second along -z (their joints stay at the origin while open).
void hangFingers(Clump& gripper, int first, int second, float tool)
{
    const float reach = std::max(0.03f, tool);
    for (auto [tag, z] : {std::pair{first, -0.02f}, std::pair{second, 0.02f}}) {
        if (tag == 0) continue;
        hangPart(gripper, tagBlock(tag, kSteel, {reach, 0.018f, 0.008f}, {-reach / 2 - 0.01f, 0, z}), {0, 0, 0});
    }
}

Clump* hangArm(Clump& root, const ArmLayout& s)
{
    const auto& t = s.tags;
    const float thick = std::clamp(0.22f * s.upper, 0.035f, 0.08f);
    const float pedestal = std::min(0.1f, 0.45f * s.shoulderHeight);
    Clump* base = hangPart(root, shapePart(t[0], [&](Modeller& m) {
                               paintSurface(m, kJoint);
                               cylinderAt(m, pedestal, 0.09f, {0, 0, 0}, 24);
                           }),
                           {0, 0, 0});
    if (!base) return nullptr;
    Clump* turret = hangPart(*base, shapePart(t[1], [&](Modeller& m) {
                                 paintSurface(m, s.paint);
                                 cylinderAt(m, 0.03f, 0.075f, {0, pedestal, 0}, 24);
                                 const float h = std::max(0.01f, s.shoulderHeight - pedestal - 0.03f);
                                 boxAt(m, {thick * 1.6f, h, thick * 1.4f}, {-s.forward / 2, pedestal + 0.03f + h / 2, s.aside / 2});
                             }),
                             {0, 0, 0});
    if (!turret) return nullptr;
    Clump* shoulder = hangPart(*turret, link(t[2], s.upper, thick, s.paint), {-s.forward, s.shoulderHeight, s.aside});
    if (!shoulder) return nullptr;
    Clump* elbow = hangPart(*shoulder, link(t[3], s.sixAxis ? 0.06f : s.fore, thick * 0.85f, s.paint), {-s.upper, 0, 0});
    if (!elbow) return nullptr;
    Clump* wristCarrier = elbow;
    if (s.sixAxis) {
        // The forearm rolls about its own length from the elbow; the wrist pitches at its end.
        Clump* roll = hangPart(*elbow, link(t[4], s.fore, thick * 0.75f, s.paint, false), {0, 0, 0});
        if (!roll) return nullptr;
        wristCarrier = hangPart(*roll, link(t[5], std::max(0.02f, s.wrist * 0.7f), thick * 0.6f, kJoint), {-s.fore, 0, 0});
    } else {
        wristCarrier = hangPart(*elbow, link(t[4], std::max(0.02f, s.wrist * 0.7f), thick * 0.6f, kJoint), {-s.fore, 0, 0});
    }
    if (!wristCarrier) return nullptr;
    Clump* gripper = hangPart(*wristCarrier, shapePart(t[6], [&](Modeller& m) {
                                  paintSurface(m, {0.15f, 0.3f, 0.7f});
                                  boxAt(m, {0.03f, 0.04f, 0.07f}, {0.005f, 0, 0});
                              }),
                              {-s.wrist, 0, 0});
    if (!gripper) return nullptr;
    hangFingers(*gripper, t[7], t[8], s.tool);
    return gripper;
}

// The selective-compliance arm: a column, two arms turning about the vertical at their hinges, a quill that
// slides up and down at the second arm's end and turns the gripper. Each turning part hangs from an untagged
// carrier at its hinge, so that a joint set to a bare turn keeps the part at its hinge.
ClumpPtr scaraShape()
{
    const float column = 0.42f, l1 = 0.27f, l2 = 0.23f;
    ClumpPtr root = shapePart(0, [](Modeller&) {});
    Clump* base = hangPart(*root, shapePart(4, [&](Modeller& m) {
                               paintSurface(m, kJoint);
                               boxAt(m, {0.2f, 0.04f, 0.2f}, {0, 0.02f, 0});
                               paintSurface(m, {0.9f, 0.9f, 0.88f});
                               cylinderAt(m, column - 0.06f, 0.07f, {0, 0.04f, 0}, 24);
                           }),
                           {0, 0, 0});
    if (!base) return nullptr;
    Clump* hinge1 = hangPart(*base, shapePart(0, [](Modeller&) {}), {0, column, 0});
    Clump* arm1 = hinge1 ? hangPart(*hinge1, shapePart(8, [&](Modeller& m) {
                                        paintSurface(m, {0.9f, 0.9f, 0.88f});
                                        boxAt(m, {l1 + 0.1f, 0.05f, 0.1f}, {-l1 / 2, -0.015f, 0});
                                    }),
                                    {0, 0, 0})
                         : nullptr;
    Clump* hinge2 = arm1 ? hangPart(*arm1, shapePart(0, [](Modeller&) {}), {-l1, 0, 0}) : nullptr;
    Clump* arm2 = hinge2 ? hangPart(*hinge2, shapePart(6, [&](Modeller& m) {
                                        paintSurface(m, {0.9f, 0.9f, 0.88f});
                                        boxAt(m, {l2 + 0.08f, 0.045f, 0.08f}, {-l2 / 2, 0.035f, 0});
                                    }),
                                    {0, 0, 0})
                         : nullptr;
    Clump* hinge3 = arm2 ? hangPart(*arm2, shapePart(0, [](Modeller&) {}), {-l2, 0, 0}) : nullptr;
    // The quill's origin is the gripping point: it is set to the height the controller sends.
    Clump* quill = hinge3 ? hangPart(*hinge3, shapePart(5, [](Modeller& m) {
                                         paintSurface(m, kSteel);
                                         cylinderAt(m, 0.3f, 0.012f, {0, 0.08f, 0}, 12);
                                     }),
                                     {0, 0, 0})
                          : nullptr;
    Clump* gripper = quill ? hangPart(*quill, shapePart(3, [](Modeller& m) {
                                          paintSurface(m, {0.15f, 0.3f, 0.7f});
                                          boxAt(m, {0.05f, 0.03f, 0.05f}, {0, 0.065f, 0});
                                      }),
                                      {0, 0, 0})
                           : nullptr;
    if (!gripper) return nullptr;
    for (auto [tag, z] : {std::pair{1, -0.015f}, std::pair{2, 0.015f}})
        hangPart(*gripper, tagBlock(tag, kSteel, {0.012f, 0.05f, 0.006f}, {0, 0.025f, z}), {0, 0, 0});
    return root;
}

// The hydraulic station: its arm (with its own fingers 106 and 107) on a table with four places round it (201 to
// 204) and a press whose ram (210) comes down on place 201 while the station works.
ClumpPtr hydraulicStationShape()
{
    ClumpPtr root = shapePart(0, [](Modeller& m) {
        paintSurface(m, kGrey);
        boxAt(m, {1.0f, 0.04f, 1.0f}, {0, 0.7f, 0});
        paintSurface(m, kCimDark);
        for (float x : {-0.46f, 0.46f})
            for (float z : {-0.46f, 0.46f}) boxAt(m, {0.04f, 0.68f, 0.04f}, {x, 0.34f, z});
        // The press frame over place 201.
        boxAt(m, {0.04f, 0.4f, 0.16f}, {-0.46f, 0.92f, 0});
        boxAt(m, {0.14f, 0.04f, 0.16f}, {-0.4f, 1.1f, 0});
    });
    ArmLayout s{{100, 101, 102, 103, 104, 0, 105, 0, 0}, 0.2525f, 0.245f, 0.05f, 0, 0, 0.22f, 0.14f};
    s.paint = {0.85f, 0.2f, 0.15f};
    Clump* top = hangPart(*root, shapePart(0, [](Modeller&) {}), {0, 0.72f, 0});
    Clump* gripper = top ? hangArm(*top, s) : nullptr;
    if (!gripper) return nullptr;
    // The station's own fingers, which its gripper definition names.
    hangFingers(*gripper, 106, 107, s.tool);
    const Vec3 places[] = {{-0.38f, 0.72f, 0}, {0, 0.72f, -0.38f}, {0.38f, 0.72f, 0}, {0, 0.72f, 0.38f}};
    for (int p = 0; p < 4; ++p)
        hangPart(*root, shapePart(201 + p, [](Modeller& m) {
                     paintSurface(m, kLight);
                     boxAt(m, {0.1f, 0.012f, 0.1f}, {0, -0.006f, 0});
                 }),
                 places[p]);
    hangPart(*root, shapePart(210, [](Modeller& m) {
                 paintSurface(m, kBlue);
                 cylinderAt(m, 0.2f, 0.02f, {0, 0.17f, 0}, 16);
                 boxAt(m, {0.06f, 0.02f, 0.06f}, {0, 0.17f, 0});
             }),
             {-0.38f, 0.72f, 0});
    return root;
}

// The user robot: an arm on a plate that carries its four places (101 to 104) beside it.
ClumpPtr userRobotShape()
{
    ClumpPtr root = shapePart(0, [](Modeller& m) {
        paintSurface(m, kGrey);
        boxAt(m, {0.6f, 0.01f, 0.4f}, {-0.15f, 0.005f, 0});
    });
    ArmLayout s{{1, 2, 3, 4, 5, 0, 6, 7, 8}, 0.22f, 0.2f, 0.06f, 0.02f, 0, 0.25f, 0.06f};
    s.paint = {0.3f, 0.6f, 0.3f};
    if (!hangArm(*root, s)) return nullptr;
    for (int p = 0; p < 4; ++p)
        hangPart(*root, shapePart(101 + p, [](Modeller& m) {
                     paintSurface(m, kLight);
                     boxAt(m, {0.06f, 0.006f, 0.06f}, {0, -0.003f, 0});
                 }),
                 {-0.3f, 0.016f, -0.135f + 0.09f * float(p)});
    return root;
}

}  // namespace

ClumpPtr ArmShape(const ArmLayout& layout)
{
    ClumpPtr root = shapePart(0, [](Modeller&) {});
    return hangArm(*root, layout) ? std::move(root) : nullptr;
}

ClumpPtr EightFingerArmShape(const ArmLayout& layout)
{
    ClumpPtr root = shapePart(0, [](Modeller&) {});
    Clump* gripper = hangArm(*root, layout);
    if (!gripper) return nullptr;
    // Four finger links on each side of the gripper, hinged about y at its front; the gripper turns them
    // in and out together.
    for (int k = 0; k < 8; ++k) {
        const float z = (k < 4 ? -1.0f : 1.0f) * (0.012f + 0.006f * float(k % 2));
        const float y = (k % 4 < 2) ? 0.012f : -0.012f;
        hangPart(*gripper, tagBlock(21 + k, kSteel, {0.03f, 0.004f, 0.004f}, {-0.015f, 0, 0}), {-0.01f, y, z});
    }
    return root;
}

std::vector<NamedShape> ArmShapes()
{
    std::vector<NamedShape> out;
    auto arm = [&](const std::string& file, ArmLayout s) { out.push_back({file, ArmShape(s)}); };
    // The five-joint arms: slot 5 pitches the wrist, slot 7 (the gripper) rolls it.
    arm("WY2.RWX", {{1, 3, 4, 5, 2, 0, 6, 7, 8}, 0.18f, 0.18f, 0.132f, 0, 0, 0.1244f, 0.025f});
    arm("WY3.RWX", {{8, 6, 5, 4, 7, 0, 3, 1, 2}, 0.221f, 0.221f, 0.065f, 0.016f, 0, 0.254f, 0.08f});
    arm("WY5.RWX", {{8, 6, 5, 4, 7, 0, 3, 1, 2}, 0.221f, 0.221f, 0.065f, 0.016f, 0, 0.254f, 0.08f, false, {0.2f, 0.5f, 0.8f}});
    arm("WY7.RWX", {{2, 1, 7, 8, 6, 0, 3, 5, 4}, 0.3f, 0.25f, 0.2085f, 0.05f, -0.0353f, 0.2665f, 0.025f});
    arm("TQ2.RWX", {{7, 8, 6, 1, 5, 0, 4, 3, 2}, 0.27f, 0.23f, 0.1148f, 0.1f, 0, 0.296f, 0.08f, false, {0.9f, 0.8f, 0.2f}});
    arm("TQ3.RWX", {{6, 8, 4, 1, 7, 0, 2, 3, 12}, 0.25f, 0.215f, 0.12f, 0.135f, 0, 0.31f, 0.08f, false, {0.9f, 0.8f, 0.2f}});
    arm("MR5.RWX", {{1, 2, 3, 4, 5, 0, 7, 8, 9}, 0.26f, 0.27f, 0.12f, 0.1f, 0, 0.23f, 0.07f, false, {0.85f, 0.85f, 0.85f}});
    // The six-joint arms: the forearm rolls (slot 5), the wrist pitches (slot 6), the gripper rolls (slot 7).
    arm("BRC.RWX", {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 0.26f, 0.26f, 0.13f, 0.15f, 0, 0.3f, 0.07f, true, {0.9f, 0.9f, 0.9f}});
    arm("HP3.RWX", {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 0.26f, 0.26f, 0.13f, 0.15f, 0, 0.3f, 0.07f, true, {0.2f, 0.35f, 0.8f}});
    arm("LR200iC.RWX", {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 0.4f, 0.41f, 0.09f, 0.075f, 0, 0.33f, 0.09f, true, {0.95f, 0.85f, 0.1f}});
    arm("IRB140.RWX", {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 0.36f, 0.38f, 0.075f, 0.07f, 0, 0.352f, 0.09f, true, {0.95f, 0.4f, 0.1f}});
    // The small arm with its eight-finger gripper; in a CIM cell its links are those the CIM kinematics sets.
    const ArmLayout wy4{{8, 6, 5, 4, 7, 0, 3, 1, 2}, 0.221f, 0.221f, 0.065f, 0.016f, 0, 0.254f, 0.08f};
    out.push_back({"WY4.RWX", EightFingerArmShape(wy4)});
    out.push_back({"WY4CIM.RWX", EightFingerArmShape({{8, 6, 5, 4, 7, 0, 3, 1, 2}, 0.221f, 0.221f, 0.055f, 0.032f, 0, 0.344f, 0.08f})});
    out.push_back({"WY14.RWX", scaraShape()});
    out.push_back({"HYDRAST.RWX", hydraulicStationShape()});
    out.push_back({"USERROB1.RWX", userRobotShape()});
    return out;
}

}  // namespace deviceshapes
