// The flat drawing over a view: labels by mode, the origin marker and the envelope outline.
#include "SimTestSupport.h"

#include "sim3d/engine/DeviceKindTable.h"
#include "sim3d/engine/FileLoader.h"
#include "sim3d/engine/ObjectOperations.h"
#include "sim3d/engine/OverlayDrawing.h"
#include "sim3d/engine/ViewNavigation.h"
#include "sim3d/engine/World.h"

#include <cstring>

using namespace sim3d;
using simtest::SimTest;

namespace {

// Checks what gets drawn flat over a view by collecting the drawing steps in an overlay and
// counting or inspecting them by kind. The fixture bypasses the normal creation of objects and
// attaches hand-made records to simple clumps, so each label rule can be tried with exact field
// values. Label texts are asked for directly per mode and then confirmed in a real drawing. The
// marker and envelope tests set up the camera first and draw into an overlay of their own.
struct Overlays : SimTest {
    void SetUp() override
    {
        SimTest::SetUp();
        ASSERT_TRUE(open(kModeCellSimulation));
        // An empty layout can be started only in a set-up mode, so the mode is switched for this
        // one call and put back for the tests.
        globals().mode = kModeCellSetup;
        ASSERT_EQ(LoadByFileType(""), 1);
        globals().mode = kModeCellSimulation;
    }
    gfx::Clump* add(const std::string& type, int intId, int extId, int showText = 1, gfx::Clump* under = nullptr)
    {
        gfx::ClumpPtr c = simtest::part(0);
        c->addVertex({0, 0, 0});
        WyObjectData r = WyObjectData::zeroed();
        r.setName("N" + std::to_string(intId));
        r.setType(type);
        r.intId = intId;
        r.extId = extId;
        r.showText = showText;
        // This is the capacity that a feeder shows in label mode 9, hence the text "6" below.
        r.link = 6;
        attachRecord(*c, r);
        // With a parent the object counts as held by it. The scene or the parent takes ownership,
        // and the returned pointer only refers to the clump.
        return under ? under->addChild(std::move(c)) : ctx().scene->add(std::move(c));
    }
    std::optional<std::string> label(gfx::Clump* c, int mode) { return LabelText(ctx(), *c, mode); }
    template <class T>
    static int count(const Overlay& o)
    {
        int n = 0;
        for (const OverlayStep& s : o.steps()) n += std::holds_alternative<T>(s);
        return n;
    }
};

}  // namespace

