#pragma once
// CDBStock: the turning verification's picture of the chuck: the dotted red centre line along the stock, the
// part of the stock gripped by the jaws, the jaws and chuck body as one grey polygon, and the marker of the
// program origin. Drawn through the player's viewport when "Show Chuck" is on.
//
// The jaws are 1.0 long and 0.5 thick on each side of the stock, the chuck body 2.0 long and 6.0 across (program
// units).

#include <array>

#include "verify/turning/CViewport.h"

class CDBStock {
 public:
  static constexpr double kJawLength = 1.0;
  static constexpr double kChuckDiameter = 6.0;
  static constexpr int kOutlineColourIndex = 4;
  static constexpr ColourRef kCentreLine = 0x0000FF;
  static constexpr ColourRef kChuckOutline = 0x000000;
  static constexpr ColourRef kChuckFill = 0x808080;
  // The marker's pixels of this colour are transparent.
  static constexpr ColourRef kMarkerTransparent = 0xFF0000;

  CDBStock();

  // origin: the stock's left centre (Z, X).
  void SetStock(WorldPoint origin, double diameter, double length);
  // Draws on the viewport's surface (flag as CViewport::ChooseColour takes it).
  void Draw(CViewport& viewport, int flag) const;

  const WorldBox& StockBox() const { return stockBox_; }
  const WorldBox& GrippedBox() const { return grippedBox_; }
  const std::array<WorldPoint, 12>& ChuckPolygon() const { return chuck_; }
  // The origin marker's picture (made once for the program).
  static const PixelCanvas& OriginMarker();

 private:
  WorldBox stockBox_;
  WorldBox grippedBox_;
  WorldPoint origin_;
  std::array<WorldPoint, 12> chuck_{};
};
