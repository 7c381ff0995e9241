#pragma once
// Stand-in shapes of a robot cell: the arms, their grippers, a parts feeder and a work table, tagged as
// the cell simulation finds their parts.
#include "gfx/Clump.h"
#include "gfx/Modeller.h"

#include <functional>

namespace robotshapes {

// A six-axis arm with its own gripper. Every link turns about the arm's origin, so the links carry their
// offsets in their vertices and keep identity joints (the animators replace the joints with turns); the
// gripper body, which no joint setter turns, is carried to the wrist's end by its joint.
gfx::ClumpPtr wy9Arm(bool cellSized);    // tags 2 base, 1, 5, 4, 3, 8 gripper, 6 and 7 fingers
gfx::ClumpPtr wy4CellArm();              // tags 8 base, 6, 5, 4, 7, 3 gripper, 21-28 finger links, 1 and 2 fingers on 22 and 26
// A hinged finger gripper: the fingers' gripping faces lie `face` inside their own z = 0 (finger 1 on the
// gripper's +z side, its face at -face), their backs `back` beyond it, and meet when the links stand at
// `closedDegrees`. Tags 3 body, 10 and 12 links, 11 and 13 the fingers (children of the links).
struct HingedFinger {
    gfx::Real face, back, width, closedDegrees;
};
gfx::ClumpPtr hingedGripper(const HingedFinger& finger);
gfx::ClumpPtr pneumaticGripper();        // fingers tagged 6 and 7
gfx::ClumpPtr partsFeeder();             // a stand with the waiting workpiece on its top, 0.03 up

// A tagged child with an identity joint, built in the parent's frame (the modelling transform kept).
void robotLink(gfx::Modeller& m, int tag, const std::function<void(gfx::Modeller&)>& body);

// A machine's clamp is looked into from one jaw's numbered vertex towards another's (the robot cell's clamp
// probe): the vertex `index` of the open clump at the point, the vertices before it repeating the point (none of
// them belongs to a polygon).
inline void sightVertex(gfx::Modeller& m, int index, gfx::Vec3 at)
{
    while (m.current() && m.current()->vertexCount() < index) m.vertex(at);
}

}  // namespace robotshapes
