// Robots, stations, slide bases and the gantry: models whose parts carry the tags the device-kind
// table gives their kind, on a slide or a pedestal, in the start pose the animators expect.
#include "sim3d/engine/Builders.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/EngineGlobals.h"
#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/SimContext.h"

#include "gfx/ShapeFile.h"

#include "platform/Profile.h"

#include <cmath>
#include <initializer_list>

namespace sim3d {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

bool cimMode(int m) { return m == kModeCimSetup || m == kModeCimSimulation; }
bool cellMode(int m) { return m == kModeCellSetup || m == kModeCellSimulation; }

// The shape rewrites of the robot rows by mode; each happens once, as it tests the current name.
void selectRobotShape(ObjectType& row, DeviceKind* kind, int mode)
{
    const std::string& t = row.typeName;
    // True only when the name really changes, so the link lengths and offsets that go with a new
    // shape are written together with it. With onlyWhenPresent a missing file leaves both the row
    // and the kind as they were.
    auto rewrite = [&](const char* file, bool onlyWhenPresent) {
        if (row.shapeFile == file || (onlyWhenPresent && !resourceFileExists(file))) return false;
        row.shapeFile = file;
        return true;
    };
    if (t == "WYXY") {
        if (cimMode(mode))
            rewrite("WYXYCIM.RWX", false);
        else if (cellMode(mode))
            rewrite(resourceFileExists("WYXYCELLN.RWX") ? "WYXYCELLN.RWX" : "WYXYCELL.RWX", false);
    } else if (t == "WY_X") {
        if (cimMode(mode))
            rewrite("WYXCIM.RWX", false);
        else if (cellMode(mode))
            rewrite("WYXCELL.RWX", false);
    } else if (t == "WY9" && kind) {
        if (cimMode(mode) && rewrite("WY9CIM.RWX", true)) {
            kind->toolOffset = 0.091f;
            kind->links[2] = 211000;
            kind->links[5] = 388000;
        } else if (cellMode(mode)) {
            rewrite("WY9CELL.RWX", true);
        }
    } else if (t == "WY4" && kind) {
        if (cimMode(mode) && rewrite("WY4CIM.RWX", true)) {
            kind->toolOffset = 0.08f;
            kind->baseHeightOffset = 0.005f;
            kind->links[2] = 135000;
            kind->links[3] = 32000;
        } else if (cellMode(mode) && rewrite("WY4CELL.RWX", true)) {
            kind->baseHeightOffset = 0.005f;
        }
    } else if (kind && cimMode(mode)) {
        // No shape rewrite guards these edits; they assign constants, so running them again for
        // each robot built gives the same values.
        if (t == "MR5") kind->links[1] = 271661;
        if (t == "BRC" || t == "HP3") {
            kind->links[1] = 266837;
            kind->axisCodes[3] = 3;
        }
        if (t == "LR200iC" || t == "IRB140") kind->axisCodes[3] = 3;
    }
}

gfx::Clump* part(gfx::Clump& c, int tag)
{
    // A tag of zero or less stands for a part the kind does not have. Callers must expect null.
    return tag > 0 ? c.findTagged(tag) : nullptr;
}

// Translation first (in the parent), then the turn about the part's own origin: p * R * T.
gfx::Matrix placed(gfx::Vec3 t, gfx::Vec3 axis, float degrees)
{
    gfx::Matrix m = gfx::Matrix::translation(t);
    m.rotate(axis, degrees, gfx::Combine::Precat);
    return m;
}

void pose(gfx::Clump& robot, int tag, const gfx::Matrix& m, gfx::Combine mode)
{
    // A part missing from the shape is passed over in silence. Precat turns the part about its own
    // origin; Postcat applies the matrix after the existing joint, in the parent's axes.
    if (gfx::Clump* p = part(robot, tag)) p->transformJoint(m, mode);
}

// Raises the ambient light of the faces whose normal lies near the given axis (0 is x, 1 is y, 2
// is z), in either direction. For unit normals a limit of 0.9 takes faces within about 26 degrees
// of the axis, 0.999 within about 2.6. The 0.2 is added to what is there, so a second call on the
// same part would brighten it again.
void brighten(gfx::Clump& robot, int tag, int axis, float limit)
{
    gfx::Clump* p = part(robot, tag);
    if (!p) return;
    // Polygons are numbered from 1, so the last index is the count itself.
    for (int i = 1; i <= p->polygonCount(); ++i) {
        const gfx::Vec3 n = p->polygonNormal(i);
        if (std::fabs(n[axis]) >= limit) {
            gfx::Polygon& poly = p->editPolygon(i);
            poly.lightSampling = 1;
            poly.surface.ambient += 0.2f;
        }
    }
}

// Moves the parts from the pose in the shape file to the one the mode starts from. The turnSlots
// angles go to parts found through the kind table, while the other branches use tags fixed in the
// shape files. A type and mode with no branch here keeps the file's pose.
void startPose(gfx::Clump& robot, const std::string& t, const DeviceKind& k, int mode)
{
    const auto& tags = k.partTags;
    const gfx::Vec3 z{0, 0, 1}, y{0, 1, 0};
    auto turnSlots = [&](float a3, float a4, float a5) {
        pose(robot, tags[2], gfx::Matrix::rotation(z, a3), gfx::Combine::Precat);
        pose(robot, tags[3], gfx::Matrix::rotation(z, a4), gfx::Combine::Precat);
        pose(robot, tags[4], gfx::Matrix::rotation(z, a5), gfx::Combine::Precat);
    };
    // The two fingers move 0.032 in opposite directions along z, which changes their distance by
    // 0.064.
    auto fingers = [&] {
        pose(robot, 8, gfx::Matrix::translation({0, 0, -0.032f}), gfx::Combine::Postcat);
        pose(robot, 9, gfx::Matrix::translation({0, 0, 0.032f}), gfx::Combine::Postcat);
    };
    if (t == "WY9" && cimMode(mode)) {
        turnSlots(-90, 75, 90);
    } else if (t == "WY9" && mode == kModeCellSetup) {
        turnSlots(-90, 10, 70);
    } else if (t == "WY4" && cimMode(mode)) {
        // The angle is asin(0.6809), about 42.9 degrees. The two groups of four parts get it with
        // opposite signs, and setJoint replaces their joints instead of adding to them, so the
        // result does not depend on the joints in the file.
        const float a = float(std::asin(3.2 / 4.7) * kDegreesPerRadian);
        for (int tag : {21, 23, 26, 28})
            if (gfx::Clump* p = part(robot, tag)) p->setJoint(gfx::Matrix::rotation(y, -a));
        for (int tag : {22, 24, 25, 27})
            if (gfx::Clump* p = part(robot, tag)) p->setJoint(gfx::Matrix::rotation(y, a));
        turnSlots(-120, 95, 88);
    } else if (t == "MR5" && cimMode(mode)) {
        // The three turns cancel out (90 - 83.6206 - 6.37937 = 0.00003), so a part carried by all
        // three keeps its direction. Changing one means changing another.
        pose(robot, 3, gfx::Matrix::rotation(z, 90), gfx::Combine::Postcat);
        pose(robot, 4, gfx::Matrix::rotation(z, -83.6206f), gfx::Combine::Postcat);
        pose(robot, 5, gfx::Matrix::rotation(z, -6.37937f), gfx::Combine::Postcat);
        fingers();
    } else if ((t == "BRC" || t == "HP3") && cimMode(mode)) {
        fingers();
    } else if (t == "LR200iC" && cimMode(mode)) {
        for (int tag : {112, 114}) brighten(robot, tag, 2, 0.9f);
    } else if (t == "IRB140" && cimMode(mode)) {
        for (int tag : {112, 132, 113, 115}) brighten(robot, tag, 2, 0.999f);
        brighten(robot, 122, 1, 0.999f);
    } else if (t == "PNEUST" && cimMode(mode)) {
        pose(robot, 101, gfx::Matrix::translation({0, 0.1f, 0}), gfx::Combine::Postcat);
        pose(robot, 201, gfx::Matrix::translation({0, 0.1f, 0}), gfx::Combine::Postcat);
        // Being Postcat, this turn is about the parent's y axis and swings any sideways offset of
        // the joint round with it. Part 36 gets the equal and opposite turn.
        pose(robot, 201, gfx::Matrix::rotation(y, 21), gfx::Combine::Postcat);
        pose(robot, 36, gfx::Matrix::rotation(y, -21), gfx::Combine::Postcat);
    }
}

// A foot of a table or slide frame: a cylinder with its cap and, above it, a pin.
void modelFoot(gfx::Modeller& m)
{
    // The last step moves back down by the 0.016 it went up, so the caller finds its transform
    // unchanged and can go on to the next foot with a relative move.
    m.cylinder(0.016f, 0.03f, 0.03f, 32);
    m.disc(0.016f, 0.03f, 32);
    m.translate({0, 0.016f, 0});
    m.cylinder(0.028f, 0.01f, 0.01f, 16);
    m.translate({0, -0.016f, 0});
}

// The set-up gripper of a WY9 in the cell set-up: blocks for catalogue numbers 613 and 614, the
// pneumatic gripper's shape for the others.
void setupGripper(gfx::Clump& robot, const DeviceKind& k, int catalogue)
{
    gfx::Clump* old = part(robot, k.partTags[6]);
    gfx::Clump* holder = part(robot, k.partTags[4]);
    if (!old || !holder) return;
    struct Sizes {
        float a, b, c, d, e, f, g, q;
    };
    const bool modelled = catalogue == 613 || catalogue == 614;
    // The first three sizes are the body block, the next three a jaw, then the shift along x of
    // the modelled geometry and the shift of the joint. For 613 the body reaches to x = -0.0365 -
    // 0.044 = -0.0805, and the jaws, centred at -0.0365 - 0.066 = -0.1025 and 0.044 long, begin
    // right there.
    const Sizes s = catalogue == 613   ? Sizes{0.088f, 0.052f, 0.102f, 0.044f, 0.030f, 0.012f, -0.0365f, 0}
                    : catalogue == 614 ? Sizes{0.055f, 0.026f, 0.190f, 0.042f, 0.015f, 0.008f, -0.02f, 0}
                                       : Sizes{0, 0, 0, 0, 0, 0, -0.02f, 0.02f};
    // The joint is copied before the old gripper is destroyed, as the new one must hang in the
    // same place.
    gfx::Matrix world = old->joint();
    world.translate({s.q, 0, 0}, gfx::Combine::Postcat);
    // The modelled gripper takes over this tag, so the old one has to go first, or a search by tag
    // could meet either.
    gfx::Clump::destroy(old);
    gfx::Modeller m;
    m.beginClump();
    if (modelled) {
        m.setClumpTag(k.partTags[6]);
        m.setSurface(0.15f, 0.2f, 0.4f);
        m.setColor(1, 1, 1);
        m.translate({s.g, 0, 0});
        m.block({s.a, s.b, s.c});
        for (int side : {1, -1}) {
            m.beginChild();
            m.setClumpTag(side > 0 ? k.partTags[7] : k.partTags[8]);
            // The reset drops the body's shift, which is why g is applied again. Each jaw lies
            // half its thickness plus 0.0005 from the middle, leaving a gap of 0.001 between them.
            m.resetTransform();
            m.translate({s.g, 0, 0});
            m.translate({-(s.a + s.d) / 2, 0, side * (s.f / 2 + 0.0005f)});
            m.block({s.d, s.e, s.f});
            m.endChild();
        }
    } else {
        m.translate({s.g, 0, 0});
        gfx::ClumpPtr shape = gfx::readShape("PNEUGRIP.RWX");
        if (shape) m.embed(std::move(shape));
    }
    gfx::ClumpPtr gripper = m.endClump();
    if (!gripper) return;
    gripper->setJoint(world);
    holder->addChild(std::move(gripper));
}

}  // namespace

