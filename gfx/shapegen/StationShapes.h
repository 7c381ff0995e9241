#pragma once
// Stand-in shapes of the two generic machining stations a robot tends (a milling and a turning station) and
// the status pictures their panels show, tagged as the tending actions find their parts.
#include "gfx/Clump.h"

#include <string>

namespace stationshapes {

// Cabinet 1 base; 3 table (along x) carrying the clamp's jaws 6 and 7 (along x, sight vertex 9 on their
// faces), 1 head (along z) with the spindle 8 (along y), 15 and 5 sliding doors (open at their identity
// joints), 9 the status panel (its face tagged 1), 10 a transport lock the builder removes.
gfx::ClumpPtr millingStation();
// 7 chuck (turns about x) with the jaws 13, 11 (along z, sight vertex 11) and 8, 10 (along y); 3 carriage
// (along x) with the cross slide 4 (along y); 12 sliding door (open at its identity joint); 9 status panel.
gfx::ClumpPtr turningStation();
// "<prefix>0.BMP" (idle) and "<prefix>1.BMP" (running) into the folder, and "<prefix>" (idle), the picture the
// panel gets when the station is built.
bool writeStatusPictures(const std::string& folder, const std::string& prefix);

}  // namespace stationshapes
