// The part sensors of a robot cell: a SENSOR looks from its eye towards its aim on every tick and
// switches its input on while it sees a part of the kind it selects.
#include "tests/cellsim/MillCellTest.h"

#include "sim3d/CellSim/DigitalIo.h"
#include "sim3d/CellSim/SensorCameras.h"

#include "sim3d/engine/ObjectOperations.h"
#include "sim3d/engine/RenderWindow.h"

#include <chrono>

using namespace sim3d;
using namespace std::chrono_literals;

namespace {

class Sensors : public celltest::MillCell {
protected:
    void SetUp() override
    {
        MillCell::SetUp();
        ASSERT_TRUE(openCell());
        command("INIT 1 2");
    }
    // A sensor on the floor beside the bench, selecting by colour and part state, bound to channel 3.
    gfx::Clump* sensor(int intId, std::int32_t colour, std::int32_t partState)
    {
        WyObjectData r = WyObjectData::zeroed();
        r.setName("SENSOR" + std::to_string(intId));
        r.setType("SENSOR");
        r.typeIndex = ObjectTypeIndex("SENSOR");
        r.intId = intId;
        r.color = colour;
        r.partState = partState;
        EXPECT_EQ(CreateObjectAtLocation(ctx(), r, 1.5f, 0, 1.5f, 0), 1);
        gfx::Clump* s = FindObjectByIntId(ctx(), intId);
        EXPECT_EQ(BindDigitalInAction(ctx(), *s, 1, 2, 1), 1);
        return s;
    }
    gfx::Vec3 between(gfx::Clump& s)
    {
        const gfx::Box eye = s.findTagged(4)->worldBounds(), aim = s.findTagged(5)->worldBounds();
        return (eye.min + eye.max + aim.min + aim.max) * 0.25f;
    }
    gfx::Clump* box(gfx::Vec3 at, std::int32_t colour, std::int32_t partState)
    {
        gfx::ClumpPtr made = simtest::part(0, 0.03f);
        made->setJoint(gfx::Matrix::translation(at));
        WyObjectData r = WyObjectData::zeroed();
        r.setName("BOX5");
        r.setType("BOX");
        r.color = colour;
        r.partState = partState;
        attachRecord(*made, r);
        return ctx().scene->add(std::move(made));
    }
    // A tick of the cell while it runs (the cell stops its ticks once no action is left to run).
    void tick()
    {
        SetSimulationActive(kSimTimerId, true);
        clock.advance(55ms);
        window->timer(kSimTimerId);
    }
};

}  // namespace

TEST_F(Sensors, ASensorSwitchesItsInputWhileItSeesAPartItSelects)
{
    const struct {
        std::int32_t sensorColour, sensorState, boxColour, boxState;
        bool detected;
    } cases[] = {
        {-1, -1, 255, 2, true},      // any part
        {255, -1, 255, 0, true},     // by colour
        {255, -1, 65280, 0, false},  // another colour
        {255, 1, 255, 1, true},      // colour and state
        {255, 1, 255, 2, false},
        {-1, 3, 65280, 3, true},     // by state alone
        {-1, 3, 65280, 0, false},
    };
    int id = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sensorColour << " " << c.sensorState << " " << c.boxColour << " " << c.boxState);
        gfx::Clump* s = sensor(++id, c.sensorColour, c.sensorState);
        tick();
        EXPECT_EQ(cell().io.inputs[1][2].state, kChannelOff);
        host.clear();
        gfx::Clump* b = box(between(*s), c.boxColour, c.boxState);
        tick();
        EXPECT_EQ(cell().io.inputs[1][2].state, c.detected ? kChannelOn : kChannelOff);
        if (c.detected) {
            EXPECT_EQ(replies(), std::vector<std::string>{"INPUT_DIGITAL 1 0 0 1 0 0 0 0 0 "});
        } else {
            EXPECT_TRUE(replies().empty());
        }
        // Taken away, the input goes off again.
        gfx::Clump::destroy(b);
        tick();
        EXPECT_EQ(cell().io.inputs[1][2].state, kChannelOff);
        gfx::Clump::destroy(s);
    }
}

TEST_F(Sensors, ASensorBoundToNoInputDoesNotLook)
{
    WyObjectData r = WyObjectData::zeroed();
    r.setName("SENSOR9");
    r.setType("SENSOR");
    r.typeIndex = ObjectTypeIndex("SENSOR");
    r.intId = 399;
    r.color = r.partState = -1;
    ASSERT_EQ(CreateObjectAtLocation(ctx(), r, 1.5f, 0, 1.5f, 0), 1);
    EXPECT_FALSE(RunSensorTests(ctx()));
    ASSERT_EQ(cell().sensors.size(), 1u);
    EXPECT_EQ(cell().sensors.front().slot, -1);
}
