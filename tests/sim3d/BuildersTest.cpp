// The object-type table and the builders: placement heights, shapes and bitmaps, the part and
// primitive builders, robots on slides, and the cell equipment.
#include "SimTestSupport.h"

#include "sim3d/engine/Builders.h"
#include "sim3d/engine/CellSimulation.h"
#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/Geometry.h"
#include "sim3d/engine/PartBuilders.h"

#include <cmath>

using namespace sim3d;
using simtest::SimTest;

namespace {

// These tests turn object records into scene clumps and read the result back. The fixture writes
// two placeholder shapes, opens a cell simulation and clears the message boxes, so a test sees
// only the boxes it causes itself. Its build helper fills the context's pending record, looks up
// the type's row and calls that row's builder, which takes its sizes and options from the record.
// Shape and bitmap files have to be on disk before the build that reads them. Builders also write
// to shared state such as the pending record, the cable handles and the global type and kind
// tables, and several tests check those effects.
struct Builders : SimTest {
    void SetUp() override
    {
        SimTest::SetUp();
        writeShape("TRASH.RWX", simtest::part(0));
        writeShape("PLCCABINET.RWX", simtest::part(0));
        ASSERT_TRUE(open(kModeCellSimulation));
        ui.boxes.clear();
    }
    // Runs the type's builder for a pending record as the loaders do.
    gfx::ClumpPtr build(const std::string& type, gfx::Vec3 at = {}, float angle = 0,
                        std::function<void(WyObjectData&)> fill = {})
    {
        // The record is a reference into the context because a builder receives only position and
        // angle and reads the rest from there. It is zeroed first so that no field of an earlier
        // build carries over.
        WyObjectData& r = ctx().pending;
        r = WyObjectData::zeroed();
        r.setName(type + "1");
        r.setType(type);
        r.intId = 1;
        r.color = -1;
        // The row is chosen before the callback runs, so a callback may change the name or any
        // size, but changing the type there would not select another builder.
        r.typeIndex = ObjectTypeIndex(type);
        if (fill) fill(r);
        ObjectType* row = objectTypeRow(r.typeIndex);
        // Null comes back for an unknown type, for a row without a builder and for a builder that
        // failed. Tests that expect a failure therefore often check the box text too.
        return row && row->builder ? row->builder(ctx(), at, angle) : nullptr;
    }
    // Joins the world bounds of the clumps that forEach visits by adding both corners of each box,
    // which gives the extent of an object made of several parts.
    static gfx::Box worldBox(gfx::Clump& c)
    {
        gfx::Box box;
        c.forEach([&](gfx::Clump& each) {
            gfx::Box b = each.worldBounds();
            // An empty box has no real corners, and adding them would spoil the union.
            if (!b.empty()) {
                box.add(b.min);
                box.add(b.max);
            }
        });
        return box;
    }
};

// A cell that only notes which lights a panel registers. The list keeps the order of the calls,
// and the panel test relies on that order.
struct Registered : CellSimulation {
    std::vector<std::tuple<int, bool, int>> lights;
    void registerIoLight(SimContext&, int controller, bool output, int channel, gfx::Clump&) override
    {
        lights.emplace_back(controller, output, channel);
    }
};

}  // namespace

