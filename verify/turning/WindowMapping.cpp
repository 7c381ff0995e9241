/*
 * Converts between world points and client pixels by way of normalised coordinates, in which the
 * client area runs from 0 to 1. The record stores the window as a centre and two half vectors,
 * from which Recompute builds the forward matrix, its inverse and the resolution. SetWindowBox and
 * ScaleWindow edit the stored window and run Recompute. PostTransform and SetMatrix edit the
 * forward matrix itself and refresh just the inverse, so the next successful Recompute replaces
 * their result.
 */
#include "verify/turning/WindowMapping.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/base/GeomLib.h"
#include "verify/turning/ViewportDc.h"

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Length(const double a[3]) { return std::sqrt(Dot(a, a)); }

// The inverse follows the forward matrix (after a fit and after every transform put in front of it), so that a
// pixel always maps back to the world point that maps onto it.
void InvertForward(WindowMapping* m) {
  const double a = m->forward[0][0], b = m->forward[0][1], c = m->forward[0][3];
  const double d = m->forward[1][0], e = m->forward[1][1], f = m->forward[1][3];
  const double det = a * e - b * d;
  // Without a determinant there is nothing to solve, and the inverse computed earlier stays.
  if (det == 0) return;
  m->inverse[0][0] = e / det;
  m->inverse[0][1] = -b / det;
  m->inverse[0][2] = (b * f - c * e) / det;
  m->inverse[1][0] = -d / det;
  m->inverse[1][1] = a / det;
  m->inverse[1][2] = (c * d - a * f) / det;
  m->inverse[2][0] = 0;
  m->inverse[2][1] = 0;
  m->inverse[2][2] = m->centre[2];
}

// Truncated toward zero, and held within kFarthestPixel: a point far outside the window (or not a number) must
// not overflow the conversion.
int PixelCoordinate(double v) {
  // The tests are negated because a NaN fails both comparisons: it leaves here and never reaches
  // the cast.
  if (!(v > -kFarthestPixel)) return -kFarthestPixel;
  if (!(v < kFarthestPixel)) return kFarthestPixel;
  return static_cast<int>(v);
}

void UpdateResolution(WindowMapping* m) {
  const double sum = std::fabs(m->forward[0][0]) + std::fabs(m->forward[0][1]) + std::fabs(m->forward[1][0]) +
                     std::fabs(m->forward[1][1]);
  const double pixels = static_cast<double>(m->pixelWidth + m->pixelHeight);
  m->resolution = sum > 0 ? 1.0 / (sum * pixels) : 0;
}

}  // namespace

WindowMapping* CreateWindowMapping(double centreX, double centreY, double width, double height, int pixelWidth,
                                   int pixelHeight) {
  auto* m = new (std::nothrow) WindowMapping;
  if (!m) return nullptr;
  m->centre[0] = centreX;
  m->centre[1] = centreY;
  m->halfWidth[0] = width / 2;
  m->halfHeight[1] = height / 2;
  // A zero width or height makes D zero in Recompute, so the new record is deleted and the caller
  // gets null.
  if (!Recompute(m, pixelWidth, pixelHeight)) {
    delete m;
    return nullptr;
  }
  return m;
}

void FreeWindowMapping(WindowMapping* mapping) { delete mapping; }

bool Recompute(WindowMapping* m, int pixelWidth, int pixelHeight) {
  if (pixelWidth <= 0 || pixelHeight <= 0) return false;
  m->pixelWidth = std::max(pixelWidth, kSmallestMappedPixels);
  m->pixelHeight = std::max(pixelHeight, kSmallestMappedPixels);
  const double w = m->pixelWidth, h = m->pixelHeight;
  m->aspect = w / h;
  const double* U = m->halfWidth;
  const double* V = m->halfHeight;
  const double* C = m->centre;
  const double x0 = m->window[0], y0 = m->window[1], x1 = m->window[2], y1 = m->window[3];
  const double u = Length(U), v = Length(V);
  // Half the normalised window less 2 pixels.
  const double E = (x1 - x0) / 2 - 2 / w;
  const double F = (y1 - y0) / 2 - 2 / h;
  const double su = u / E, sv = v * m->aspect / F;
  double G = 1, I = 1;
  if (su > sv)
    I = sv / su;
  else
    G = su / sv;
  const double J = Dot(U, V), Uu = Dot(U, U), Vv = Dot(V, V);
  const double D = Uu * Vv - J * J;
  // D is zero when a half vector has no length or the two are parallel. The matrices and the
  // stored window then stay, but the pixel sizes and the aspect are already the new ones.
  if (D == 0 || !std::isfinite(G) || !std::isfinite(I) || G == 0 || I == 0) return false;
  const double UC = Dot(U, C), VC = Dot(V, C);
  for (int i = 0; i < 2; ++i) {
    m->forward[0][i] = G * E * (Vv * U[i] - J * V[i]) / D;
    // The sign is negative because pixel rows count downward while world y grows upward. With U
    // and V at right angles J is 0 and the terms reduce to U / Uu and V / Vv.
    m->forward[1][i] = -F * I * (Uu * V[i] - J * U[i]) / D;
  }
  m->forward[0][2] = m->forward[1][2] = 0;
  m->forward[0][3] = (x1 - x0) / 2 - G * E * (Vv * UC - J * VC) / D;
  m->forward[1][3] = F * I * (Uu * VC - J * UC) / D + (y1 - y0) / 2;
  InvertForward(m);
  // The stored window grows in the direction that did not limit.
  for (int i = 0; i < 3; ++i) {
    m->halfWidth[i] /= G;
    m->halfHeight[i] /= I;
  }
  UpdateResolution(m);
  return true;
}

