#pragma once
// ICellModel: the machine model of the 3D cell as the core sees it. The simulated sensors of the
// accessory board read it (is a tool in the spindle, which carousel station is under the spindle);
// the 3D control implements it over its scene, so the core never links against the 3D code.
// Parts are found by their tag; a tag no part carries reads as "no child", "not held", "no vertex".
// Calls come from the run thread; an implementation locks its scene itself.

struct CellPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

class ICellModel {
public:
    virtual ~ICellModel() = default;

    // Whether the part with this tag has any child part attached.
    virtual bool HasChildPart(int tag) = 0;
    // Whether the part tagged childTag is attached to the part tagged parentTag.
    virtual bool HoldsPart(int parentTag, int childTag) = 0;
    // The vertex of the tagged part in world coordinates; false when the part or the vertex is missing.
    virtual bool VertexWorld(int tag, int vertex, CellPoint& out) = 0;
};

// The model the simulated sensors read; none installed: every query answers "absent".
ICellModel* GetCellModel();
void SetCellModel(ICellModel* model);