TEST_F(Builders, TheTypeTableHoldsItsRowsInOrder)
{
    EXPECT_EQ(globals().objectTypes.size(), 158u);
    EXPECT_EQ(ObjectTypeIndex("ANALOGREP"), 0);
    EXPECT_EQ(ObjectTypeIndex("WY9"), 51);
    EXPECT_EQ(ObjectTypeIndex("KAVMILL"), 107);
    EXPECT_EQ(ObjectTypeIndex("PART"), 133);
    EXPECT_EQ(ObjectTypeIndex("CNCCUBE"), 157);
    // Type names are matched by exact case; an unknown name gives -1.
    EXPECT_EQ(ObjectTypeIndex("cnccube"), -1);
    const ObjectTypeTable& t = globals().objectTypes;
    // The name must be in the table: -1 cast to size_t would index far beyond the last row.
    auto row = [&](const char* name) -> const ObjectType& { return t[std::size_t(ObjectTypeIndex(name))]; };
    EXPECT_EQ(row("ACLDRIVER").bitmap1, "acl.bmp");
    EXPECT_EQ(row("SCBSDRIVER").shapeFile, "DRIVER.RWX");
    EXPECT_EQ(row("USEROBJ7").bitmap1, "USER5.bmp");
    EXPECT_EQ(row("USEROBJ7").bitmap2, "USER7A.bmp");
    // The blank at the end belongs to the table entry, and the comparison is exact.
    EXPECT_EQ(row("CMM").bitmap2, "CMM.BMP ");
    EXPECT_EQ(row("RTABLE12").shapeFile, "RTABLE.RWX");
    EXPECT_EQ(row("WS").bitmap1, "");       // empty
    EXPECT_EQ(row("TRASH").bitmap1, " ");   // blank
    EXPECT_EQ(row("PROCST").servicePoint, (gfx::Vec3{-0.675f, 0.86f, -0.31f}));
    EXPECT_EQ(row("SQRAS").capacity, 72);
    EXPECT_EQ(row("SQRAS").level, 0);
    EXPECT_EQ(row("TEXT").level, 2);
    // PART has a row but no builder, so the build helper would return null for it.
    EXPECT_EQ(row("PART").builder, nullptr);
    EXPECT_FLOAT_EQ(row("LR200iC").reach, 0.704f);
    EXPECT_EQ(row("GENTRY").shapeFile, " ");
}

TEST_F(Builders, ShapesStandAtTheHeightOfTheirPlacement)
{
    // The y handed to the builder and the height at which the object must end up.
    struct Case {
        const char* type;
        int placement;
        float y, height;
    };
    // From the same y of 0.3, placement 0 puts TRASH at 0.8, placement 1 keeps 0.3 and placement 2
    // gives 1.2. PLCCAB with placement 0 stands at 0, so the height depends on the type as well as
    // on the placement.
    for (Case c : {Case{"TRASH", 0, 0.3f, 0.8f}, Case{"TRASH", 1, 0.3f, 0.3f}, Case{"TRASH", 2, 0.3f, 1.2f},
                   Case{"PLCCAB", 0, 0.3f, 0.0f}}) {
        gfx::ClumpPtr obj = build(c.type, {1, c.y, 2}, 90, [&](WyObjectData& r) { r.placement = c.placement; });
        ASSERT_TRUE(obj) << c.type;
        EXPECT_EQ(obj->worldOrigin(), (gfx::Vec3{1, c.height, 2})) << c.type << " " << c.placement;
        // For a turn about y this element is minus the sine of the angle, so 90 degrees gives -1.
        EXPECT_NEAR(obj->joint().element(0, 2), -1, 1e-6);  // turned 90 degrees about y
        EXPECT_EQ(obj->vertex(1), (gfx::Vec3{0, 0, 0}));    // the foot point
    }
    // RACK.RWX was never written. The list compared next holds this one message only, so the four
    // builds above must have shown no box.
    EXPECT_FALSE(build("RACK"));
    EXPECT_EQ(ui.boxTexts(), (std::vector<std::string>{"Fatal Error:\nCannot read script RACK.RWX"}));
}

