#pragma once
// The 2D overlays drawn over a view after its image: the origin marker, the object labels, the
// connection display and the outline of a working envelope, and the label and origin settings of the
// views.
#include "sim3d/engine/Overlay.h"
#include "sim3d/engine/SimConstants.h"

#include <optional>
#include <string>

namespace gfx {
class Clump;
}

namespace sim3d {

struct SimContext;
struct ViewRecord;

// Everything drawn over the view, in order: origin marker (when its flag is set), labels (label mode
// not 0), connection lines (when shown), envelope outline (when an envelope is shown).
void DrawViewOverlays(SimContext& ctx, ViewRecord& view, Overlay& overlay);

void DrawOriginMarker(SimContext& ctx, ViewRecord& view, Overlay& overlay);
void DrawObjectLabels(SimContext& ctx, ViewRecord& view, Overlay& overlay);
void DrawEnvelopeOutline(SimContext& ctx, ViewRecord& view, Overlay& overlay);

// The text a label mode writes at an object, or nothing when the object gets no label in that mode
// (visibility on screen aside).
std::optional<std::string> LabelText(SimContext& ctx, gfx::Clump& clump, int mode);
// The label colour of a mode (Windows colour value).
std::uint32_t LabelColor(int mode);

// Types that count as parts for labels and placement ("PART", "BOX", ..., "CIMPART*", "USER*").
bool IsPartType(std::string_view type);

// Dispatch engines; without the view 0.
int GetLabel(WindowId view);
int SetLabel(WindowId view, int mode);
int SetLabelAll(int mode);
int GetOrigin(WindowId view);
int SetOrigin(WindowId view, int show);

}  // namespace sim3d
