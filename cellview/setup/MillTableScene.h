#pragma once
// MillTableScene: what the mills' clamp set-up scenes share over their table and stock: the part's corner along
// the table and across it (mm) and its turn (degrees), the stock standing there on the table's top, and each
// clamp's position along the table (mm) and angle, which their dialogs edit.
#include "cellview/setup/ClampChecks.h"
#include "cellview/setup/FixtureTableScene.h"
#include "cellview/setup/PartRange.h"

namespace clampsetup {

class MillTableScene : public FixtureTableScene {
public:
    // The part's corner on the table (mm) and its turn (degrees).
    double partX = 0, partY = 0, partAngle = 0;

    // Height of the stock's top over the table (stock and spacer, metres).
    double StockTop() const;
    PartRange Range() const;
    // The part position and turn held to their ranges; true when anything changed.
    bool LimitPart();
    // The stock and spacer made again and placed on the table.
    void BuildStock();
    // Stock and every clamp made again.
    virtual void BuildAll() = 0;
    // The checks of an OK, in their order; limits in inches, metric shows them in mm.
    virtual CheckResult Check(const ProfileVector& stockMax, const ProfileVector& spacerMax, bool metric) = 0;

    // Clamp `i`'s position along the table (mm) and angle (degrees), and the clamp moved to them (each held to
    // its range).
    virtual double& PositionAt(int i) = 0;
    virtual double& AngleAt(int i) = 0;
    virtual void PlaceAt(int i) = 0;

protected:
    // Position 0 stands `tableStart` m from the table's origin, its top `tableTop` m over it; `range` is where
    // the turned stock's corner may stand (from its length and width in metres). An empty range pins the corner
    // at 0 unless `emptyKeepsCorner`, when the check of an OK refuses the stock instead.
    using RangeOf = PartRange (*)(double lengthM, double widthM, double degrees);
    MillTableScene(double tableStart, double tableTop, RangeOf range, bool emptyKeepsCorner);

private:
    double tableStart_, tableTop_;
    RangeOf range_;
    bool emptyKeepsCorner_;
};

}  // namespace clampsetup