// Hangs two legs, two cross bars and four feet under the given clump. Heights are in that clump's
// axes, with its origin taken to be at the placement height h, so the ground is at y = -h. Nothing
// is added when the uniform scale is zero, and a profile shape that cannot be read just leaves out
// its bar.
void AddSupportFrame(SimContext& ctx, gfx::Clump& under, float frameHeight)
{
    if (ctx.pending.uniformScale == 0) return;
    ObjectType* row = pendingRow(ctx);
    if (!row) return;
    const float h = placementHeight(ctx, *row);
    const float L = ctx.pending.reach;
    const float H = frameHeight;
    // Length of a leg. Its top is at H - 0.095, the height of the rail, and its bottom at 0.128 -
    // h. With h = 0.7 and H = 0.095 the leg is 0.572 long and runs from 0 down to -0.572.
    const float k = h + H - 0.223f;
    for (float x : {L / 2 + 0.04f, 0.04f - L / 2}) {
        if (gfx::ClumpPtr leg = gfx::readShape("LsbTableProf.RWX")) {
            gfx::Matrix m = gfx::Matrix::translation({x, H - 0.095f - k / 2, 0});
            m.rotate({0, 0, 1}, 90, gfx::Combine::Precat);
            // Precat steps act in reverse order of writing: the profile is stretched along its own
            // x first, then stood upright, then moved. Scaling after the turn would stretch its
            // thickness instead.
            m.scale({k, 1, 1}, gfx::Combine::Precat);
            leg->setJoint(m);
            // The search may return the leg itself. That clump belongs to the pointer and must not
            // be destroyed here.
            for (int end : {72, 73})
                if (gfx::Clump* e = leg->findTagged(end); e && e != leg.get()) gfx::Clump::destroy(e);
            under.addChild(std::move(leg));
        }
    }
    for (float x : {L / 2 + 0.04f, 0.04f - L / 2}) {
        if (gfx::ClumpPtr cross = gfx::readShape("LsbTableProf.RWX")) {
            gfx::Matrix m = gfx::Matrix::translation({x, 0.088f - h, 0});
            // The two turns lay the profile along z. Scaled to 0.44 it reaches 0.22 to each side,
            // so the feet at 0.18 lie under it.
            m.rotate({1, 0, 0}, 90, gfx::Combine::Precat);
            m.rotate({0, 0, 1}, 90, gfx::Combine::Precat);
            m.scale({0.44f, 1, 1}, gfx::Combine::Precat);
            m.scale({1, 1, 0.6666f}, gfx::Combine::Precat);
            cross->setJoint(m);
            // The end pieces sit at half a unit in the bar's own measure, and the scale of 0.44
            // brings them to its ends.
            if (gfx::Clump* e = cross->findTagged(72); e && e != cross.get()) e->setJoint(gfx::Matrix::translation({-0.5f, 0, 0}));
            if (gfx::Clump* e = cross->findTagged(73); e && e != cross.get()) e->setJoint(gfx::Matrix::translation({0.5f, 0, 0}));
            under.addChild(std::move(cross));
        }
    }
    gfx::Modeller m;
    m.beginClump();
    m.setSurface(0.6f, 0.3f, 0.2f);
    m.setColor(0.1f, 0.1f, 0.1f);
    m.setGeometrySampling(4);
    m.setLightSampling(2);
    gfx::Vec3 at{};
    for (gfx::Vec3 foot : {gfx::Vec3{L / 2, 0.003f - h, 0.18f}, gfx::Vec3{-L / 2, 0.003f - h, 0.18f},
                           gfx::Vec3{-L / 2, 0.003f - h, -0.18f}, gfx::Vec3{L / 2, 0.003f - h, -0.18f}}) {
        // Moves add up in the modeller, so each step is the difference from the last foot. With L
        // = 1 the step from the first foot to the second is -1 along x.
        m.translate(foot - at);
        at = foot;
        modelFoot(m);
    }
    if (gfx::ClumpPtr feet = m.endClump()) under.addChild(std::move(feet));
}