TEST_F(Builders, BitmapsAreReadOnlyForLabelledFaces)
{
    // USER1 has a face tagged 1 and USER2 has none. Neither bitmap exists at this point.
    writeShape("USER1.RWX", simtest::labelledPart(0, 1));
    writeShape("USER2.RWX", simtest::part(0));
    EXPECT_FALSE(build("USEROBJ1"));
    EXPECT_EQ(ui.boxTexts(), (std::vector<std::string>{"Fatal Error:\nCannot read bitmap USER1.bmp"}));
    EXPECT_TRUE(build("USEROBJ2"));  // no labelled face: its missing bitmaps are never read
    // Once the bitmap is there the same build succeeds, so the earlier failure must not be
    // remembered.
    simtest::writeBmp(resources / "USER1.bmp");
    gfx::ClumpPtr obj = build("USEROBJ1");
    ASSERT_TRUE(obj);
    EXPECT_NE(obj->polygon(obj->polygonTagged(1)).texture, nullptr);
}

TEST_F(Builders, PartsModelledInCode)
{
    // Size1 is the diameter. The centre is expected at 0.8 + 0.025 + 0.0001 = 0.8251, the last
    // term being a small lift that keeps the ball just above its support.
    gfx::ClumpPtr ball = build("BALL", {0, 0.8f, 0}, 0, [](WyObjectData& r) { r.size1 = 0.05f; });
    ASSERT_TRUE(ball);
    gfx::Box b = worldBox(*ball);
    EXPECT_NEAR(b.max.y - 0.025f, 0.8251f, 1e-5);  // the centre
    EXPECT_NEAR(b.min.y, 0.8f, 1e-5);              // the foot point

    // Size1 is the diameter and size2 the length. The top lies at 0.1 + 0.0001, with the same
    // small lift as the ball.
    gfx::ClumpPtr lying = build("HCYLINDER", {}, 0, [](WyObjectData& r) {
        r.size1 = 0.1f;
        r.size2 = 0.4f;
    });
    ASSERT_TRUE(lying);
    b = worldBox(*lying);
    EXPECT_NEAR(b.max.z - b.min.z, 0.4f, 1e-5);  // along z, resting on the floor
    EXPECT_NEAR(b.max.y, 0.1001f, 1e-5);

    // The plate is centred on its origin in x and z. Vertex 2 is the corner at -0.2 / 2 = -0.1 and
    // 0.1 / 2 = 0.05, and its height is half the thickness plus the lift, 0.005 + 0.0001 = 0.0051.
    gfx::ClumpPtr plate = build("WPLATE1", {}, 0, [](WyObjectData& r) {
        r.size1 = 0.2f;
        r.size2 = 0.01f;
        r.size3 = 0.1f;
    });
    ASSERT_TRUE(plate);
    // Vertices count from 1, so vertex 6 is the last one. The assertion stops the test before a
    // shorter plate is read past its end.
    ASSERT_EQ(plate->vertexCount(), 6);
    EXPECT_NEAR(plate->vertex(2).x, -0.1f, 1e-6);
    EXPECT_NEAR(plate->vertex(2).y, 0.0051f, 1e-6);
    EXPECT_NEAR(plate->vertex(2).z, 0.05f, 1e-6);
    EXPECT_NEAR(plate->vertex(6).x, 0, 1e-6);
    EXPECT_NEAR(plate->vertex(6).y, 0.0051f, 1e-6);

    // A label floats at 1.2 whatever its placement, and gives up its external identifier.
    simtest::writeBmp(resources / "SIGN1.BMP");
    // The bitmap's file name comes from the object's name, SIGN1 giving SIGN1.BMP, which is why
    // the default name is replaced here.
    gfx::ClumpPtr label = build("TEXT", {1, 0.8f, 1}, 0, [](WyObjectData& r) {
        r.setName("SIGN1");
        r.placement = 1;
        r.extId = 5;
    });
    ASSERT_TRUE(label);
    EXPECT_FLOAT_EQ(label->worldOrigin().y, 1.2f);
    // The builder clears the field in the pending record itself, so code that uses the record
    // after the build sees 0 instead of 5.
    EXPECT_EQ(ctx().pending.extId, 0);
    EXPECT_FALSE(build("TEXT", {}, 0, [](WyObjectData& r) { r.setName("NONE"); }));
    // The text key appears in the message as it stands, followed by the file name formed from the
    // object's name.
    EXPECT_EQ(ui.boxTexts().back(), "Error:\nIDS_CREATOBJErrorBitmapForTextCannotBeRead NONE.BMP");
}