TEST_F(Overlays, LabelsFollowTheMode)
{
    gfx::Clump* robot = add("WY9", 7, 12);
    gfx::Clump* hidden = add("WY9", 8, 13, 0);
    gfx::Clump* palette = add("PALETTE", 9, 14, 0);
    gfx::Clump* box = add("BOX", 10, 15);
    gfx::Clump* held = add("BOX", 11, 16, 1, robot);
    gfx::Clump* far = add("TRASH", 12, 1000);
    gfx::Clump* templ = add("TEMPLATE", 13, 17);
    gfx::Clump* feeder = add("GRVFDR", 14, 18);
    gfx::Clump* user = add("USEROBJ3", 15, 19);
    float five = 0;
    std::int32_t bits = 5;
    // The palette keeps an integer in the bits of its float size1. Copying the bytes stores 5 in
    // that form, which mode 5 prints as "05"; assigning 5.0f would store other bits.
    std::memcpy(&five, &bits, sizeof five);
    recordOf(palette)->size1 = five;
    using L = std::optional<std::string>;
    struct Case {
        gfx::Clump* object;
        int mode;
        L text;
    };
    // Mode 1 shows the internal id and mode 2 the external id, padded to three digits. An empty
    // value means no label at all, as for external id 1000 in mode 2, while modes 8, 10 and 11
    // give "--".
    const Case cases[] = {
        {robot, 1, "007"},   {robot, 2, "012"},      {robot, 3, "N7"},   {robot, 5, L()},
        {hidden, 1, L()},    {palette, 5, "05"},     {palette, 1, "009"}, {box, 2, L()},        {box, 7, "015"},
        {held, 7, L()},      {far, 2, L()},          {far, 1, "012"},    {templ, 6, "017"},     {templ, 7, L()},
        {robot, 6, L()},     {feeder, 9, "6"},       {robot, 9, L()},    {user, 2, L()},        {robot, 11, "--"},
        {robot, 8, "--"},    {robot, 10, "--"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(label(c.object, c.mode), c.text) << recordOf(c.object)->nameText() << " mode " << c.mode;
    }
    robot->setJoint(gfx::Matrix::translation({-1.5f, 0, 0.25f}));
    // The position is shown with x negated and multiplied by 1000: -1.5 becomes 1500.0 and 0.25
    // becomes 250.0.
    EXPECT_EQ(label(robot, 4), "1500.0, 250.0");
    EXPECT_EQ(LabelColor(1), 0xFF0000u);
    EXPECT_EQ(LabelColor(4), 0u);
    EXPECT_EQ(LabelColor(7), 0x0000FFu);
    EXPECT_EQ(LabelColor(10), 0x00FF00u);

    // Drawn centred and opaque at the visible ones.
    ASSERT_EQ(SetLabel(kNoWindow, 1), 1);
    ASSERT_FALSE(ui.draws.empty());
    int labels = 0;
    for (const OverlayStep& s : ui.draws.back().overlay.steps())
        if (auto* t = std::get_if<OverlayText>(&s)) {
            ++labels;
            EXPECT_TRUE(t->centred && t->opaque);
            EXPECT_EQ(t->color, 0xFF0000u);
        }
    // Nine objects were added and two drop out. The palette still counts although its showText is
    // 0.
    EXPECT_EQ(labels, 7);  // all but the robot whose label is off and the box held by the robot
    EXPECT_EQ(GetLabel(kNoWindow), 1);
}

TEST_F(Overlays, TheOriginMarkerWritesItsAxesOnlyFromAbove)
{
    ViewRecord& v = ctx().mainView;
    v.originMarker = 1;
    v.elevation = 30;
    v.distance = 4;
    Overlay o;
    // The camera is placed again after each change of elevation or distance, so that the drawing
    // is made with matching values.
    PlaceOrbitCamera(ctx(), v);
    DrawOriginMarker(ctx(), v, o);
    EXPECT_EQ(count<OverlayLine>(o), 2);
    EXPECT_EQ(count<OverlayText>(o), 0);
    EXPECT_EQ(count<OverlayDirty>(o), 1);
    v.elevation = 60;
    PlaceOrbitCamera(ctx(), v);
    // Emptied between drawings, or the counts would add up over them.
    o.clear();
    DrawOriginMarker(ctx(), v, o);
    ASSERT_EQ(count<OverlayText>(o), 2);
    // The steps are read by position, so the order in which the marker adds its lines and texts
    // matters here.
    EXPECT_EQ(std::get<OverlayText>(o.steps()[2]).text, "+x");
    EXPECT_EQ(std::get<OverlayLine>(o.steps()[0]).color, 0x0000FFu);
    v.distance = 12;
    PlaceOrbitCamera(ctx(), v);
    o.clear();
    DrawOriginMarker(ctx(), v, o);
    // At the same elevation of 60 the axis texts vanish once the distance grows from 4 to 12.
    EXPECT_EQ(count<OverlayText>(o), 0);
    EXPECT_EQ(SetOrigin(kNoWindow, 0), 1);
    EXPECT_EQ(GetOrigin(kNoWindow), 0);
}

TEST_F(Overlays, EnvelopeOutlinesCloseTheirShapes)
{
    ViewRecord& v = ctx().mainView;
    CameraTopView(kNoWindow);
    BuildEnvelope(ctx(), 0, 0, 0.1f, 0.5f, 0, DeviceKindIndex("WY9"));  // a sector (cell mode)
    Overlay o;
    DrawEnvelopeOutline(ctx(), v, o);
    // An arc of 25 points has 24 segments, and two more lines close the shape; with an outer and
    // an inner arc that makes 2 * 26 = 52.
    EXPECT_EQ(count<OverlayLine>(o), 2 * (24 + 2));
    EXPECT_EQ(count<OverlayDirty>(o), 2);
    // The stadium of a robot that turns all round.
    gfx::Clump::destroy(gfx::Clump::fromHandle(ctx().envelopeClump));
    // The handle is reset along with the destroyed clump, so the next envelope starts from a clean
    // state.
    ctx().envelopeClump = 0;
    BuildEnvelope(ctx(), 0, 0, 0.1f, 0.5f, 0, DeviceKindIndex("IRB140"));
    o.clear();
    DrawEnvelopeOutline(ctx(), v, o);
    // The stadium has 100 vertices, and a closed outline needs as many lines as it has corners.
    EXPECT_EQ(count<OverlayLine>(o), 100);
    for (const OverlayStep& s : o.steps()) {
        if (auto* l = std::get_if<OverlayLine>(&s)) {
            EXPECT_EQ(l->color, 0xFF0000u);
        }
    }
}