void SetWindowBox(WindowMapping* m, const WorldBox& box, double factor) {
  m->centre[0] = (box.min.x + box.max.x) / 2;
  m->centre[1] = (box.min.y + box.max.y) / 2;
  m->centre[2] = 0;
  // The resolution still comes from the previous mapping; it stands in for the extent of a box
  // that is flat in one direction.
  const double dx = std::max(std::fabs(box.max.x - box.min.x), m->resolution);
  const double dy = std::max(std::fabs(box.max.y - box.min.y), m->resolution);
  m->halfWidth[0] = dx / 2 * factor;
  m->halfWidth[1] = m->halfWidth[2] = 0;
  m->halfHeight[1] = dy / 2 * factor;
  m->halfHeight[0] = m->halfHeight[2] = 0;
  Recompute(m, m->pixelWidth, m->pixelHeight);
}

WorldBox GetWindowBox(const WindowMapping* m) {
  const double u = Length(m->halfWidth), v = Length(m->halfHeight);
  return {{m->centre[0] - u, m->centre[1] - v}, {m->centre[0] + u, m->centre[1] + v}};
}

void GetWindowSize(const WindowMapping* m, double* width, double* height) {
  if (width) *width = 2 * Length(m->halfWidth);
  if (height) *height = 2 * Length(m->halfHeight);
}

void ScaleWindow(WindowMapping* m, double width, double height) {
  const double tolerance = GetTolerance();
  if (width > tolerance) {
    // Scaling the vector by a ratio keeps its direction; Recompute may then grow one extent again
    // to fit the client's proportions.
    const double u = Length(m->halfWidth);
    if (u > 0)
      for (double& c : m->halfWidth) c *= width / 2 / u;
  }
  if (height > tolerance) {
    const double v = Length(m->halfHeight);
    if (v > 0)
      for (double& c : m->halfHeight) c *= height / 2 / v;
  }
  Recompute(m, m->pixelWidth, m->pixelHeight);
}

PixelPoint WorldToPixel(const WindowMapping* m, WorldPoint p) {
  const double nx = m->forward[0][0] * p.x + m->forward[0][1] * p.y + m->forward[0][3];
  const double ny = m->forward[1][0] * p.x + m->forward[1][1] * p.y + m->forward[1][3];
  // The added half turns truncation into rounding to the nearest pixel inside the client: 10.91
  // becomes 11.41 and then 11.
  return {PixelCoordinate(m->pixelWidth * nx + 0.5), PixelCoordinate(m->pixelHeight * ny + 0.5)};
}

WorldPoint PixelToWorld(const WindowMapping* m, PixelPoint pixel) {
  const double nx = static_cast<double>(pixel.x) / m->pixelWidth;
  const double ny = static_cast<double>(pixel.y) / m->pixelHeight;
  return {m->inverse[0][0] * nx + m->inverse[0][1] * ny + m->inverse[0][2],
          m->inverse[1][0] * nx + m->inverse[1][1] * ny + m->inverse[1][2]};
}

void PostTransform(WindowMapping* m, const WorldTransform& t) {
  for (auto& row : m->forward) {
    // The old coefficients are copied first because the new row overwrites them while they are
    // still needed.
    const double a = row[0], b = row[1], c = row[3];
    row[0] = a * t[0][0] + b * t[1][0];
    row[1] = a * t[0][1] + b * t[1][1];
    row[3] = a * t[0][2] + b * t[1][2] + c;
  }
  InvertForward(m);
}

WorldTransform MakeScaleAbout(WorldPoint r, double sx, double sy) {
  // The offsets keep r in place: with sx = 2 and r.x = 3 the offset is -3, so 3 stays 3 and 4
  // becomes 5.
  return {{{sx, 0, (1 - sx) * r.x}, {0, sy, (1 - sy) * r.y}}};
}

std::array<double, 8> GetMatrix(const WindowMapping* m) {
  std::array<double, 8> out{};
  for (int i = 0; i < 4; ++i) {
    out[static_cast<std::size_t>(i)] = m->forward[0][i];
    out[static_cast<std::size_t>(4 + i)] = m->forward[1][i];
  }
  return out;
}

void SetMatrix(WindowMapping* m, const std::array<double, 8>& matrix) {
  for (int i = 0; i < 4; ++i) {
    m->forward[0][i] = matrix[static_cast<std::size_t>(i)];
    m->forward[1][i] = matrix[static_cast<std::size_t>(4 + i)];
  }
  InvertForward(m);
}

void MapMoveTo(WindowMapping* m, WorldPoint point) {
  if (!m->dc) return;
  const PixelPoint p = WorldToPixel(m, point);
  // The drawing context keeps the current point in pixels, so changing the mapping before
  // MapLineTo does not move a start already set.
  m->dc->MoveTo(p.x, p.y);
}

void MapLineTo(WindowMapping* m, WorldPoint point) {
  if (!m->dc) return;
  const PixelPoint p = WorldToPixel(m, point);
  m->dc->LineTo(p.x, p.y);
}