TEST_F(Builders, MachineBoxesScaleTheirHeight)
{
    writeShape("CNC.RWX", simtest::part(0, 1));
    // A size3 of 0.45 is used as the height. Both 0 and 60 give 0.6 instead, so a missing or an
    // oversized height still yields a usable box.
    for (auto [size3, height] : {std::pair{0.0f, 0.6f}, {0.45f, 0.45f}, {60.0f, 0.6f}}) {
        const float s3 = size3;  // a structured binding cannot be captured by every compiler we build with
        gfx::ClumpPtr box = build("MILL_M", {}, 0, [&](WyObjectData& r) {
            r.size1 = 0.5f;
            r.size2 = 0.7f;
            r.size3 = s3;
        });
        ASSERT_TRUE(box);
        gfx::Box b = box->bounds();
        EXPECT_NEAR(b.max.y - b.min.y, height, 1e-5) << s3;
        EXPECT_NEAR(b.max.x - b.min.x, 0.5f, 1e-5);
    }
}

TEST_F(Builders, LetteringReadsOneGlyphPerCharacter)
{
    // Glyph files are named by the three-digit character code: 065 is "A" and 049 is "1". The two
    // Text files are rewritten below with a width line, while the TextSolid one stays without.
    for (const char* glyph : {"Text/065.RWX", "Text/049.RWX", "TextSolid/065.RWX"}) writeShape(glyph, simtest::part(0, 0.05f));
    // The width is the seventh item of the third line.
    auto glyphFile = [&](const std::string& name, const std::string& third) {
        // The given text lands on the third line of the file. The marker "#" counts as the first
        // item, so in "# a b c d e 0.05" the seventh is 0.05.
        std::string text = "shape 1\n# glyph\n" + third + "\nclump\nvertex 0 0 0\nend\n";
        writeFile(resources / name, text);
    };
    glyphFile("Text/065.RWX", "# a b c d e 0.05");
    // 1000 is the largest width accepted; the same file with 1000.5 is refused further down.
    glyphFile("Text/049.RWX", "# a b c d e 1000 ");
    gfx::ClumpPtr text = build("TEXT3D", {0, 1, 0}, 0, [](WyObjectData& r) {
        r.setName("A1");
        r.size2 = 1;
    });
    ASSERT_TRUE(text);
    ASSERT_EQ(text->childCount(), 2);
    // Children count from 0, so child 1 is the second glyph, and only the width of the first one
    // moves it.
    EXPECT_FLOAT_EQ(text->child(1)->joint().origin().x, 0.05f);  // after the width of "A"
    EXPECT_EQ(text->worldOrigin(), (gfx::Vec3{0, 1, 0}));
    // A width above 1000 or a missing glyph fails the whole text.
    glyphFile("Text/049.RWX", "# a b c d e 1000.5 ");
    EXPECT_FALSE(build("TEXT3D", {}, 0, [](WyObjectData& r) { r.setName("A1"); }));
    // The glyph for "B", 066, was never written. One missing character leaves no partial text
    // behind.
    EXPECT_FALSE(build("TEXT3D", {}, 0, [](WyObjectData& r) { r.setName("AB"); }));
    EXPECT_FALSE(build("TEXT3D", {}, 0, [](WyObjectData& r) {
        r.setName("A");
        r.solidText = 1;  // "TextSolid/065.RWX" has no width line
    }));
    struct Case {
        std::string third;
        float width;
    };
    // Characters after the number are ignored, so "12.5x" reads 12.5. A line with fewer than seven
    // items gives -1, and so does a literal -1, which means callers cannot tell the two apart.
    for (const Case& c : {Case{"# a b c d e 12.5x", 12.5f}, Case{"# a b c d e -1x", -1}, Case{"# a b c d ex", -1},
                          Case{"x", -1}, Case{"", -1}}) {
        glyphFile("Text/050.RWX", c.third);
        // The backslash path must find the file written with a forward slash.
        EXPECT_FLOAT_EQ(ReadGlyphWidth("Text\\050.RWX"), c.width) << c.third;
    }
    writeFile(resources / "Text/051.RWX", "shape 1\n");
    EXPECT_FLOAT_EQ(ReadGlyphWidth("Text/051.RWX"), -1);
}

