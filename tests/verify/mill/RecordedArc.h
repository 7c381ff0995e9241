#pragma once
// An arc as a verification replays it: the tool taken to the arc's start and the arc written to a scratch record
// stream (each coordinate cut to millionths on the way), then every record read back into a player.
//
//   const TestArc arc = ArcAbout(0, {0.25, -0.5, 0.1}, 0.5, 30, 0.0004);
//   ASSERT_TRUE(PlayRecordedArc(player, file, arc));

#include <cmath>
#include <numbers>
#include <string>

#include "verify/mill/CFileRecorder.h"
#include "verify/mill/CVerifyPlayer.h"

struct TestArc {
  double start[3], end[3], offset[3];  // the offset: from the start to the centre
  int plane, direction;                // 0 XY, 1 ZX, 2 YZ; 1 counter-clockwise
};

// An arc of the plane (its first and second axes: X Y, Z X, Y Z) about centre, counter-clockwise from the start
// direction (degrees) through sweep (radians).
inline TestArc ArcAbout(int plane, const double centre[3], double radius, double startDegrees, double sweep) {
  const int a = plane == 1 ? 2 : plane == 2 ? 1 : 0, b = plane == 1 ? 0 : plane == 2 ? 2 : 1;
  const double from = startDegrees * std::numbers::pi / 180, to = from + sweep;
  TestArc arc{{centre[0], centre[1], centre[2]}, {centre[0], centre[1], centre[2]}, {0, 0, 0}, plane, 1};
  arc.start[a] += radius * std::cos(from);
  arc.start[b] += radius * std::sin(from);
  arc.end[a] += radius * std::cos(to);
  arc.end[b] += radius * std::sin(to);
  arc.offset[a] = centre[a] - arc.start[a];
  arc.offset[b] = centre[b] - arc.start[b];
  return arc;
}

// True when the stream was written and every record was handed to the (reset, ready) player.
inline bool PlayRecordedArc(CVerifyPlayer& player, const std::string& file, const TestArc& arc) {
  CFileRecorder recorder(nullptr, file, true);
  if (recorder.Reset() != 1 || !recorder.RecordRapidMove(arc.start, 7) ||
      !recorder.RecordArc(arc.end, arc.offset, 7, arc.plane, arc.direction))
    return false;
  long position = 0;
  double point[3] = {0, 0, 0};
  for (int records = 0; records < 2; ++records)
    if (!recorder.ReadVerifyRecord(position, point, &player)) return false;
  return true;
}
