/*
 * Holds the outline of a turning stock with its chuck and draws both with the origin sign.
 * SetStock works out all shapes in world coordinates, and Draw only converts them to pixels, so a
 * changed stock needs SetStock before the next Draw. The sign is one shared picture made at first
 * use.
 */
#include "verify/turning/CDBStock.h"

#include <cmath>

#include "verify/turning/PixelCanvas.h"

namespace {

// A 15-pixel disc in quarters, black and white by turns, on the transparent colour: the sign of a program's
// origin on drawings.
std::unique_ptr<PixelCanvas> MakeOriginMarker() {
  constexpr int kSize = 15;
  auto marker = PixelCanvas::Create(kSize, kSize, CDBStock::kMarkerTransparent);
  if (!marker) return nullptr;
  const double c = (kSize - 1) / 2.0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const double dx = x - c, dy = y - c, r = std::sqrt(dx * dx + dy * dy);
      // The centre is 7, so pixels beyond 7.3 keep the transparent colour: the corner (0, 0) lies
      // about 9.9 away. Those beyond 6.2 form the black rim.
      if (r > c + 0.3) continue;
      // Black where dx >= 0 and dy < 0 and in the opposite quarter; the other two are white.
      ColourRef colour = (dx >= 0) == (dy < 0) ? 0x000000 : 0xFFFFFF;
      if (r > c - 0.8) colour = 0x000000;
      marker->FillRect({x, y, x + 1, y + 1}, colour);
    }
  return marker;
}

}  // namespace

CDBStock::CDBStock() { SetStock({0, 0}, 2, 0.5); }

const PixelCanvas& CDBStock::OriginMarker() {
  static const std::unique_ptr<PixelCanvas> marker = MakeOriginMarker();
  static const std::unique_ptr<PixelCanvas> none = PixelCanvas::Create(1, 1, kMarkerTransparent);
  // If the marker could not be made, a single transparent pixel takes its place and nothing shows.
  return marker ? *marker : *none;
}

void CDBStock::SetStock(WorldPoint origin, double diameter, double length) {
  origin_ = origin;
  stockBox_ = {{origin.x, origin.y - diameter / 2}, {origin.x + length, origin.y + diameter / 2}};
  grippedBox_ = stockBox_;
  grippedBox_.min.x -= kJawLength;
  const double z0 = origin.x - kJawLength, z1 = origin.x;
  // xc - v mirrors v about the axis: with origin.y 1 and diameter 2, xm is 0, xc is 2 and the
  // mirror is 2, which is xp.
  const double xm = origin.y - diameter / 2, xp = origin.y + diameter / 2, xc = 2 * origin.y;
  const double body = origin.y - kChuckDiameter / 2;
  // The points run round the outline, one side and then its mirror image in reverse, so their
  // order matters.
  chuck_ = {{{z0, xm},
             {z1, xm},
             {z1, xm - 0.5},
             {z1 - 1, xm - 0.5},
             {z1 - 1, body},
             {z1 - 3, body},
             {z1 - 3, xc - body},
             {z1 - 1, xc - body},
             {z1 - 1, xc - (xm - 0.5)},
             {z1, xc - (xm - 0.5)},
             {z1, xp},
             {z0, xp}}};
}

void CDBStock::Draw(CViewport& viewport, int flag) const {
  ViewportDc* dc = viewport.BeginDraw();
  if (!dc) {
    // EndDraw is called even when no drawing context was given, keeping the pair balanced.
    viewport.EndDraw();
    return;
  }
  const ViewportPen before = dc->SelectPen({kCentreLine, true});
  viewport.MoveTo({stockBox_.min.x, origin_.y});
  viewport.LineTo({stockBox_.max.x, origin_.y});
  dc->SelectPen(before);

  const int colour = viewport.SetColourFor(kOutlineColourIndex, flag);
  viewport.DrawBox(grippedBox_);
  const PixelPoint a = viewport.WorldToPixel({grippedBox_.min.x, grippedBox_.min.y});
  const PixelPoint b = viewport.WorldToPixel({origin_.x, grippedBox_.max.y});
  // The corners are sorted because the conversion to pixels may flip an axis. The fill stops at
  // origin_.x, so only the gripped part is solid and the rest stays an outline.
  dc->FillRect({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)},
               CViewport::PaletteColour(viewport.Colour()));
  viewport.SetColour(colour);

  std::array<PixelPoint, 12> chuck;
  for (std::size_t i = 0; i < chuck_.size(); ++i) chuck[i] = viewport.WorldToPixel(chuck_[i]);
  dc->Polygon(chuck, kChuckFill, kChuckOutline);

  const PixelCanvas& marker = OriginMarker();
  // The sign marks world zero, not the stock's origin. Half of 15 is 7 in whole numbers, which
  // puts the middle pixel on the point.
  const PixelPoint zero = viewport.WorldToPixel({0, 0});
  const PixelRect place = PixelRect{0, 0, marker.Width(), marker.Height()}.Offset(zero.x - marker.Width() / 2,
                                                                                  zero.y - marker.Height() / 2);
  if (!place.Intersected(dc->ClipBox()).IsEmpty())
    dc->DrawTransparent(marker, place.left, place.top, kMarkerTransparent);
  viewport.EndDraw();
}
