#pragma once
// The Kavmill's fixtures in its 3D cell, added under the machine model object "KAVMILL1" after each load of the
// cell: the vise or the kit of six step-clamp sets on the table (tag 12), the tool changer's carousel with its
// four station holders, the holder in the spindle head (tag 7) and the spindle's sensor marker, and the
// two-position part (tag 24). The workpiece and the tools are the shared CellScene's.
//
//   KavmillScene kav(scene);
//   kav.BuildViseScene(); scene.SetupVerifyScene(1); kav.BuildAtcScene(); ... kav.SetTogglePart(toggle);
//
// Runs on the user-interface thread. Settings come from the program INI ("Graphic"): mm and degrees there,
// metres in the scene.
#include "cellview/scene/CellScene.h"

namespace kavtag {
inline constexpr int kSpindleHead = 7;
inline constexpr int kTable = 12;
inline constexpr int kToggle = 24;
inline constexpr int kSpindleHolder = 100;
inline constexpr int kSpindleAnchor = 121;
inline constexpr int kFixture = 200;
inline constexpr int kFirstStud = 210;       // 210 + 10 i for set i = 0..5
inline constexpr int kFirstHoldDown = 220;   // the manual vise's hold-down clamps: 220 + key number - 1
inline constexpr int kCarousel = 300;
inline constexpr int kSensorMarker = 500;
}  // namespace kavtag

// "Graphic"/"AtcX" where none is written: the carousel at the table's right end (the tool-changer dialog's X offset
// 0), clear of a new machine's stock at the left end.
inline constexpr double kCarouselHomeX = 388.2;

class KavmillScene {
public:
    explicit KavmillScene(::CellScene& scene) : scene_(scene) {}

    // 1 when the fixture (tag 200) was built; 0 without the table, a shape or a known type.
    int BuildViseScene();
    // The six step-clamp sets on the table; a set with a clamp or block size the kit has not is left out alone.
    void BuildClampKitScene(gfx::Clump& table);
    // The manual vise's hold-down clamps ("Clamp1" to "Clamp6", tags 220 to 225) in the table's slots, pressing on
    // the vise's base plate at its left (heading 0) and right (heading 180) ends: "Clamp1" and "Clamp2" in the
    // rear slot, "Clamp3" and "Clamp4" in the middle, "Clamp5" and "Clamp6" (fitted unless set to 0) in front. The
    // vise's Y offset does not move them. `viseX` is the vise's origin along the table, metres.
    void BuildManualViseClamps(gfx::Clump& table, float viseX, float angle);
    // The carousel and its holders with the tool changer on; otherwise the spindle's tool holder of "ToolHolder".
    void BuildAtcScene();
    // The two-position part turned +30 degrees (state 0) or -30 degrees (state 1).
    void SetTogglePart(int state);

private:
    ::CellScene& scene_;
};
