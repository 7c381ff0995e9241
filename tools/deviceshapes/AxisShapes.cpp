// Linear axes, the robots' slide, the XY tables, the gantry's gripper and the process station: the moving
// parts carry the tags of their kind's rows, and each sits at rest where a joint of zero puts it.
#include "tools/deviceshapes/DeviceShapes.h"

#include "gfx/Modeller.h"

namespace deviceshapes {

using gfx::Clump;
using gfx::ClumpPtr;
using gfx::Modeller;
using gfx::Vec3;
using namespace sim3d::cimshape;

namespace {

constexpr ShapeRgb kRail{0.7f, 0.72f, 0.75f}, kCarriage{0.2f, 0.45f, 0.85f}, kFrame{0.35f, 0.37f, 0.4f};

// The slide under a robot, or a slide base of its own. Its rail (52) is one metre long along x, from the
// slide's floor up to 0.06, and is stretched to the slide's length; its ends (53, 54) stand at the rail's
// ends. The carriage (51) wraps the rail's top: its cheeks reach down beside the rail and its plate lies
// 0.192 above the slide's floor, where the foot of a robot riding on it stands (the robot hangs the carriage
// 0.095 plus its base's height below its base). The slide's own base (50) is a marker at the floor; 2 is
// the carriage's cable bracket.
ClumpPtr slideShape()
{
    ClumpPtr root = shapePart(0, [](Modeller&) {});
    hangPart(*root, shapePart(50, [](Modeller&) {}), {0, 0, 0});
    hangPart(*root, shapePart(52, [](Modeller& m) {
                 paintSurface(m, kRail);
                 boxAt(m, {1.0f, 0.045f, 0.12f}, {0, 0.0225f, 0});
                 paintSurface(m, kFrame);
                 boxAt(m, {1.0f, 0.015f, 0.06f}, {0, 0.0525f, 0});
             }),
             {0, 0, 0});
    for (auto [tag, x] : {std::pair{53, -0.5f}, std::pair{54, 0.5f}})
        hangPart(*root, shapePart(tag, [](Modeller& m) {
                     paintSurface(m, kCarriage);
                     boxAt(m, {0.03f, 0.09f, 0.15f}, {0, 0.045f, 0});
                 }),
                 {x, 0, 0});
    Clump* carriage = hangPart(*root, shapePart(51, [](Modeller& m) {
                                   paintSurface(m, kCarriage);
                                   boxAt(m, {0.22f, 0.02f, 0.17f}, {0, 0.182f, 0});
                                   paintSurface(m, kFrame);
                                   for (float z : {-0.08f, 0.08f}) boxAt(m, {0.22f, 0.072f, 0.01f}, {0, 0.136f, z});
                                   boxAt(m, {0.16f, 0.03f, 0.16f}, {0, 0.085f, 0});
                               }),
                               {0, 0, 0});
    if (!carriage) return nullptr;
    hangPart(*carriage, tagBlock(2, kCimDark, {0.04f, 0.03f, 0.02f}, {0, 0.15f, 0.1f}), {0, 0, 0});
    return root;
}

// The support frame's profile: a bar one metre long along x, 40 mm square, with its end caps 72 and 73.
ClumpPtr frameProfileShape()
{
    ClumpPtr root = shapePart(0, [](Modeller& m) {
        paintSurface(m, kRail);
        boxAt(m, {1.0f, 0.04f, 0.04f}, {0, 0, 0});
    });
    hangPart(*root, tagBlock(72, kCimDark, {0.01f, 0.044f, 0.044f}), {-0.5f, 0, 0});
    hangPart(*root, tagBlock(73, kCimDark, {0.01f, 0.044f, 0.044f}), {0.5f, 0, 0});
    return root;
}

// A jig plate (also the carriage of a slide built without its shape): its top 0.018 above its origin.
ClumpPtr jigShape()
{
    return shapePart(0, [](Modeller& m) {
        paintSurface(m, kCarriage);
        boxAt(m, {0.14f, 0.012f, 0.14f}, {0, 0.006f, 0});
        paintSurface(m, kCimDark);
        for (float x : {-0.05f, 0.05f}) boxAt(m, {0.012f, 0.006f, 0.1f}, {x, 0.015f, 0});
    });
}

// An XY table: its base 5, the saddle 2 moving along z, the table 1 on it moving along x and the place 3 on
// the table's top, 0.09 above the base's foot; 0.16 of travel each way.
ClumpPtr xyTableShape(ShapeRgb paint)
{
    ClumpPtr root = shapePart(0, [](Modeller&) {});
    Clump* base = hangPart(*root, shapePart(5, [](Modeller& m) {
                               paintSurface(m, kFrame);
                               boxAt(m, {0.5f, 0.03f, 0.5f}, {0, 0.015f, 0});
                               paintSurface(m, kRail);
                               for (float x : {-0.1f, 0.1f}) boxAt(m, {0.03f, 0.015f, 0.48f}, {x, 0.0375f, 0});
                           }),
                           {0, 0, 0});
    Clump* saddle = base ? hangPart(*base, shapePart(2, [&](Modeller& m) {
                                        paintSurface(m, paint);
                                        boxAt(m, {0.3f, 0.02f, 0.14f}, {0, 0.055f, 0});
                                        paintSurface(m, kRail);
                                        for (float z : {-0.04f, 0.04f}) boxAt(m, {0.46f, 0.01f, 0.02f}, {0, 0.07f, z});
                                    }),
                                    {0, 0, 0})
                         : nullptr;
    Clump* table = saddle ? hangPart(*saddle, shapePart(1, [&](Modeller& m) {
                                         paintSurface(m, paint);
                                         boxAt(m, {0.22f, 0.015f, 0.22f}, {0, 0.0825f, 0});
                                     }),
                                     {0, 0, 0})
                          : nullptr;
    if (!table) return nullptr;
    hangPart(*table, tagBlock(3, kCimDark, {0.08f, 0.004f, 0.08f}, {0, -0.002f, 0}), {0, 0.094f, 0});
    return root;
}

// A single linear axis: the rail 5 along x with its fixed end block 2 and the carriage 1 moving along it, the
// place 3 on the carriage's top.
ClumpPtr linearAxisShape(ShapeRgb paint)
{
    ClumpPtr root = shapePart(0, [](Modeller&) {});
    Clump* base = hangPart(*root, shapePart(5, [](Modeller& m) {
                               paintSurface(m, kFrame);
                               boxAt(m, {0.7f, 0.03f, 0.14f}, {0, 0.015f, 0});
                               paintSurface(m, kRail);
                               boxAt(m, {0.66f, 0.02f, 0.05f}, {0, 0.04f, 0});
                           }),
                           {0, 0, 0});
    if (!base) return nullptr;
    hangPart(*base, tagBlock(2, paint, {0.04f, 0.07f, 0.14f}, {0.33f, 0.035f, 0}), {0, 0, 0});
    Clump* carriage = hangPart(*base, shapePart(1, [&](Modeller& m) {
                                   paintSurface(m, paint);
                                   boxAt(m, {0.16f, 0.03f, 0.12f}, {0, 0.065f, 0});
                               }),
                               {0, 0, 0});
    if (!carriage) return nullptr;
    hangPart(*carriage, tagBlock(3, kCimDark, {0.08f, 0.004f, 0.08f}, {0, -0.002f, 0}), {0, 0.084f, 0});
    return root;
}

// The gantry's gripper, hung at the foot of the gantry's carriage: its body 1 and holder 3 above the gripping
// point (the origin), the fingers 6 and 4 reaching down past it on either side.
ClumpPtr gantryGripperShape()
{
    ClumpPtr root = shapePart(1, [](Modeller& m) {
        paintSurface(m, kCimDark);
        boxAt(m, {0.03f, 0.02f, 0.03f}, {0, 0.05f, 0});
    });
    Clump* holder = hangPart(*root, shapePart(3, [](Modeller& m) {
                                 paintSurface(m, kCarriage);
                                 boxAt(m, {0.05f, 0.02f, 0.06f}, {0, 0.03f, 0});
                             }),
                             {0, 0, 0});
    if (!holder) return nullptr;
    hangPart(*holder, tagBlock(6, kRail, {0.02f, 0.05f, 0.006f}, {0, 0.005f, -0.02f}), {0, 0, 0});
    hangPart(*holder, tagBlock(4, kRail, {0.02f, 0.05f, 0.006f}, {0, 0.005f, 0.02f}), {0, 0, 0});
    return root;
}

// The process station: a frame over a bath. Its bridge 101 moves along x, the carriage 102 along z on it and
// the quill 103 up and down, carrying the holder 104 whose fingers 105 and 106 close 0.1 below it (the tool
// point). At rest the holder stands over the bath's rack, place 2 (0.7 up at the station's origin); place 1 is
// the table at (-0.675, 0.86, -0.31).
ClumpPtr processStationShape()
{
    ClumpPtr root = shapePart(0, [](Modeller&) {});
    Clump* base = hangPart(*root, shapePart(1, [](Modeller& m) {
                               paintSurface(m, kFrame);
                               for (float x : {-0.95f, 0.3f})
                                   for (float z : {-0.55f, 0.3f}) boxAt(m, {0.05f, 1.55f, 0.05f}, {x, 0.775f, z});
                               for (float z : {-0.55f, 0.3f}) boxAt(m, {1.3f, 0.05f, 0.05f}, {-0.325f, 1.55f, z});
                               // The bath with its rack, and the table of place 1.
                               paintSurface(m, kBlue);
                               boxAt(m, {0.44f, 0.5f, 0.02f}, {0, 0.7f, 0.17f});
                               boxAt(m, {0.44f, 0.5f, 0.02f}, {0, 0.7f, -0.17f});
                               boxAt(m, {0.02f, 0.5f, 0.32f}, {0.21f, 0.7f, 0});
                               boxAt(m, {0.02f, 0.5f, 0.32f}, {-0.21f, 0.7f, 0});
                               boxAt(m, {0.44f, 0.02f, 0.36f}, {0, 0.46f, 0});
                               paintSurface(m, kGlass, 0.5f, 0.3f);
                               boxAt(m, {0.4f, 0.3f, 0.32f}, {0, 0.6f, 0});
                               paintSurface(m, kCimDark);
                               boxAt(m, {0.2f, 0.01f, 0.2f}, {0, 0.695f, 0});
                               paintSurface(m, kGrey);
                               boxAt(m, {0.26f, 0.02f, 0.26f}, {-0.675f, 0.849f, -0.31f});
                               boxAt(m, {0.05f, 0.84f, 0.05f}, {-0.675f, 0.42f, -0.31f});
                           }),
                           {0, 0, 0});
    if (!base) return nullptr;
    Clump* bridge = hangPart(*base, shapePart(101, [](Modeller& m) {
                                 paintSurface(m, kOrange);
                                 boxAt(m, {0.08f, 0.06f, 0.95f}, {0, 1.6f, -0.125f});
                             }),
                             {0, 0, 0});
    Clump* carriage = bridge ? hangPart(*bridge, shapePart(102, [](Modeller& m) {
                                            paintSurface(m, kCarriage);
                                            boxAt(m, {0.14f, 0.1f, 0.12f}, {0, 1.6f, 0});
                                        }),
                                        {0, 0, 0})
                             : nullptr;
    Clump* quill = carriage ? hangPart(*carriage, shapePart(103, [](Modeller& m) {
                                           paintSurface(m, kRail);
                                           boxAt(m, {0.04f, 0.5f, 0.04f}, {0, 1.45f, 0});
                                       }),
                                       {0, 0, 0})
                            : nullptr;
    Clump* holder = quill ? hangPart(*quill, shapePart(104, [](Modeller& m) {
                                         paintSurface(m, kCimDark);
                                         boxAt(m, {0.1f, 0.03f, 0.06f}, {0, 0.015f, 0});
                                     }),
                                     {0, 1.2f, 0})
                          : nullptr;
    if (!holder) return nullptr;
    hangPart(*holder, tagBlock(105, kRail, {0.008f, 0.1f, 0.04f}, {0, -0.05f, 0}), {-0.03f, 0, 0});
    hangPart(*holder, tagBlock(106, kRail, {0.008f, 0.1f, 0.04f}, {0, -0.05f, 0}), {0.03f, 0, 0});
    return root;
}

}  // namespace

std::vector<NamedShape> AxisShapes()
{
    std::vector<NamedShape> out;
    out.push_back({"LSB.RWX", slideShape()});
    out.push_back({"LsbTableProf.RWX", frameProfileShape()});
    out.push_back({"JIG.RWX", jigShape()});
    out.push_back({"WYXY.RWX", xyTableShape({0.2f, 0.45f, 0.85f})});
    out.push_back({"WYXYCIM.RWX", xyTableShape(kOrange)});
    out.push_back({"WYXYCELL.RWX", xyTableShape({0.25f, 0.6f, 0.3f})});
    out.push_back({"WYX.RWX", linearAxisShape({0.2f, 0.45f, 0.85f})});
    out.push_back({"WYXCIM.RWX", linearAxisShape(kOrange)});
    out.push_back({"WYXCELL.RWX", linearAxisShape({0.25f, 0.6f, 0.3f})});
    out.push_back({"GRIPPER.RWX", gantryGripperShape()});
    out.push_back({"PROCST.RWX", processStationShape()});
    return out;
}

}  // namespace deviceshapes