TEST_F(Builders, TheViseHangsUnderItsMachine)
{
    writeShape("ManualVise.rwx", simtest::part(0));
    writeFile(folder / "cell.3dc", "[General]\nViseX=12.5\nViseY=abc\n");
    // AddVise receives no offsets of its own; it reads ViseX and ViseY from the layout file named
    // in the context, so the path is set before the call.
    ctx().layoutPath = (folder / "cell.3dc").string();
    gfx::ClumpPtr table = simtest::part(2);
    // The returned pointer does not own the vise. It hangs in the table's clump, as the parent
    // check shows, and must not be used after the table is gone.
    gfx::Clump* vise = AddVise(ctx(), *table, 1, {0.1f, 0.2f, 0.3f});
    ASSERT_NE(vise, nullptr);
    EXPECT_EQ(vise->tag(), 200);
    EXPECT_EQ(vise->parent(), table.get());
    const gfx::Vec3 o = vise->joint().origin();
    EXPECT_NEAR(o.x, 0.1f + 0.0505f, 1e-6);
    EXPECT_NEAR(o.y, 0.2f, 1e-6);
    EXPECT_NEAR(o.z, 0.3f, 1e-6);  // "abc" reads 0
    // Kind 4 names no vise. Kind 2 is known, but its shape file was not written; both cases end in
    // null.
    EXPECT_EQ(AddVise(ctx(), *table, 4, {}), nullptr);
    EXPECT_EQ(AddVise(ctx(), *table, 2, {}), nullptr);  // PneuVise.rwx is missing
}

TEST_F(Builders, DigitalIoPanelsHaveEightOrSixteenChannels)
{
    // The context takes ownership of the cell, and the plain pointer is kept only to read the
    // recorded lights while that cell is in place.
    auto* reg = new Registered;
    ctx().cell.reset(reg);
    // The link field carries the N parameter, the number of channels per direction; 12 is neither
    // 8 nor 16, so nothing is built.
    EXPECT_FALSE(build("DIGITALIO", {}, 0, [](WyObjectData& r) { r.link = 12; }));
    EXPECT_EQ(ui.boxTexts().back(), "Fatal Error:\nThe N parameter for DIGITALIO can be 8 or 16 only.");
    gfx::ClumpPtr panel = build("DIGITALIO", {}, 0, [](WyObjectData& r) {
        r.link = 16;
        // This field carries the M parameter, the controller ID. Unlike a wrong N, a wrong M only
        // shows a message: the ID becomes 1 and the panel is still built.
        r.uniformScale = 30;
    });
    ASSERT_TRUE(panel);
    EXPECT_EQ(ui.boxTexts().back(), "Fatal Error:\nThe M parameter for DIGITALIO is not a valid controller ID.");
    EXPECT_EQ(ctx().pending.uniformScale, 1);
    // 16 inputs and 16 outputs, one child each.
    EXPECT_EQ(panel->childCount(), 32);
    ASSERT_EQ(reg->lights.size(), 32u);
    // Inputs are registered first, then outputs, with channels starting at 0 in both halves. Entry
    // 31 is therefore output 15.
    EXPECT_EQ(reg->lights[0], std::make_tuple(1, false, 0));
    EXPECT_EQ(reg->lights[31], std::make_tuple(1, true, 15));
    // Light 12 of the outputs: column 4 (the gap after 3), second row.
    const gfx::Box light = panel->child(16 + 12)->bounds();
    // Rows hold eight lights, so light 12 is in column 12 - 8 = 4. That gives 0.16 - 0.16 + 0.03 =
    // 0.03, where the 0.03 is the gap in the middle of the row.
    EXPECT_NEAR((light.min.x + light.max.x) / 2, 0.04f * 4 - 0.16f + 0.03f, 1e-6);
    EXPECT_NEAR((light.min.z + light.max.z) / 2, 0.07f + 0.04f, 1e-6);
}

