/*
 * Gives each context its own cell simulation and finds the view record that draws into a given
 * window.
 */
#include "sim3d/engine/SimContext.h"

namespace sim3d {

SimContext::SimContext() : cell(std::make_unique<CellSimulation>()) {}

SimContext::~SimContext() = default;

// The result can point into extraViews, so it must not be kept across changes to that vector.
ViewRecord* SimContext::viewFor(WindowId window)
{
    if (window == kNoWindow || window == container) return &mainView;
    for (ViewRecord& v : extraViews)
        if (v.window == window) return &v;
    return nullptr;
}

}  // namespace sim3d