// Reads the robot's shape, makes a root holding a slide or a pedestal, hangs the robot from it,
// places the root and sets the start pose. The kind is a pointer into the shared table, so changes
// made to it here also hold for later robots of that kind. Null when the row, the kind, the shape
// or a needed slide part is missing.
gfx::ClumpPtr BuildRobot(SimContext& ctx, gfx::Vec3 position, float angle)
{
    ObjectType* row = pendingRow(ctx);
    if (!row) return nullptr;
    const int mode = globals().mode;
    const std::string type = row->typeName;
    const int kindRow = DeviceKindIndex(type);
    DeviceKind* kind = kindRow >= 0 ? &globals().deviceKinds[std::size_t(kindRow)] : nullptr;
    // Has to come before the shape is read, since it may change the file name, and before the
    // kind's base height is used below.
    selectRobotShape(*row, kind, mode);
    gfx::ClumpPtr robot = readShapeOrReport(row->shapeFile);
    if (!robot) return nullptr;
    if (!kind) return nullptr;
    const WyObjectData& r = ctx.pending;
    const float L = r.reach;
    // Without LSB.RWX in the resource folder every robot gets the plain pedestal, as do the types
    // other than WY9 and WY4 outside the CIM modes.
    const bool slide = resourceFileExists("LSB.RWX") && (cimMode(mode) || type == "WY9" || type == "WY4");
    float H = r.size2;
    gfx::ClumpPtr root;
    if (slide) {
        root = gfx::Clump::create();
        root->addVertex({0, 0, 0});
        // In the CIM modes the height is fixed, so H - 0.095 below is zero and the rail lies at
        // the root's own height. In the other modes a size2 of 0.2 raises it by 0.105.
        if (cimMode(mode)) H = 0.095f;
        // A reach of 0.01 or less means a robot that does not travel: the root keeps its single
        // vertex and gets no rail or frame.
        if (L > 0.01f) {
            gfx::ClumpPtr rail = gfx::readShape("LSB.RWX");
            gfx::Clump* carriage = rail ? rail->findTagged(51) : nullptr;
            // The carriage is detached below, so it must be a part under the rail and not the
            // rail's top clump.
            if (!carriage || carriage == rail.get()) {
                ShowEngineMessage(kLevelInternalError, "CREATOBJ Error: Fail to create LSB !");
                return nullptr;
            }
            gfx::Clump* mount = part(*robot, kind->partTags[0]);
            gfx::Clump* p52 = rail->findTagged(52);
            gfx::Clump* p53 = rail->findTagged(53);
            gfx::Clump* p54 = rail->findTagged(54);
            if (!p52 || !p53 || !p54) {
                ShowEngineMessage(kLevelFatal, "Cannot read script " + row->shapeFile);
                return nullptr;
            }
            // The carriage leaves the rail for the robot's mount, so that it travels with the
            // robot. The mount is set to height H further down, and the negative offset brings the
            // carriage back to rail level.
            gfx::ClumpPtr carried = carriage->detach();
            carried->setJoint(placed({0, -0.095f - kind->baseHeightOffset, 0}, {0, 1, 0}, 90));
            if (mount) mount->addChild(std::move(carried));
            // The rail is 0.32 longer than the travel. With L = 1 the middle piece is stretched to
            // 1.32 and the end pieces go to -0.66 and 0.66.
            const float W = L + 0.3f + 0.02f;
            gfx::Matrix railJoint = gfx::Matrix::translation({0, H - 0.095f, 0});
            railJoint.scale({W, 1, 1}, gfx::Combine::Precat);
            p52->setJoint(railJoint);
            p53->setJoint(gfx::Matrix::translation({-W / 2, H - 0.095f, 0}));
            p54->setJoint(gfx::Matrix::translation({W / 2, H - 0.095f, 0}));
            // Turned to lie along z and centred at -L/2, so the travel runs from the root's origin
            // to z = -L with 0.16 to spare at each end.
            rail->setJoint(placed({0, 0, -L / 2}, {0, 1, 0}, 90));
            gfx::Clump* hung = root->addChild(std::move(rail));
            AddSupportFrame(ctx, *hung, H);
        }
    } else {
        H = r.size2;
        gfx::Modeller m;
        m.beginClump();
        if (L > 0.01f) {
            m.vertex({0, r.size2, 0});
            m.setSurface(0.1f, 0.2f, 0.2f);
            m.setColor(1, 1, 1);
            // With L = 1 the block is 1.3 long and reaches from z = 0.15 to -1.15, past both ends
            // of the travel.
            m.translate({0, r.size2 / 2, -L / 2});
            m.block({0.12f, r.size2, L + 0.3f});
        } else {
            m.vertex({0, 0, 0});
        }
        root = m.endClump();
        if (!root) {
            ShowEngineMessage(kLevelInternalError, "CREATOBJ Error: Fail to create LSB !");
            return nullptr;
        }
    }
    int catalogue = r.link;
    // A link of zero means the record names no gripper; the layout file decides then, with 633
    // when it has no entry.
    if (catalogue == 0) catalogue = plat::Profile(ctx.layoutPath).GetInt("ROBOT1_Gripper", "GripperCatNum", 633);
    if (mode == kModeCellSetup && type == "WY9") setupGripper(*robot, *kind, catalogue);
    if (mode == kModeCellSimulation && type == "WY9" && (catalogue == 613 || catalogue == 614 || catalogue == 633))
        if (gfx::Clump* g = part(*robot, kind->partTags[6])) g->setStateAll(gfx::kClumpOff);

    // Ownership passes to the root here, so the code below reaches the robot through body.
    gfx::Clump* body = root->addChild(std::move(robot));
    // Only a travelling robot has its mount's joint replaced; otherwise the one from the shape
    // file stays.
    if (L > 0.01f)
        if (gfx::Clump* mount = part(*body, kind->partTags[0])) mount->setJoint(placed({0, H, 0}, {0, 1, 0}, r.size1));
    if (type == "WY3" || type == "WY5" || type == "WY5P") {
        gfx::Modeller m;
        m.beginClump();
        m.setClumpTag(54);
        m.translate({0, 0.095f, 0});
        m.setSurface(0.199219f, 0.234375f, 0.679688f);
        m.setColor(0.96875f, 0.96875f, 0.96875f);
        m.cylinder(0.02f, 0.06f, 0.06f, 6);
        m.disc(0, 0.087f, 20);
        m.translate({0, -0.095f, 0});
        if (gfx::ClumpPtr plate = m.endClump())
            if (gfx::Clump* mount = part(*body, kind->partTags[0])) mount->addChild(std::move(plate));
    }
    // The y of the given position is not used; the height comes from the row. The turn is Precat,
    // so the robot turns about its own origin and not about the world's.
    ctx.workMatrix = gfx::Matrix::translation({position.x, placementHeight(ctx, *row), position.z});
    if (type == "PNEUST" || type == "HYDRAST") ctx.workMatrix.translate({0, 0.06f, 0}, gfx::Combine::Precat);
    ctx.workMatrix.rotate({0, 1, 0}, angle, gfx::Combine::Precat);
    root->setJoint(ctx.workMatrix);
    // The first robot built stays the current one until its handle no longer leads to a clump.
    if (ctx.currentRobot == 0 || !gfx::Clump::fromHandle(ctx.currentRobot)) ctx.currentRobot = root->handle();
    // Posed after the gripper swap: the new gripper hangs from the tags[4] part and turns with it.
    startPose(*body, type, *kind, mode);
    return root;
}

