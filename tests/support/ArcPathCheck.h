#pragma once
// Whole-path checks of arcs: the moves a run recorded in its verification stream ("VERIFY.NCP") are read back as
// the points the tool passed through, and every point recorded between an arc's start and its end must lie on the
// arc's circle (and, for a helix, at its share of the travel out of the plane), not only the end points.
//
//   std::vector<PathPoint> path;
//   ASSERT_TRUE(ReadMillRecording(file, {0, 0, 0}, path, error)) << error;
//   for (const std::string& fault : CheckArcPath(path, arcs)) ADD_FAILURE() << fault;
//
// The arcs come worked out by hand (a test's table) or, for plain programs, from ArcLinesOfProgram.
#include <array>
#include <string>
#include <vector>

namespace arc_path {

using Point = std::array<double, 3>;

// Where the tool stands after one record of the stream. The mills' points are X, Y, Z; the lathes' are Z, X, 0
// (their axes 0 and 1, X as the program gives it, not as the stream stores it).
struct PathPoint {
  enum Kind { Feed, Rapid, Arc } kind = Feed;
  Point at{};
  // Arc records only: the centre (absolute), the plane (0 XY, 1 ZX, 2 YZ; the lathe's 0) and the direction.
  Point centre{};
  int plane = 0;
  bool counterClockwise = false;
};

// Reads a recording from the tool's start position, which becomes the path's first point (a rapid). False, with the reason, for a file that cannot be read or a
// damaged record.
bool ReadMillRecording(const std::string& file, const Point& start, std::vector<PathPoint>& path, std::string& error);
bool ReadLatheRecording(const std::string& file, const Point& start, std::vector<PathPoint>& path, std::string& error);

// One arc as the program means it, in the points' axes.
struct ArcLine {
  std::string label;      // the program line, or the name of a table row
  int plane = 0;          // 0: first axis 0, second 1, third 2; 1: Z X, third Y; 2: Y Z, third X (the lathe: 0)
  bool clockwise = true;  // seen with the plane's first axis to the right and its second up
  Point start{}, end{}, centre{};
  double sweep = 0;         // radians, the whole angle the arc turns through (2 pi for a full turn)
  bool radiusFree = false;  // under cutter compensation: any circle about the centre, one radius throughout
};

// The plane's first, second and third axis in the points' order (G17, G18, G19).
struct PlaneAxes {
  int first, second, third;
};
PlaneAxes AxesOf(int plane);

// The sweep of an arc from its points: a full turn when start and end meet in the plane.
double SweepOf(const ArcLine& arc);

// The centre an R word gives an arc from start to end, worked out exactly: on the chord's perpendicular through its
// middle, at the distance that makes the radius |r|, right of the chord for a clockwise arc with r positive (the
// short way round), left of it for r negative (the long way); counter-clockwise the other way. A radius short of
// half the chord (a rounded R word) gives the chord's middle. The third axis is 0.
Point CentreOfRadius(int plane, bool clockwise, const Point& start, const Point& end, double r);

// How the machine cuts arcs, which sets how far its path may stray from the programmed one.
struct CutSettings {
  double resolution = -1;    // the arc resolution in force: degrees a segment, or (negative) minus the degrees a
                             // segment takes on a circle of radius 1 (segments of one length)
  double snap = 0.003;       // a direction whose component along an axis is within this lies on the other axis
  double minDist = 0.0001;   // the shortest move the machine makes: ends closer than this make a full circle
  double tolerance = 0.0005; // what the recording's resolution and the arithmetic may add
};

// The angle of one segment of an arc of radius r (radians).
double StepAngle(double radius, const CutSettings& cut);

// Checks the arcs in the order given along the path, both ways. Each arc's start is looked for from where the
// previous arc ended; from there:
// - every point the path records lies on the arc: on its circle, turning the arc's way inside its sweep, its third
//   axis at its share of the travel (start + travel x angle swept so far / whole sweep), all within the tolerance;
//   a start or end direction within the snap of an axis may be passed by up to the snap;
// - the angle the recorded points sweep is the programmed sweep, and the point where it is reached is the arc's end;
// - every point of the programmed arc, finely sampled, lies within a segment's sagitta r (1 - cos(step / 2)) plus
//   the tolerance of the recorded path, so that a chord across more than a step fails.
// Returns one text per fault (none: the path is right).
std::vector<std::string> CheckArcPath(const std::vector<PathPoint>& path, const std::vector<ArcLine>& arcs,
                                      const CutSettings& cut = {});

// The length of the path from its start (straight between points; arc records along their arcs).
double PathLength(const Point& start, const std::vector<PathPoint>& path);

// The arcs of a plain mill program, read on their own from its text (the engine is not asked): motion G0 to G3,
// planes G17 to G19, G20/G21, G90/G91, G90.1/G91.1 (absolute or incremental centres), G40 to G42 (arcs under
// compensation are radiusFree), X Y Z, I J K, R (about the centre CentreOfRadius gives; not under compensation),
// F, comments. Lines it cannot follow (sub-programs, cycles, offsets, transforms) leave the position unknown; an
// arc from an unknown position is an error. start is where the program starts. False with the reason when the
// program has an arc it cannot work out.
bool ArcLinesOfProgram(const std::string& text, const Point& start, std::vector<ArcLine>& arcs, std::string& error);

}  // namespace arc_path
