#pragma once
// The stand-in shapes of the object types that the cell and CIM layouts may name and no other generator
// writes, each with the part tags the control's builders and animators look for. Every maker returns the shape
// ready to be written, or null when a modelling step failed.
#include "sim3d/CellSim/cim/CimShapeKit.h"

#include "gfx/Clump.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace deviceshapes {

using sim3d::cimshape::ShapeRgb;

// A named shape file and what it holds.
struct NamedShape {
    std::string file;
    gfx::ClumpPtr shape;
};

// ---- arms (ArmShapes.cpp) ----

// An arm robot whose links at zero joint angles all reach along -x, hinged where its kind's kinematics has
// them: the shoulder `forward` ahead of the turret's axis, `aside` to its side and `shoulderHeight` above the
// base's origin; upper arm `upper`, forearm `fore`, and the gripper's body `wrist` beyond the wrist's hinge with
// the tool point `tool` beyond it. Tags by slot (1 base, 2 turret, 3 shoulder, 4 elbow, 5 and 6 the wrist's
// joints, 7 the gripper, 8 and 9 its fingers; 0 none).
struct ArmLayout {
    std::array<int, 9> tags;
    float upper, fore, wrist, forward, aside, shoulderHeight, tool;
    bool sixAxis = false;
    ShapeRgb paint{0.95f, 0.5f, 0.1f};
};
gfx::ClumpPtr ArmShape(const ArmLayout& layout);
// The small arm's gripper of eight finger links (21 to 28) on the arm of the layout.
gfx::ClumpPtr EightFingerArmShape(const ArmLayout& layout);
std::vector<NamedShape> ArmShapes();

// ---- linear axes, slides and stations (AxisShapes.cpp) ----
std::vector<NamedShape> AxisShapes();

// ---- cell and CIM equipment (EquipmentShapes.cpp) ----
std::vector<NamedShape> EquipmentShapes();

// ---- controllers, computers, user objects and parts (SceneryShapes.cpp) ----
std::vector<NamedShape> SceneryShapes();

// ---- lettering (ShapeLettering.cpp) ----

// The 5 x 7 dot pattern of a character ('#' lit), the blank pattern for a character without one.
const std::array<const char*, 7>& GlyphDots(char c);
// A label picture: text centred in dots of `dot` pixels on a background; false when it cannot be written.
bool WriteLabel(const std::string& path, int width, int height, ShapeRgb back, const std::string& text, int dot,
                ShapeRgb ink);
// The glyph shapes of the 3D lettering, "Text/NNN.RWX" (flat) and "TextSolid/NNN.RWX" (deep), for the printable
// characters, each with its width on its third line; false when one cannot be written.
bool WriteGlyphs(const std::string& folder);

}  // namespace deviceshapes
