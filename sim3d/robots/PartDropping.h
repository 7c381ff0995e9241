#pragma once
// A part let go of (by a gripper, or carried off a belt's end) falls onto what lies under it: a probe
// looks down for the surface, one timed step per 0.05 of height 100 ms apart, then the landing places
// it at rest on that surface, on the face a probe from below finds, and on the support it landed on.
namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;

// The types a gripper takes (and a belt carries).
bool IsGrippableType(const char* typeName);

// Queues the part's fall; the part (null for one that is not grippable).
gfx::Clump* DropPart(SimContext& ctx, gfx::Clump& part);

// The face a part of the type lands on, from the first four corners of the polygon a probe from below
// picked (boxes); 0 when the type has no such rule.
int RestingFaceOfBox(const int (&corners)[4]);

}  // namespace sim3d
