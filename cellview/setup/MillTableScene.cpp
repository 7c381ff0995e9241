/*
 * Holds the part's corner and turn to where they may stand on the table, and turns stock sizes in
 * inches into a place in the scene in metres. BuildStock takes the corner as it finds it, so
 * LimitPart has to run first for a part in range.
 */
#include "cellview/setup/MillTableScene.h"

#include <algorithm>

namespace clampsetup {

namespace {

constexpr double kMillMetresPerInch = 0.0254;

}  // namespace

MillTableScene::MillTableScene(double tableStart, double tableTop, RangeOf range, bool emptyKeepsCorner)
    : tableStart_(tableStart), tableTop_(tableTop), range_(range), emptyKeepsCorner_(emptyKeepsCorner)
{
}

double MillTableScene::StockTop() const { return (stock[2] + spacer[2]) * kMillMetresPerInch; }

PartRange MillTableScene::Range() const
{
    return range_(stock[0] * kMillMetresPerInch, stock[1] * kMillMetresPerInch, partAngle);
}

bool MillTableScene::LimitPart()
{
    const double angle = std::clamp(partAngle, -360.0, 360.0);
    const bool turned = angle != partAngle;
    partAngle = angle;
    // Range() reads partAngle, so the held turn has to be stored before the range is asked for.
    const PartRange r = Range();
    auto limit = [this](double value, double low, double high) {
        // An empty range is no range to hold the corner to where the check of an OK refuses that stock.
        if (emptyKeepsCorner_ && high < low) return value;
        return LimitTo(value, low, high);
    };
    const double x = limit(partX, r.xMin, r.xMax), y = limit(partY, r.yMin, r.yMax);
    const bool changed = turned || x != partX || y != partY;
    partX = x;
    partY = y;
    return changed;
}

void MillTableScene::BuildStock()
{
    const double l = stock[0] * kMillMetresPerInch, w = stock[1] * kMillMetresPerInch;
    const double h = stock[2] * kMillMetresPerInch;
    // The corner becomes the block's middle: partX 100 mm with a half extent of 0.05 m stands 0.15
    // m from position 0. partY gets no half extent, so it tells where the stock's middle is, and z
    // runs against it.
    const double x = partX / 1000 - tableStart_ + HalfExtentX(l, w, partAngle), z = -partY / 1000;
    MakeStockBlocks(Table(), {l, h, w, spacer[2] * kMillMetresPerInch, x, z, tableTop_, partAngle});
}

}  // namespace clampsetup
