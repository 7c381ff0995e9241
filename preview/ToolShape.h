#pragma once
// The cutting end of a tool as a height profile: how far above its tip the
// tool's underside is at a distance r from its axis. Every profile rises (or
// stays level) from the axis outward and is convex, which the swept cut relies
// on; beyond the radius the tool does not reach.

#include <cmath>

namespace preview {

class ToolShape {
 public:
  enum class Kind { Flat = 1, Ball = 2, BullNose = 3, Drill = 4 };

  ToolShape() = default;
  // From a tool record: the shape code (1 flat, 2 ball, 3 bull nose, 4 drill;
  // others are taken as flat), the diameter, the corner radius of a bull nose
  // (held within 0..radius) and the tip angle of a drill: the angle in degrees
  // at which the point's edges rise above the horizontal (30: the usual
  // 120-degree point; 0 or less a flat bottom, held below 89).
  static ToolShape FromRecord(int shapeCode, double diameter, double cornerRadius, double tipAngle);

  Kind kind() const { return kind_; }
  double Radius() const { return radius_; }
  double Corner() const { return corner_; }
  // The rise of a drill's point per unit of radius (tan of the tip angle).
  double Slope() const { return slope_; }
  // Height of the underside above the tip at distance r (0 <= r <= Radius()).
  double Profile(double r) const;
  // The same for the square of the distance (a square root fewer where the
  // shape allows it).
  double ProfileOfSquare(double r2) const {
    switch (kind_) {
      case Kind::Flat:
        return 0;
      case Kind::Ball: {
        const double q = radius_ * radius_ - r2;
        return radius_ - std::sqrt(q > 0 ? q : 0);
      }
      default:
        return Profile(std::sqrt(r2));
    }
  }
  // False where the underside at squared distance r2 (within the radius)
  // surely stays at or above h over the tip; the ball tells without a square
  // root, the other shapes leave it to their profile.
  bool MayDipBelow(double r2, double h) const {
    if (kind_ != Kind::Ball) return true;
    return h > 0 && (h >= radius_ || r2 < h * (2 * radius_ - h));
  }
  // The farthest from the axis the underside stays within a height h above
  // the tip (the profile's inverse; the radius from where it rises no more
  // than h; negative for h below 0).
  double ReachWithin(double h) const {
    if (h < 0) return -1;
    switch (kind_) {
      case Kind::Ball:
        return h >= radius_ ? radius_ : std::sqrt(h * (2 * radius_ - h));
      case Kind::BullNose:
        return h >= corner_ ? radius_ : radius_ - corner_ + std::sqrt(h * (2 * corner_ - h));
      case Kind::Drill:
        return slope_ > 0 && h < slope_ * radius_ ? h / slope_ : radius_;
      case Kind::Flat:
        break;
    }
    return radius_;
  }
  // The tip's lowest height when the tip moves along a line that climbs k per
  // unit of horizontal travel, at horizontal distance d from the tool's path
  // and along-track offsets w in [lo, hi] (w = 0 where the path passes
  // closest): min over w of k w + Profile(sqrt(d^2 + w^2)). The interval must
  // lie where sqrt(d^2 + w^2) <= Radius().
  double LowestAlongRamp(double k, double d, double lo, double hi) const;

 private:
  Kind kind_ = Kind::Flat;
  double radius_ = 0;
  double corner_ = 0;
  double slope_ = 0;
};

}  // namespace preview
