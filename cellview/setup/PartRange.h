#pragma once
// Where a stock's corner may stand on a fixture's table, and the half extents of the turned stock it follows from.
namespace clampsetup {

// Where the part's corner may stand: X from 0 up, Y either side of the middle line or from 0 up. A range whose
// high end is below its low end is empty (a stock longer than the table, or too wide for its slot).
struct PartRange {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    bool XEmpty() const { return xMax < xMin; }
    bool YEmpty() const { return yMax < yMin; }
};
// The half extents of the stock turned by the angle (in the unit of its length and width).
double HalfExtentX(double lengthM, double widthM, double degrees);
double HalfExtentY(double lengthM, double widthM, double degrees);
// The value held to [low, high]; an empty range (high below low) pins it at 0.
double LimitTo(double value, double low, double high);

}  // namespace clampsetup