gfx::ClumpPtr BuildSlideBase(SimContext& ctx, gfx::Vec3 position, float angle)
{
    ObjectType* row = pendingRow(ctx);
    if (!row) return nullptr;
    const int mode = globals().mode;
    const WyObjectData& r = ctx.pending;
    const float L = r.reach, W = L + 0.3f + 0.02f;
    // A shape that cannot be read is no error here: a plain block with a jig on top takes its
    // place.
    gfx::ClumpPtr shape = gfx::readShape(row->shapeFile);
    if (!shape) {
        gfx::Modeller m;
        m.beginClump();
        m.setClumpTag(5);
        m.setSurface(0.1f, 0.2f, 0.2f);
        m.setColor(1, 1, 1);
        m.translate({0, r.size2 / 2, 0});
        m.block({L + 0.3f, r.size2, 0.12f});
        gfx::ClumpPtr block = m.endClump();
        if (!block) {
            ShowEngineMessage(kLevelInternalError, "CREATEOBJ_LSB Error: RwClumpEnd is NULL !");
            return nullptr;
        }
        gfx::ClumpPtr jig = gfx::readShape("JIG.RWX");
        if (!jig) {
            ShowEngineMessage(kLevelFatal, "Cannot read JIG.RWX");
            return nullptr;
        }
        jig->setTag(1);
        // The jig starts at the low end of the travel in the cell modes and in the middle
        // otherwise, 0.001 above the block so that the faces do not coincide.
        jig->setJoint(gfx::Matrix::translation({cellMode(mode) ? -L / 2 : 0.0f, r.size2 + 0.001f, 0}));
        block->addChild(std::move(jig));
        gfx::ClumpPtr root = gfx::Clump::create();
        root->addVertex({0, 0, 0});
        root->addChild(std::move(block));
        placeClump(ctx, *root, position, placementHeight(ctx, *row), angle);
        return root;
    }
    const int kindRow = DeviceKindIndex(row->typeName);
    if (kindRow >= 0) {
        DeviceKind& k = globals().deviceKinds[std::size_t(kindRow)];
        // Written to the shared kind table, and only when the slide shape was read; 51 is the
        // carriage.
        k.partTags[0] = 50;
        k.partTags[2] = 51;
    }
    gfx::Clump* rail = shape->findTagged(52);
    gfx::Clump* end53 = shape->findTagged(53);
    gfx::Clump* end54 = shape->findTagged(54);
    if (!rail || !end53 || !end54) {
        ShowEngineMessage(kLevelFatal, "Cannot read script " + row->shapeFile);
        return nullptr;
    }
    // Unlike the rail under a robot this one stays along x. With L = 0.5 the rail is 0.82 long and
    // its ends lie at -0.41 and 0.41.
    rail->setJoint(gfx::Matrix::scaling({W, 1, 1}));
    end53->setJoint(gfx::Matrix::translation({-W / 2, 0, 0}));
    end54->setJoint(gfx::Matrix::translation({W / 2, 0, 0}));
    gfx::Modeller m;
    m.beginClump();
    m.embed(std::move(shape));
    gfx::ClumpPtr slide = endModelled(m);
    if (!slide) return nullptr;
    placeClump(ctx, *slide, position, placementHeight(ctx, *row), angle);
    const float H = cimMode(mode) ? 0.095f : r.size2;
    if (cellMode(mode)) {
        if (gfx::Clump* carriage = slide->findTagged(51)) carriage->setJoint(gfx::Matrix::translation({-L / 2, 0, 0}));
        // Follows placeClump so that the lift is added to the placed joint. With a size2 of 0.3 it
        // is 0.205.
        slide->transformJoint(gfx::Matrix::translation({0, H - 0.095f, 0}), gfx::Combine::Precat);
    } else if (cimMode(mode)) {
        row->servicePoint.y = 0.0075f;
    }
    gfx::ClumpPtr base = gfx::Clump::create();
    base->addVertex({0, 0, 0});
    // Takes back the lift given to the slide, because AddSupportFrame counts its heights from the
    // placement height. In the CIM modes both are zero.
    base->transformJoint(gfx::Matrix::translation({0, -(H - 0.095f), 0}), gfx::Combine::Precat);
    gfx::Clump* hung = slide->addChild(std::move(base));
    AddSupportFrame(ctx, *hung, H);
    return slide;
}

