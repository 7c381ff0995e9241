#pragma once
// Stand-in shapes of the two mills with a tool changer and a rotary table, tagged as the cell simulation
// finds their parts: 1 base, 3 saddle (along z) carrying 2 table (along x) with the rotary table 5 (about
// x), 4 head (along y), 22 push button, the way covers 61 to 64 (1 mm long along the axis they stretch on,
// centred on their frames), and per machine its spindle, door and linkage. Parts that the cell turns or
// stretches hang from untagged carriers standing where they turn, so their joints can be replaced.
#include "gfx/Clump.h"

namespace millshapes {

gfx::ClumpPtr quillmill();         // door 23 (hinged along x); the program adds the spindle assembly
gfx::ClumpPtr dovemill();          // spindle 100 in the head, 31 pendant arm, 32 door, 71-78 door linkage
gfx::ClumpPtr dovemillSpindle();   // a tool holder hanging from its origin
gfx::ClumpPtr dovemillAtc();       // a carousel of four stations, markers 311-314 (vertex 1 the holder seat)

}  // namespace millshapes