TEST_F(Builders, RacksAndFeedersFollowTheirSizes)
{
    // Link gives the columns and uniformScale the rows: two columns need three dividers, and three
    // rows need four shelves in each column.
    gfx::ClumpPtr rack = build("NXMAS", {}, 0, [](WyObjectData& r) {
        r.link = 2;
        r.uniformScale = 3;
    });
    ASSERT_TRUE(rack);
    // Three dividers (8 vertices each) and four shelves per column, after the origin vertex.
    EXPECT_EQ(rack->vertexCount(), 1 + 8 * (3 + 2 * 4));
    // The boxes start at vertex 2 and take 8 vertices each. The last of the eleven therefore
    // begins at 2 + 8 * 10 = 82.
    EXPECT_NEAR(rack->vertex(2 + 8 * 10).x, 0.476f + 0.009f, 1e-5);  // the last divider's first corner
    EXPECT_NEAR(rack->bounds().max.y, 0.48f, 1e-5);
    // These sizes would need about 80 billion vertices, more than a 32-bit count can hold, so the
    // builder has to refuse them.
    EXPECT_FALSE(build("NXMAS", {}, 0, [](WyObjectData& r) {
        r.link = 100000;
        r.uniformScale = 100000;
    }));

    gfx::ClumpPtr feeder = build("GRVFDR");
    ASSERT_TRUE(feeder);
    // The chute falls from the high legs (0.28) to the low ones (0.2): about -21.8 degrees.
    gfx::Clump* chute = feeder->findTagged(6);
    const gfx::Vec3 along = chute->vertex(1) - chute->vertex(2);
    // The fall is 0.28 - 0.2 = 0.08 over a run of 0.2, a slope of 0.4, whose angle is 21.8014
    // degrees. The factor turns radians into degrees.
    EXPECT_NEAR(std::atan2(along.y, along.x) * 57.29578, -21.8014, 1e-3);
    for (int tag : {1, 2, 3, 4, 5, 7, 8, 10}) EXPECT_NE(feeder->findTagged(tag), nullptr) << tag;
}

