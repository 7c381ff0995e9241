#pragma once
// The bead a welding step lays, by the welder's voltage tap (1 to 4), its wire-speed band and the band
// of the host's motion value (how fast the gun travels): a wide ball at a slow gun, a thin bead at a fast
// one; a bead whose joining flag is 0 is too thin to hold the parts together.
#include <array>
#include <optional>

namespace sim3d {

struct WeldBead {
    float diameter = 0;  // millimetres
    int shape = 0;       // 1 cylinder from the previous bead, 2 sphere, 3 cylinder with rounded ends; 4 a ball
    int joining = 0;     // 1: the bead joins the part it lies on to the part being welded
};

// Wire speed below 38 is band 0, 38 to 52 band 1, 53 and more band 2.
int WireSpeedBand(int wireSpeed);
// Motion value up to 3 is band 0, 4 to 15 band 1, 16 to 23 band 2, 24 and more band 3.
int MotionBand(int motion);

// The bead for the settings; none for a voltage tap outside 1 to 4 (there is no row for it).
std::optional<WeldBead> LookUpWeldBead(int voltageTap, int wireSpeed, int motion);

}  // namespace sim3d
