#pragma once
// ICellModel: the machine model of the 3D cell as the core sees it. The simulated sensors of the
// accessory board read it (is a tool in the spindle, which carousel station is under the spindle), and
// the accessory board's outputs move it (stations rise, tools change places); the 3D control implements
// it over its scene, so the core never links against the 3D code.
// Parts are found by their tag; a tag no part carries reads as "no child", "not held", "no vertex", and
// changes to it do nothing.
// Calls come from the run thread or the user-interface thread and are synchronous: when one returns, the
// scene shows the change. An implementation serves them on the user-interface thread and locks its scene
// itself; callers hold no lock of theirs while they call.

struct CellPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// What the cell simulation cuts with: the tool in the spindle.
struct ToolCuttingData {
    double lengthFactor = 1.0;  // scale of the tool's shape
    double radius = 0.0;        // metres: corner radius (bull-nose) or tip radius (taper)
    double angle = 0.0;         // radians: (90 - taper angle) of the taper tool
    int shapeTag = 0;           // the part whose mesh cuts; 0 none
    bool operator==(const ToolCuttingData&) const = default;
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

    // Whether the cell shows the machine model and the model carries its object data (the record that
    // holds the cutting data of the tool in the spindle).
    virtual bool ShowsMachineModel() = 0;
    virtual bool HasPart(int tag) = 0;
    // The part's joint transform becomes this translation (in its own frame).
    virtual void SetJointTranslation(int tag, CellPoint offset) = 0;
    // Detaches the part and attaches it to the parent, placed at vertex 1 of the mark part.
    virtual void ReattachPart(int tag, int parentTag, int markTag) = 0;
    // The size of the part's bounding box in its own frame and in world units; false when it is missing.
    virtual bool PartSize(int tag, CellPoint& own, CellPoint& world) = 0;
    // The cutting data of the tool in the spindle, kept in the machine model's object data.
    virtual void SetCuttingData(const ToolCuttingData& data) = 0;
    // "SETRENDER" with rendering on or off, and "RENDER".
    virtual void SetRendering(bool on) = 0;
    virtual void Render() = 0;
};

// The model the simulated sensors read; none installed: every query answers "absent".
ICellModel* GetCellModel();
void SetCellModel(ICellModel* model);