TEST_F(Builders, TheWeldingCableJoinsMachineAndStand)
{
    gfx::ClumpPtr machine = simtest::group(0, {10, 11});
    machine->findTagged(10)->setJoint(gfx::Matrix::translation({0.3f, 0.8f, 0}));  // as high as the stand's
    writeShape("WELDMACH.RWX", machine);
    gfx::ClumpPtr stand = simtest::group(0, {10});
    writeShape("GUNSTAND.RWX", stand);
    writeShape("GUN.RWX", simtest::part(0));
    globals().mode = kModeCimSimulation;
    // All the shape files are already written, so the refusal comes from the mode and not from a
    // missing file.
    EXPECT_FALSE(build("WELDGUN"));
    globals().mode = kModeCellSetup;
    // The machine first: no gun stand named GUN1 yet, no cable.
    gfx::ClumpPtr m = build("WELDING", {-1, 0, 0});
    ASSERT_TRUE(m);
    // The scene now owns the machine. The builder looks for the partner among objects already in
    // the scene, so each object has to be added before the other one is built.
    ctx().scene->add(std::move(m));
    EXPECT_EQ(ctx().weldCable, 0u);
    gfx::ClumpPtr gun = build("WELDGUN", {1, 0, 0}, 0, [](WyObjectData& r) { r.setName("GUN1"); });
    ASSERT_TRUE(gun);
    // The name GUN1 is only in the pending record. It has to be attached to the clump before the
    // next build overwrites that record, or the machine could not find the stand by name.
    attachRecord(*gun, ctx().pending);
    ctx().scene->add(std::move(gun));
    // A welding machine named WELDING1 built after it makes the cable.
    gfx::ClumpPtr second = build("WELDING", {-1, 0, 1}, 0, [](WyObjectData& r) { r.setName("WELDING1"); });
    ASSERT_TRUE(second);
    // The context keeps handles, not pointers, for the cable and its two sockets, so each is
    // resolved before use.
    gfx::Clump* cable = gfx::Clump::fromHandle(ctx().weldCable);
    ASSERT_NE(cable, nullptr);
    const gfx::Vec3 from = gfx::Clump::fromHandle(ctx().weldMachineSocket)->worldOrigin();
    const gfx::Vec3 to = gfx::Clump::fromHandle(ctx().gunStandSocket)->worldOrigin();
    EXPECT_FLOAT_EQ(ctx().weldCableLength, gfx::distance(from, to));
    gfx::Box b = worldBox(*cable);
    EXPECT_NEAR(b.min.x, std::min(from.x, to.x), 0.01f);
    EXPECT_NEAR(b.max.x, std::max(from.x, to.x), 0.01f);
}

TEST_F(Builders, TablesWithoutProfilesAreSimpleTables)
{
    // Size1 runs along x and size2 along z. No height is given, and the top is expected at 0.8.
    gfx::ClumpPtr table = build("TABLE", {1, 0.5f, 0}, 0, [](WyObjectData& r) {
        r.size1 = 2;
        r.size2 = 0.5f;
        r.placement = 1;
    });
    ASSERT_TRUE(table);
    gfx::Box b = worldBox(*table);
    EXPECT_NEAR(b.max.y, 0.8f, 1e-5);
    EXPECT_NEAR(b.max.x - b.min.x, 2, 1e-5);
    EXPECT_NEAR(b.max.z - b.min.z, 0.5f, 1e-5);
}

TEST_F(Builders, RobotsRideOnTheirSlide)
{
    writeShape("WY9.RWX", simtest::group(0, {2, 1, 5, 4, 3, 8, 6, 7}));
    gfx::ClumpPtr slide = simtest::group(0, {51, 52, 53, 54});
    writeShape("LSB.RWX", slide);
    // The record's general fields get a special meaning for a robot, as noted beside each.
    gfx::ClumpPtr robot = build("WY9", {0, 0, 0}, 0, [](WyObjectData& r) {
        r.reach = 0.5f;  // the slide length
        r.size1 = 30;    // turn on the slide
        r.size2 = 0.4f;  // base height
    });
    ASSERT_TRUE(robot);
    gfx::Clump* rail = robot->findTagged(52);
    ASSERT_NE(rail, nullptr);
    // Row 0 of the joint is the rail's x axis, so its length is the scale in x. The two end pieces
    // sit at half of it on either side, 0.82 / 2 = 0.41.
    EXPECT_NEAR(gfx::length(rail->joint().row(0)), 0.82f, 1e-5);
    EXPECT_NEAR(robot->findTagged(53)->joint().origin().x, -0.41f, 1e-5);
    EXPECT_NEAR(robot->findTagged(54)->joint().origin().x, 0.41f, 1e-5);
    gfx::Clump* slideClump = rail->parent();
    // The slide is shifted back by half its length, 0.5 / 2 = 0.25, and turned 90 degrees so that
    // the rail's own x axis runs along the cell's z axis.
    EXPECT_NEAR(slideClump->joint().origin().z, -0.25f, 1e-5);
    EXPECT_NEAR(MatrixYAngle(slideClump->joint()), 90, 1e-3);
    gfx::Clump* base = robot->findTagged(2);  // slot 1 of WY9
    EXPECT_NEAR(base->joint().origin().y, 0.4f, 1e-5);
    EXPECT_NEAR(MatrixYAngle(base->joint()), 30, 1e-3);
    // The carriage is moved from the slide's clump to the robot's base. Left where it was, it
    // would stay behind when the base travels.
    EXPECT_EQ(robot->findTagged(51)->parent(), base);  // the carriage rides with the robot
    EXPECT_EQ(robot->findTagged(8)->state(), gfx::kClumpOff);  // the simulation shows its own gripper
    EXPECT_EQ(ctx().currentRobot, robot->handle());

    // Without a slide length no slide is built.
    gfx::ClumpPtr still = build("WY9");
    ASSERT_TRUE(still);
    EXPECT_EQ(still->findTagged(52), nullptr);
    // Without a slide the base keeps the identity joint, neither raised nor turned.
    EXPECT_TRUE(still->findTagged(2)->joint() == gfx::Matrix());
}

