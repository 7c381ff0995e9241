#pragma once
// The picture of the solid: the height field seen along parallel rays from the
// view's side, each pixel the first stock face its ray meets, lit from the
// viewer's upper left. The uncut top and the stock's outer faces take the
// stock's colour, every surface a tool made the cut colour.
//
// The view fits the whole stock box into the picture. Only pixels marked as
// changed are drawn again, in tiles of 16 x 16 pixels.

#include <array>
#include <cstdint>
#include <vector>

#include "preview/HeightField.h"

namespace preview {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};

struct SolidColours {
  std::uint32_t stock = 0xffb4bec8;
  std::uint32_t cut = 0xffe6c068;
  std::uint32_t background = 0xff408080;
};

class SolidView {
 public:
  static constexpr int kTile = 16;

  // The angles of the engine's view call, in degrees.
  void SetAngles(double azimuth, double elevation);
  // A picture of that size (none below 1 x 1), everything to be drawn.
  void Resize(int width, int height);
  // Scales and places the view so that the field's stock box fills nine
  // tenths of the picture in its tighter direction; everything to be drawn.
  void Fit(const HeightField& field);

  // Marks the pixels that can show the cells (from the stock's bottom to its
  // top, with their neighbours, whose shading they change). The part of the
  // picture marked.
  ScreenRect MarkCells(const HeightField& field, const CellRect& cells);
  // The part of the picture MarkCells would mark for the cells.
  ScreenRect Covering(const HeightField& field, const CellRect& cells) const;
  void MarkAll();
  bool AnyMarked() const;
  // Hands over the marks and clears them, so that the tiles they name can be
  // drawn while new cuts mark others.
  std::vector<std::uint8_t> TakeMarks();
  // Draws the tiles that marks (from TakeMarks) names again.
  void Render(const HeightField& field, const SolidColours& colours, const std::vector<std::uint8_t>& marks);
  // Draws the marked pixels again and clears the marks.
  void Render(const HeightField& field, const SolidColours& colours) { Render(field, colours, TakeMarks()); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return width_ * 4; }
  const std::uint32_t* Pixels() const { return pixels_.data(); }
  std::uint32_t Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

  // The window position of a point of the stock (for tests and hosts).
  std::array<double, 2> Project(double x, double y, double z) const;

 private:
  void BuildRotation();
  std::uint32_t Cast(const HeightField& field, const SolidColours& colours, double px, double py) const;

  double azimuth_ = -150, elevation_ = 60;
  std::array<double, 9> rotation_{};  // world to view, rows
  std::array<double, 3> centre_{};
  double scale_ = 1, originX_ = 0, originY_ = 0;
  int width_ = 0, height_ = 0, tilesX_ = 0, tilesY_ = 0;
  std::vector<std::uint32_t> pixels_;
  std::vector<std::uint8_t> marked_;
};

}  // namespace preview
