#pragma once

// The angle a recorded arc turns through, the way it runs (counter-clockwise or clockwise), in [0, 2 pi]: a whole
// turn only when its two ends meet within the geometry tolerance, as the engine cut it. Two directions a hair
// apart (a short arc on a large circle, as arc-fitted programs hold) are the arc's own short sweep, never a circle.
double ArcSweep(const double start[2], const double centre[2], const double end[2], bool counterclockwise);