TEST_F(Builders, RobotRowsChangeForEveryLaterRobot)
{
    // Only the CIM shape is written for WYXY, so its build can succeed only if the row is switched
    // to that file before the shape is read.
    writeShape("WYXYCIM.RWX", simtest::part(0));
    writeShape("WY4.RWX", simtest::group(0, {8, 6, 5, 4, 7, 3, 1, 2}));
    writeShape("WY4CIM.RWX", simtest::group(0, {8, 6, 5, 4, 7, 3, 1, 2, 21, 22}));
    globals().mode = kModeCimSimulation;
    ASSERT_TRUE(build("WYXY"));
    // The switch is made in the global table and outlasts the build, so it applies to every later
    // object of this type.
    EXPECT_EQ(globals().objectTypes[std::size_t(ObjectTypeIndex("WYXY"))].shapeFile, "WYXYCIM.RWX");
    ASSERT_TRUE(build("WY4"));
    const DeviceKind& wy4 = globals().deviceKinds[std::size_t(DeviceKindIndex("WY4"))];
    EXPECT_FLOAT_EQ(wy4.baseHeightOffset, 0.005f);
    EXPECT_FLOAT_EQ(wy4.links[2], 135000);
    EXPECT_EQ(globals().objectTypes[std::size_t(ObjectTypeIndex("WY4"))].shapeFile, "WY4CIM.RWX");

    // A slide base writes its part tags into the kind, once LSB.RWX is there; without it a simple
    // track carries a jig.
    writeShape("JIG.RWX", simtest::part(0));
    // LSB.RWX does not exist yet, and that is what selects the simple track. Writing it any
    // earlier would change what this part tests.
    gfx::ClumpPtr track = build("LSB_S_M_1", {}, 0, [](WyObjectData& r) { r.reach = 1; });
    ASSERT_TRUE(track);
    EXPECT_NE(track->findTagged(5), nullptr);
    EXPECT_NE(track->findTagged(1), nullptr);
    EXPECT_EQ(DeviceKindPartTag("LSB", 1), 5);
    writeShape("LSB.RWX", simtest::group(0, {51, 52, 53, 54}));
    ASSERT_TRUE(build("LSB_S_M_1", {}, 0, [](WyObjectData& r) { r.reach = 1; }));
    // The same slot read 5 after the first build. Code that caches a part tag across builds of
    // this type would hold a stale one.
    EXPECT_EQ(DeviceKindPartTag("LSB", 1), 50);
    EXPECT_EQ(DeviceKindPartTag("LSB", 3), 51);
    EXPECT_FLOAT_EQ(globals().objectTypes[std::size_t(ObjectTypeIndex("LSB_S_M_1"))].servicePoint.y, 0.0075f);
}