gfx::ClumpPtr BuildGantry(SimContext& ctx, gfx::Vec3 position, float angle)
{
    ObjectType* row = pendingRow(ctx);
    if (!row) return nullptr;
    // s1 is the clear width between the posts and s2 their height; t and u are a tenth of the
    // height and of the width. With s1 = 2 and s2 = 1 the posts stand at -1.05 and 1.05, and the
    // beams, 2.2 long, lie on them from y = 1.0 to 1.2.
    const float s1 = ctx.pending.size1, s2 = ctx.pending.size2, t = 0.1f * s2, u = 0.1f * s1;
    gfx::Modeller frameModel;
    frameModel.beginClump();
    frameModel.setSurface(0.2f, 0.2f, 0.2f);
    frameModel.setColor(1, 1, 1);
    const std::pair<gfx::Vec3, gfx::Vec3> blocks[] = {
        {{-(s1 + t) / 2, s2 / 2, 0}, {t, s2, t}},
        {{(s1 + t) / 2, s2 / 2, 0}, {t, s2, t}},
        {{0, s2 + u / 2, t / 3}, {s1 + 2 * t, u, t / 3}},
        {{0, s2 + u / 2, -t / 3}, {s1 + 2 * t, u, t / 3}},
    };
    for (const auto& [centre, size] : blocks) {
        // Each centre is measured from the origin, so the previous block's move has to be dropped
        // first.
        frameModel.resetTransform();
        frameModel.translate(centre);
        frameModel.block(size);
    }
    gfx::ClumpPtr frame = frameModel.endClump();
    if (!frame) return nullptr;
    gfx::Modeller carriageModel;
    carriageModel.beginClump();
    carriageModel.setSurface(0.3f, 0.5f, 0.2f);
    carriageModel.setColor(0, 0, 1);
    carriageModel.translate({0, s2 / 2 + 0.05f, 0});
    // As thick as the gap between the two beams, t/3, so the post fits between them. For s2 = 1 it
    // reaches from y = 0.05 to 1.05, just into the beams.
    carriageModel.block({t / 3, s2, t / 3});
    gfx::ClumpPtr carriage = carriageModel.endClump();
    if (!carriage) return nullptr;
    gfx::ClumpPtr gripper = gfx::readShape("GRIPPER.RWX");
    if (!gripper) {
        ShowEngineMessage(kLevelFatal, "Cannot read GRIPPER.RWX");
        return nullptr;
    }
    // The carriage is a tagged part of its own below the frame, and the gripper hangs from it, so
    // moving the carriage moves both.
    carriage->setTag(2);
    carriage->addChild(std::move(gripper));
    frame->addChild(std::move(carriage));
    gfx::Modeller m;
    m.beginClump();
    m.vertex({0, 0, 0});
    m.embed(std::move(frame));
    gfx::ClumpPtr gantry = m.endClump();
    if (!gantry) return nullptr;
    placeClump(ctx, *gantry, position, placementHeight(ctx, *row), angle);
    return gantry;
}

}  // namespace sim3d
