#include "preview/ToolShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace preview {

ToolShape ToolShape::FromRecord(int shapeCode, double diameter, double cornerRadius, double tipAngle) {
  ToolShape t;
  t.radius_ = std::isfinite(diameter) && diameter > 0 ? diameter / 2 : 0;
  switch (shapeCode) {
    case 2:
      t.kind_ = Kind::Ball;
      t.corner_ = t.radius_;
      break;
    case 3:
      t.kind_ = Kind::BullNose;
      t.corner_ = std::isfinite(cornerRadius) ? std::clamp(cornerRadius, 0.0, t.radius_) : 0;
      break;
    case 4:
      t.kind_ = Kind::Drill;
      if (std::isfinite(tipAngle) && tipAngle > 0)
        t.slope_ = std::tan(std::min(tipAngle, 89.0) * std::numbers::pi / 180);
      break;
    default:
      t.kind_ = Kind::Flat;
      break;
  }
  return t;
}

double ToolShape::Profile(double r) const {
  switch (kind_) {
    case Kind::Ball: {
      const double q = radius_ * radius_ - r * r;
      return radius_ - std::sqrt(q > 0 ? q : 0);
    }
    case Kind::BullNose: {
      const double flat = radius_ - corner_;
      if (r <= flat) return 0;
      const double e = r - flat;
      const double q = corner_ * corner_ - e * e;
      return corner_ - std::sqrt(q > 0 ? q : 0);
    }
    case Kind::Drill:
      return slope_ * r;
    case Kind::Flat:
      break;
  }
  return 0;
}

double ToolShape::LowestAlongRamp(double k, double d, double lo, double hi) const {
  auto height = [&](double w) { return k * w + Profile(std::sqrt(d * d + w * w)); };
  // The function is convex in w: its minimum on the interval is its
  // stationary point held within the interval, or an end where it has none.
  double w;
  switch (kind_) {
    case Kind::Flat:
      w = k > 0 ? lo : hi;
      break;
    case Kind::Ball: {
      // k + w / sqrt(R^2 - d^2 - w^2) = 0
      const double q = radius_ * radius_ - d * d;
      w = -k * std::sqrt(q > 0 ? q : 0) / std::sqrt(1 + k * k);
      break;
    }
    case Kind::Drill:
      // k + c w / sqrt(d^2 + w^2) = 0 has a root only while |k| < c.
      if (std::fabs(k) >= slope_)
        w = k > 0 ? lo : hi;
      else
        w = -k * d / std::sqrt(slope_ * slope_ - k * k);
      break;
    case Kind::BullNose:
    default: {
      // No closed form: golden-section search, which a convex function allows.
      constexpr double g = 0.6180339887498949;
      double a = lo, b = hi;
      double x1 = b - g * (b - a), x2 = a + g * (b - a);
      double f1 = height(x1), f2 = height(x2);
      for (int i = 0; i < 48 && b - a > 1e-12; ++i) {
        if (f1 <= f2) {
          b = x2, x2 = x1, f2 = f1;
          x1 = b - g * (b - a), f1 = height(x1);
        } else {
          a = x1, x1 = x2, f1 = f2;
          x2 = a + g * (b - a), f2 = height(x2);
        }
      }
      w = (a + b) / 2;
      return std::min({height(lo), height(hi), height(w)});
    }
  }
  return height(std::clamp(w, lo, hi));
}

}  // namespace preview
