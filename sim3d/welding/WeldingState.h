#pragma once
// The welding cell of a render window: whether the layout has one, whether the welder is on, the host's
// motion value, the welder settings with their wire-speed windows, the part being welded, the clumps the
// welding animates (flames, wire stick-out, hose, cable, wire drum) and the list of beads laid.
//
// Clumps are kept as the graphics layer's handles, so a clump the host deletes reads as gone.
#include "gfx/Vec3.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>

namespace gfx {
class Camera;
}

namespace sim3d {

// The welder's settings as the host gives them through WeldSetting.
struct WeldSettings {
    std::int32_t voltageTap = 2;
    std::int32_t shieldingGas = 1;
    std::int32_t wireSpeed = 45;
    std::int32_t wireDiameter = 0;
};

// One bead laid, as the host reads it back through WeldCharacteristic.
struct WeldRecord {
    std::uint32_t bead = 0;  // handle of the bead clump
    std::int32_t index = 0;  // tag - 3001
    std::int32_t shape = 0;  // 1, 2 or 3 (a ball is recorded as 1)
    std::int32_t shieldingGas = 0, wireSpeed = 0, wireDiameter = 0, voltageTap = 0, motion = 0;
};

// The record's bytes as the host's buffer takes them: nine 32-bit words, the link word last (always 0
// here: the list is the engine's own).
struct WeldCharacteristicBytes {
    std::int32_t words[9];
};
static_assert(sizeof(WeldCharacteristicBytes) == 36, "the host reads the weld record by its bytes");

struct WireSpeedWindow {
    std::int32_t minimum = 25, maximum = 85;
};

inline constexpr int kFirstBeadTag = 3001;
inline constexpr int kLastBeadTag = 3501;
inline constexpr int kWeldStepLimit = 40;

struct WeldingState {
    bool cellPresent = false;
    bool active = false;
    float motion = 0;                 // "STARTMOTIONA" value; 0 after "ENDMOTIONA"
    std::shared_ptr<gfx::Camera> camera;  // the weld camera: 100 x 100, view window 0.01, clipping 0.051 to 0.1
    std::uint32_t currentPart = 0;    // the part being welded (a handle), 0 none
    // The animated clumps (handles).
    std::uint32_t wireDrum = 0, flames = 0, nozzle = 0, welder = 0, gun = 0, stand = 0, hose = 0, hosePoint = 0,
                  hoseTop = 0, cable = 0, cablePoint = 0, selectedBead = 0, stickOut = 0, gunPart7 = 0;
    float cableRestLength = 0;
    int stepLimit = kWeldStepLimit;
    int stepCounter = 0;
    std::list<WeldRecord> beads;
    bool gunHeld = false;             // the robot of set 1 holds the gun
    WeldSettings settings;
    bool settingsValid = false;
    std::array<WireSpeedWindow, 4> wireSpeedWindows{};  // voltage taps 1 to 4
    float distanceMin = 0.0f, distanceMax = 0.1f;
    // Beads are tagged from 3001 on; the last one's place and size start the next.
    int nextBeadTag = kFirstBeadTag;
    gfx::Vec3 lastBeadPosition{};
    float lastBeadSize = 0;
    bool distanceErrorSent = false;
    // Vertices added at set-up: the stand's grip vertex, the grip point on the gripper body, the gun's
    // check points 18 and 19.
    int standGripVertex = 0, gripPointVertex = 0, gunCheck18 = 0, gunCheck19 = 0;
};

}  // namespace sim3d
