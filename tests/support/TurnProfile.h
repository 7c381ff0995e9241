#pragma once
// The turned profile in a picture of the lathes' verification: at a Z, the stretches of stock along X from the
// spindle axis outward, above the axis (the mirror image) and below it (the tool's side), each as radii. The
// picture's world window is the one of the settings' view on a window of the picture's size.
//
//   TurnProfile profile(picture, settings);
//   profile.RunsAbove(-0.75)   // {{0, 0.8}}: stock from the axis to a radius of 0.8

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "verify/turning/CViewport.h"
#include "verify/turning/TurnVerifySetup.h"

using RadiusRuns = std::vector<std::pair<double, double>>;

class TurnProfile {
 public:
  // pixel(x, y) gives a colour reference; stock is the stock's colour.
  TurnProfile(std::function<ColourRef(int, int)> pixel, int width, int height, const TurnVerifySetup& settings,
              ColourRef stock)
      : pixel_(std::move(pixel)), width_(width), height_(height), stock_(stock) {
    struct Window : TurnDrawWindow {
      PixelRect r;
      PixelRect ClientRect() const override { return r; }
      void Invalidate(const PixelRect*) override {}
    } window;
    window.r = {0, 0, width, height};
    viewport_.Create(&window, {{0, 0}, {1, 1}}, 15);
    const PixelRect client{0, 0, width, height};
    viewport_.Fit({{settings.viewMin[0], settings.viewMin[1]}, {settings.viewMax[0], settings.viewMax[1]}}, &client);
    if (settings.toolAboveStock) viewport_.ApplyTransform(MakeScaleAbout({0, 0}, 1, -1));
  }

  // Stretches of stock at z, from the axis outward; side +1 above the axis, -1 below.
  RadiusRuns Runs(double z, int side) const {
    const PixelPoint axis = viewport_.WorldToPixel({z, 0});
    RadiusRuns runs;
    bool in = false;
    double start = 0;
    // The axis's own row carries the dotted centre line: the scan begins beside it.
    for (int y = axis.y - side;; y -= side) {
      const bool inside = y >= 0 && y < height_;
      const bool stock = inside && pixel_(axis.x, y) == stock_;
      const double radius = std::fabs(viewport_.PixelToWorld({axis.x, y}).y);
      if (stock && !in) start = y == axis.y - side ? 0 : radius;
      if (!stock && in) runs.push_back({start, std::fabs(viewport_.PixelToWorld({axis.x, y + side}).y)});
      in = stock;
      if (!inside) break;
    }
    return runs;
  }
  RadiusRuns RunsAbove(double z) const { return Runs(z, 1); }
  RadiusRuns RunsBelow(double z) const { return Runs(z, -1); }

  // Whether the runs match the expected ones within the tolerance, and a text of both for the failure.
  static bool Match(const RadiusRuns& got, const RadiusRuns& want, double tolerance, std::string& text) {
    std::ostringstream out;
    out << "got";
    for (const auto& r : got) out << " [" << r.first << ", " << r.second << "]";
    out << ", want";
    for (const auto& r : want) out << " [" << r.first << ", " << r.second << "]";
    text = out.str();
    if (got.size() != want.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i)
      if (std::fabs(got[i].first - want[i].first) > tolerance || std::fabs(got[i].second - want[i].second) > tolerance)
        return false;
    return true;
  }

 private:
  std::function<ColourRef(int, int)> pixel_;
  int width_, height_;
  ColourRef stock_;
  CViewport viewport_;
};

// Where each lathe sample (resources/samples, with the stock of lathe.ini: 2.1 long, 2.0 across, its face at Z 0.1)
// leaves stock, worked out from the program and the tool that cuts it (the turning tool 1, a right-hand turning
// tool 0.3 long and 0.15 high whose lower edge rises 0.05 behind the tip). X is a radius; the picture is the same
// on both sides of the axis. When only the stretch at the axis is given (first), stock farther out that the
// program left standing is not looked at.
struct TurnSampleCheck {
  double z;
  RadiusRuns runs;
  bool first = false;
};
struct TurnSampleProfile {
  const char* program;
  std::vector<TurnSampleCheck> checks;
};

inline const std::vector<TurnSampleProfile>& TurnSampleProfiles() {
  static const std::vector<TurnSampleProfile> samples = {
      // Faced to Z0; turned to 0.8 from Z0 to Z-1; the taper pass from X0.65 at Z0.1 to X0.7 at Z-0.5 (at Z-0.25:
      // 0.65 + 0.05 * 0.35 / 0.6, at Z-0.1: 0.65 + 0.05 * 0.2 / 0.6); the stock's 1.0 beyond Z-1.
      {"lathe-turn.nc",
       {{-1.5, {{0, 1.0}}}, {-0.75, {{0, 0.8}}}, {-0.25, {{0, 0.6792}}}, {-0.1, {{0, 0.6667}}}, {0.05, {}}}},
      // The stub turned to 0.5 from Z-0.5 to the face; the cove of 0.5 about (Z-0.5, X1) into its shoulder (at
      // Z-0.75: 1 - sqrt(0.25 - 0.0625)), the tool's body trailing over the stub; the round-over of 0.4 about
      // (Z-0.3, X0.1) on its end (at Z-0.1: 0.1 + sqrt(0.16 - 0.04)); the bar's 1.0 behind the cove.
      {"lathe-arcs.nc",
       {{-1.5, {{0, 1.0}}}, {-0.75, {{0, 0.567}}}, {-0.4, {{0, 0.5}}}, {-0.1, {{0, 0.4464}}}}},
      // Threading passes at X1.03, 1.01, 0.99 and 0.97 from Z0.1 to Z-0.75: the thread's 0.97 to the face, a
      // shoulder at Z-0.75.
      {"lathe-thread.nc", {{-1.0, {{0, 1.0}}}, {-0.6, {{0, 0.97}}}, {-0.1, {{0, 0.97}}}}},
      // Drilled on the axis to Z-0.8: a hole 0.15 in radius (the tool's height, and its mirror image).
      {"lathe-drill.nc", {{-0.9, {{0, 1.0}}}, {-0.4, {{0.15, 1.0}}}, {0.05, {{0.15, 1.0}}}}},
      // Faced to Z0.05 and turned to 0.95 from there to Z-0.5 by tool 1, after the turret went round.
      {"lathe-turret.nc", {{-1.0, {{0, 1.0}}}, {-0.25, {{0, 0.95}}}, {0.075, {}}}},
  };
  return samples;
}
