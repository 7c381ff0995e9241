#pragma once
// The machine model of the 3D window's scene as the core sees it (ICellModel): the simulated sensors of the tool
// changer read it and the accessory board's outputs move it. Every call is served on the user-interface thread,
// which owns the scene; a caller on another thread waits for it. Parts are found by tag under the machine object
// (MachineModelClump); without one, or once the user-interface side is closed, every query answers "absent".
//
// A marker (a clump of points without faces, such as the spindle's seat marker) is no part: it counts neither
// as a child part nor as what a tool cuts with. The cutting part of a mount is the tool model hanging from it.
#include "core/base/ICellModel.h"

#include <functional>

class UiThreadCall;

namespace gfx {
class Clump;
}

class CellSceneModel : public ICellModel {
public:
    // `ui` serves the calls of other threads; `render` and `setRendering` reach the 3D control ("RENDER",
    // "SETRENDER 1 n").
    explicit CellSceneModel(UiThreadCall& ui);

    std::function<void()> render;
    std::function<void(bool on)> setRendering;

    bool HasChildPart(int tag) override;
    bool HoldsPart(int parentTag, int childTag) override;
    bool VertexWorld(int tag, int vertex, CellPoint& out) override;
    bool ShowsMachineModel() override;
    bool HasPart(int tag) override;
    void SetJointTranslation(int tag, CellPoint offset) override;
    void ReattachPart(int tag, int parentTag, int markTag) override;
    bool PartSize(int tag, CellPoint& own, CellPoint& world) override;
    void SetCuttingData(const ToolCuttingData& data) override;
    void SetRendering(bool on) override;
    void Render() override;

    // The part that cuts for a tag: its first child with faces; without one, the part itself when it has faces,
    // except a station's tool mount (its faces only mark its place: an empty mount cuts nothing).
    static gfx::Clump* CuttingPart(gfx::Clump* part);

private:
    // Runs the work on the user-interface thread; false when it could not run.
    bool OnUi(const std::function<void()>& work);

    UiThreadCall& ui_;
};
