#pragma once
// The cell's part sensors: each SENSOR object looks with a tiny camera from its eye (part 4) towards its
// aim (part 5) and switches the input bound to it on while it sees a part of the kind it selects (by
// colour and part state; -1 selects any), lighting its lamp (part 6). They look after every robot motion
// and on every tick of the cell's timed actions.
#include <cstdint>
#include <memory>
#include <vector>

namespace gfx {
class Camera;
class Clump;
}  // namespace gfx

namespace sim3d {

struct SimContext;

struct SensorNode {
    std::uint32_t sensor = 0;             // the SENSOR object's handle
    std::shared_ptr<gfx::Camera> camera;  // 4 x 4 pixels
    std::int32_t colour = -1;             // selection colour (a colour value), -1 any
    std::int32_t partState = -1;          // selection part state, -1 any
    int slot = -1;                        // the input slot of controller 1 it drives; -1 until bound
};

using SensorCameraList = std::vector<SensorNode>;

// A SENSOR object was built in the cell simulation: its camera and node (fatal box when no camera).
void AddSensorCamera(SimContext& ctx, gfx::Clump& sensor);
void FreeSensorCameras(SimContext& ctx);
// An input of controller 1 was bound to the sensor: its node drives that slot.
void BindSensorSlot(SimContext& ctx, const gfx::Clump& sensor, int slot);
// Every bound sensor looks once; true when any did.
bool RunSensorTests(SimContext& ctx);

}  // namespace sim3d
